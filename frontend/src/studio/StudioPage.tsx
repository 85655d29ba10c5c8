import { EmptyPage } from "../shell/frame/EmptyPage";

export default function StudioPage() {
  return <EmptyPage testId="page-studio" title="Studio" message="I'm still building the kit and pattern editor. Soon you'll design PO-32 drum sounds and patterns here." />;
}
