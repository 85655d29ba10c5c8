import type { RecycleEntry } from "../client";

// The bin refuses names with a slash, a backslash or a control character, but the app's own
// records may hold any of them ("AC/DC Kit"). The bin is given a look-alike name; the exact name
// travels in the entry's metadata and in the stored record, so a restore brings it back unchanged.

const LOOK_ALIKES: Record<string, string> = { "/": "\u2215", "\\": "\u29f5" };

/** `name` as the bin can store it. */
export function binName(name: string): string {
  const cleaned = name.replace(/[/\\]/g, (slash) => LOOK_ALIKES[slash]).replace(/[\u0000-\u001f\u007f-\u009f]/g, " ").trim();
  return cleaned || "Untitled";
}

/** The name to show for an entry: the exact one when the entry carries it. */
export function shownName(entry: RecycleEntry): string {
  if (entry.type === "app-item") {
    const metadata = entry.item.metadata as { name?: unknown } | null | undefined;
    if (typeof metadata?.name === "string") return metadata.name;
  }
  return entry.name;
}
