import { START_PAGES, type PageDevice } from "./devices";
import { po33PagesOn, type FeatureFlags } from "./flags";

export type PageGroup = "PO-32" | "Community" | "PO-33" | "App";

export interface PageEntry {
  path: string;
  name: string;
  shortLabel: string;
  group: PageGroup;
  /** Shown at the foot of the navigation rather than in its list. */
  foot?: boolean;
  isShown: (flags: FeatureFlags) => boolean;
}

const always = () => true;

/** Every page, in navigation order. */
export const PAGES: readonly PageEntry[] = [
  { path: "/studio", name: "Studio", shortLabel: "Studio", group: "PO-32", isShown: always },
  { path: "/transfer", name: "Transfer & Import", shortLabel: "Transfer", group: "PO-32", isShown: always },
  { path: "/library", name: "Library", shortLabel: "Library", group: "PO-32", isShown: always },
  { path: "/po33", name: "PO-33 Backups", shortLabel: "Backups", group: "PO-33", isShown: po33PagesOn },
  { path: "/po33-samples", name: "PO-33 Samples", shortLabel: "Samples", group: "PO-33", isShown: po33PagesOn },
  { path: "/network", name: "Kestrel Network", shortLabel: "Network", group: "Community", isShown: (f) => f.betaTester },
  { path: "/settings", name: "Settings", shortLabel: "Settings", group: "App", isShown: always },
  { path: "/recycle-bin", name: "Recycle Bin", shortLabel: "Bin", group: "App", foot: true, isShown: always },
];

export function pageOf(path: string): PageEntry | undefined {
  return PAGES.find((page) => page.path === path);
}

/** The pages the navigation shows under `flags`. */
export function visiblePages(flags: FeatureFlags): PageEntry[] {
  return PAGES.filter((page) => page.isShown(flags));
}

export type RouteDecision = { kind: "page"; page: PageEntry } | { kind: "redirect"; to: string };

/**
 * Where `path` leads: "/" goes to the active device's start page, "/backup" to "/transfer", a
 * page that is hidden under `flags` or unknown goes to "/"; a visible page is shown. A trailing
 * slash is ignored.
 */
export function resolveRoute(path: string, flags: FeatureFlags, active: PageDevice): RouteDecision {
  const clean = path.length > 1 ? path.replace(/\/+$/, "") : path;
  if (clean === "/" || clean === "") return { kind: "redirect", to: START_PAGES[active] };
  if (clean === "/backup") return { kind: "redirect", to: "/transfer" };
  const page = pageOf(clean);
  if (!page || !page.isShown(flags)) return { kind: "redirect", to: "/" };
  return { kind: "page", page };
}

/** The log line of a change of path: the path without its leading "/", "home" for "/". */
export function navigationLogLine(path: string): string {
  const page = path.replace(/^\//, "");
  return `Navigate: ${page === "" ? "home" : page}`;
}
