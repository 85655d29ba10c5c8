import { EmptyPage } from "../shell/frame/EmptyPage";

export default function SamplesPage() {
  return <EmptyPage testId="page-po33-samples" title="PO-33 Samples" message="I'm still building the sample tools. Soon you'll prepare sounds to record into your PO-33 here." />;
}
