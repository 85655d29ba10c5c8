import { listen } from "../../ipc";
import { linksInArguments, linkRouter } from "../links";
import { log } from "../log";
import { bringWindowToFront } from "../platform/windowControl";

/**
 * Reacts to the shell's events: a second launch brings the window forward and hands over its
 * links; a tray choice is logged. `onLink` runs for each new link (to show the page it is for).
 */
export async function listenToShell(onLink: () => void): Promise<void> {
  await listen("newInstance", (payload) => {
    void bringWindowToFront();
    const args = (payload as { args?: unknown } | null)?.args;
    for (const link of linksInArguments(Array.isArray(args) ? args : [])) if (linkRouter.receive(link)) onLink();
  });
  await listen("systemTray", (payload) => {
    log.info(`systemTray: ${String((payload as { message?: unknown } | null)?.message ?? "")}`);
  });
}
