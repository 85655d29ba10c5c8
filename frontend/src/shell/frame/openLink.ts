import { notify } from "../actions/notify";
import { log } from "../log";
import { linkTargetWords, openUrl } from "../platform/opener";

/** Opens a link in the system browser or mail program; a failure shows "Couldn't Open Link". */
export function openLink(url: string): void {
  openUrl(url).catch((error: unknown) => {
    log.warn(`[open link] ${String(error)}`);
    notify("Couldn't Open Link", `${linkTargetWords(url)} didn't open. Please try again.`, "red");
  });
}
