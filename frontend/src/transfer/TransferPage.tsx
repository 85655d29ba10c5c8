import { EmptyPage } from "../shell/frame/EmptyPage";

export default function TransferPage() {
  return <EmptyPage testId="page-transfer" title="Transfer & Import" message="I'm still building sending and receiving. Soon you'll send kits and patterns to your PO-32 and record what it sends back here." />;
}
