import type { LibraryItemType } from "../items";

// The kinds of things this app hands to the asset library. They are registered at first use in
// every run; the library keeps no registrations on disk.

export type KindFamily = "kit" | "sound" | "pattern" | "backup" | "sample";

export interface LibraryKind {
  id: string;
  label: string;
  family: KindFamily;
  /** Shown only while the PO-33 pages are on. */
  po33: boolean;
}

export const LIBRARY_KINDS: readonly LibraryKind[] = [
  { id: "po32.kit", label: "Kit", family: "kit", po33: false },
  { id: "po32.sound", label: "Sound", family: "sound", po33: false },
  { id: "po32.pattern", label: "Pattern", family: "pattern", po33: false },
  { id: "po32.backup", label: "Backup", family: "backup", po33: false },
  { id: "po33.backup", label: "PO-33 Backup", family: "backup", po33: true },
  { id: "po33.sound", label: "PO-33 Sound", family: "sample", po33: true },
];

const KIND_OF_TYPE: Record<LibraryItemType, string> = {
  kit: "po32.kit",
  voice: "po32.sound",
  pattern: "po32.pattern",
  snapshot: "po32.backup",
};

/** The library kind of a PO-32 library item's type. */
export function kindOfItemType(type: LibraryItemType): string {
  return KIND_OF_TYPE[type];
}

export function kindById(id: string): LibraryKind | undefined {
  return LIBRARY_KINDS.find((kind) => kind.id === id);
}

/**
 * The registrations sent to the library. Every kind keeps both items when a name is taken, so
 * a restore never fails over a name.
 */
export function kindRegistrations(): { id: string; label: string; relocation: "keep-both" }[] {
  return LIBRARY_KINDS.map(({ id, label }) => ({ id, label, relocation: "keep-both" }));
}
