// Links of the app's own scheme "po-voltane". Each link is handled once, whether it came with
// the launch, while running, or from a second launch.

export const LINK_PREFIX = "po-voltane://";
const CODE = /^[A-Za-z0-9_-]{1,128}$/;

export type AppLink =
  | { kind: "auth"; code: string; state: string }
  | { kind: "item"; slug: string }
  | { kind: "import"; id: string };

/** The meaning of `link`, or null for anything the app does not handle. */
export function parseAppLink(link: string): AppLink | null {
  if (!link.toLowerCase().startsWith(LINK_PREFIX)) return null;
  const rest = link.slice(LINK_PREFIX.length);
  const [pathPart, query = ""] = rest.split("?", 2);
  const path = pathPart.replace(/\/+$/, "");
  if (path === "auth") {
    const params = new URLSearchParams(query);
    const code = params.get("code") ?? "";
    const state = params.get("state") ?? "";
    return CODE.test(code) && CODE.test(state) ? { kind: "auth", code, state } : null;
  }
  const item = /^(item|import)\/([^/]+)$/.exec(path);
  if (!item) return null;
  let value: string;
  try {
    value = decodeURIComponent(item[2]);
  } catch {
    return null;
  }
  return item[1] === "item" ? { kind: "item", slug: value } : { kind: "import", id: value };
}

/** The arguments of a second launch that are links of the app's scheme. */
export function linksInArguments(args: readonly unknown[]): string[] {
  return args.filter((a): a is string => typeof a === "string" && a.toLowerCase().startsWith(LINK_PREFIX));
}

export type LinkHandler = (link: AppLink) => void;

/**
 * Routes links to the online service page. Links that arrive before that page registers its
 * handler wait for it; a link seen before is dropped.
 */
export class LinkRouter {
  private readonly seen = new Set<string>();
  private readonly waiting: AppLink[] = [];
  private handler: LinkHandler | null = null;

  /** Handles `link` once; returns whether it was new and meaningful. */
  receive(link: string): boolean {
    if (this.seen.has(link)) return false;
    this.seen.add(link);
    const parsed = parseAppLink(link);
    if (!parsed) return false;
    if (this.handler) this.handler(parsed);
    else this.waiting.push(parsed);
    return true;
  }

  /** Sets the online service page's handler and gives it the links that waited. */
  setHandler(handler: LinkHandler | null): void {
    this.handler = handler;
    if (handler) for (const link of this.waiting.splice(0)) handler(link);
  }
}

export const linkRouter = new LinkRouter();
