// The licence list as the dialog uses it: loaded once per run, filtered by kind and search.

import type { LicenceEntry, LicenceKind, LicenceList } from "./licenceList";

export type { LicenceEntry, LicenceKind, LicenceList };

export type KindFilter = "all" | "interface" | "engine";

export const KIND_BADGES: Record<LicenceKind, string> = {
  project: "App",
  interface: "UI",
  engine: "Engine",
  "engine-vendored": "Bundled",
};

/** Engine packages kept inside the project count with the engine. */
function inFilter(kind: LicenceKind, filter: KindFilter): boolean {
  if (filter === "all") return true;
  if (filter === "interface") return kind === "interface";
  return kind === "engine" || kind === "engine-vendored";
}

/** The entries of `filter` whose name or licence contains `query` (case-insensitive). */
export function filterLicences(packages: readonly LicenceEntry[], filter: KindFilter, query: string): LicenceEntry[] {
  const needle = query.trim().toLowerCase();
  return packages.filter(
    (p) => inFilter(p.kind, filter) && (needle === "" || p.name.toLowerCase().includes(needle) || p.license.toLowerCase().includes(needle)),
  );
}

export function countFor(list: LicenceList, filter: KindFilter): number {
  return filterLicences(list.packages, filter, "").length;
}

export function isLicenceList(value: unknown): value is LicenceList {
  const v = value as LicenceList;
  return typeof v === "object" && v !== null && Array.isArray(v.packages) && Array.isArray(v.texts) && typeof v.counts === "object";
}

let loaded: Promise<LicenceList> | null = null;

/** Loads "/third-party-licenses.json" once per run; a failed load may be tried again. */
export function loadLicences(fetcher: typeof fetch = fetch): Promise<LicenceList> {
  if (!loaded) {
    loaded = fetcher("/third-party-licenses.json")
      .then((r) => (r.ok ? r.json() : Promise.reject(new Error(`status ${r.status}`))))
      .then((value: unknown) => (isLicenceList(value) ? value : Promise.reject(new Error("malformed licence list"))));
    loaded.catch(() => {
      loaded = null;
    });
  }
  return loaded;
}
