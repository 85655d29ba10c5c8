// The shape of "third-party-licenses.json": written by the build (scripts/licences.ts) and read
// by the licences dialog, so both sides share these types.

export type LicenceKind = "project" | "interface" | "engine" | "engine-vendored";

export interface LicenceEntry {
  kind: LicenceKind;
  name: string;
  version: string;
  license: string;
  repository: string;
  /** Index into `texts`, or −1 when no licence text was found. */
  textRef: number;
}

export interface LicenceList {
  packages: LicenceEntry[];
  texts: string[];
  counts: { total: number } & Record<LicenceKind, number>;
}
