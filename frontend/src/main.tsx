import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { boot } from "./shell/startup/boot";
import { Root } from "./shell/frame/Root";

async function start(): Promise<void> {
  // The development mock stands in for the shell only in a build made with VITE_VOLTANE_MOCK=1;
  // in every other build this branch and the mock are left out entirely.
  if (import.meta.env.VITE_VOLTANE_MOCK === "1") {
    const { installMockShell } = await import("./ipc/mock/mockShell");
    installMockShell();
  }
  boot();
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <Root />
    </StrictMode>,
  );
}

void start();
