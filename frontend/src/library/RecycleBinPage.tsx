import { EmptyPage } from "../shell/frame/EmptyPage";

export default function RecycleBinPage() {
  return <EmptyPage testId="page-recycle-bin" title="Recycle Bin" message="I'm still building the Recycle Bin. Soon what you delete will wait here for 30 days so you can restore it." />;
}
