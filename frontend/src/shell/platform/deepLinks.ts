import { hasShell, invoke } from "../../ipc";

/** The "po-voltane://" links the program was started with (none without a shell). */
export async function startLinks(): Promise<string[]> {
  if (!hasShell()) return [];
  const links = await invoke<unknown>("plugin:deep-link|get_current");
  if (typeof links === "string") return [links];
  return Array.isArray(links) ? links.filter((l): l is string => typeof l === "string") : [];
}
