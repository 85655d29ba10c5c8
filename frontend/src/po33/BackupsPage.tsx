import { EmptyPage } from "../shell/frame/EmptyPage";

export default function BackupsPage() {
  return <EmptyPage testId="page-po33" title="PO-33 Backups" message="I'm still building PO-33 backups. Soon you'll record your PO-33's memory and play it back to restore it here." />;
}
