import { hasShell, invoke } from "../../ipc";

/** Opens an http(s) or mailto link in the user's browser or mail program. */
export async function openUrl(url: string): Promise<void> {
  if (hasShell()) {
    await invoke("plugin:opener|open_url", { url });
    return;
  }
  const opened = window.open(url, "_blank", "noopener");
  if (!opened && !url.startsWith("mailto:")) throw new Error(`the browser blocked ${url}`);
}

/**
 * Words for what didn't open: "your email app" for mail links, else "the page at {host}",
 * with its first letter in capitals.
 */
export function linkTargetWords(url: string): string {
  let words: string;
  if (url.toLowerCase().startsWith("mailto:")) words = "your email app";
  else {
    let host = url;
    try {
      host = new URL(url).host || url;
    } catch {
      /* not a full address: name it as given */
    }
    words = `the page at ${host}`;
  }
  return words.charAt(0).toUpperCase() + words.slice(1);
}
