import { hasShell, invoke } from "../../ipc";

export const DEV_VERSION = "0.0.0-dev";

/** The app's version as the shell reports it; "0.0.0-dev" when it can't be asked. */
export async function appVersion(): Promise<string> {
  if (!hasShell()) return DEV_VERSION;
  try {
    const version = await invoke<unknown>("plugin:app|version");
    return typeof version === "string" && version !== "" ? version : DEV_VERSION;
  } catch {
    return DEV_VERSION;
  }
}

/** The operating system's name in lower case ("linux"), or "web" without a shell. */
export async function platformName(): Promise<string> {
  if (!hasShell()) return "web";
  try {
    const name = await invoke<unknown>("plugin:os|platform");
    return typeof name === "string" ? name.toLowerCase() : "web";
  } catch {
    return "web";
  }
}

/** The processor architecture as the shell names it ("x86_64", "aarch64", …). */
export async function architecture(): Promise<string> {
  return invoke<string>("plugin:os|arch");
}

/** Android and iOS are the touch platforms; the desktop app never is one. */
export function isTouchPlatform(platform: string): boolean {
  return platform === "android" || platform === "ios";
}
