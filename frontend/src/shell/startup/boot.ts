import { hasShell, installEventBridge } from "../../ipc";
import { captureConsole } from "../log/consoleCapture";
import { log, sessionLog } from "../log";
import { writePlatformLog } from "../platform/platformLog";
import { isTouchPlatform, platformName } from "../platform/appInfo";
import { setSavePlatform } from "../files/saveFile";
import { KEYS } from "../prefs/keys";
import { removeKey } from "../prefs/storage";
import { analyticsChoiceAtLaunch } from "../settings/analyticsChoice";

/**
 * The first start-up steps, before anything renders: the session log and console capture, the
 * platform mark on the document, and the analytics choice (loaded without waiting).
 */
export function boot(): void {
  installEventBridge();
  sessionLog.setVerbose(import.meta.env.DEV);
  if (hasShell()) sessionLog.setPlatformWriter(writePlatformLog);
  captureConsole(sessionLog);
  log.info("App starting");

  removeKey(KEYS.legacyStepsView);
  document.documentElement.dataset.platform = "web";
  document.addEventListener("contextmenu", (event) => event.preventDefault());
  // A file dropped outside a drop zone must never navigate away from the app.
  for (const name of ["dragover", "drop"]) document.addEventListener(name, (event) => event.preventDefault());
  void platformName().then((platform) => {
    document.documentElement.dataset.platform = platform;
    setSavePlatform(platform);
    if (isTouchPlatform(platform)) {
      document.querySelector('meta[name="viewport"]')?.setAttribute("content", "width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no");
    }
  });

  void analyticsChoiceAtLaunch();
}
