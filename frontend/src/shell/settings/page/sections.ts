// The sections of the Settings page, addressed by the query parameter "page".

export type SectionId = "preferences" | "devices" | "help" | "about";

export interface SectionInfo {
  id: SectionId;
  title: string;
  subtitle: string;
}

export const SECTIONS: readonly SectionInfo[] = [
  { id: "preferences", title: "Preferences", subtitle: "" },
  { id: "devices", title: "Devices", subtitle: "Your Pocket Operators" },
  { id: "help", title: "Help & Support", subtitle: "Guides, Tour, Discord and email" },
  { id: "about", title: "About", subtitle: "Version, credits and other apps" },
];

/**
 * The section a query string opens: "page" when it names one, else the older "tab" parameter
 * ("tab=preferences" and unknown tabs mean the first section), else none (the list).
 */
export function sectionFromQuery(search: string): SectionId | null {
  const params = new URLSearchParams(search);
  const known = (value: string | null) => SECTIONS.find((s) => s.id === value)?.id ?? null;
  const page = known(params.get("page"));
  if (page) return page;
  if (params.has("tab")) return known(params.get("tab")) ?? "preferences";
  return null;
}
