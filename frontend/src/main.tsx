import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { boot } from "./shell/startup/boot";
import { Root } from "./shell/frame/Root";
import { libraryIndex } from "./library/listing/libraryIndex";
import { installRecycleStartup } from "./library/reconcile/installRecycleStartup";
import { studioEvents } from "./studio/studioActions";
import { studioReady } from "./studio/studioApp";

async function start(): Promise<void> {
  // The development mock stands in for the shell only in a build made with VITE_VOLTANE_MOCK=1;
  // in every other build this branch and the mock are left out entirely.
  if (import.meta.env.VITE_VOLTANE_MOCK === "1") {
    const { installMockShell } = await import("./ipc/mock/mockShell");
    installMockShell();
  }
  boot();
  installRecycleStartup();
  // The Studio's session is read while the splash shows, so the Studio is ready when it closes.
  void studioReady(studioEvents);
  // The Library's list of items is read too (a small record, not the items), so the Library opens at once.
  void libraryIndex.warm();
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <Root />
    </StrictMode>,
  );
}

void start();
