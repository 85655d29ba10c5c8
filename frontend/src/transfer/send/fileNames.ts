// The names transfer WAVs are exported under. Library items carry their own name in a form every
// file system accepts.

export type StudioSendKind = "kit" | "sound" | "pattern";
export type ItemFileType = "kit" | "voice" | "backup";

/** "po32-kit.wav", "po32-inst-{n}.wav" or "po32-pattern-{n}.wav". */
export function exportFileName(kind: StudioSendKind, number: number | null): string {
  if (kind === "kit") return "po32-kit.wav";
  return kind === "sound" ? `po32-inst-${number}.wav` : `po32-pattern-${number}.wav`;
}

/** `name` lower-cased with every run of other characters than letters, digits, "_", "." and "-" made one "-"; `fallback` when empty. */
export function slug(name: string, fallback: string): string {
  const cleaned = name.replace(/[^\p{L}\p{N}_.-]+/gu, "-").toLowerCase();
  return cleaned === "" ? fallback : cleaned;
}

/** "po32-{type}-{slug}.wav", with "-sound-{n}" for a sound sent into sound n. */
export function itemExportFileName(type: ItemFileType, name: string, soundNumber: number | null): string {
  const sound = type === "voice" && soundNumber !== null ? `-sound-${soundNumber}` : "";
  return `po32-${type}-${slug(name, type)}${sound}.wav`;
}
