import { useEffect } from "react";
import { linkRouter } from "../shell/links";
import { log } from "../shell/log";
import { EmptyPage } from "../shell/frame/EmptyPage";

export default function NetworkPage() {
  // Links of the app's scheme come here once this page exists; until the online client is
  // built they are only noted.
  useEffect(() => {
    linkRouter.setHandler((link) => log.info(`Kestrel Network link received: ${link.kind}`));
    return () => linkRouter.setHandler(null);
  }, []);
  return <EmptyPage testId="page-network" title="Kestrel Network" message="I'm still building Kestrel Network. Soon you'll share kits with other PO-32 owners and add theirs to your Library here." />;
}
