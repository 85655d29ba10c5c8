// The keyboard shortcuts: one declarative entry per action with its keys, its text for the
// reference and its category. "mod" is Cmd on Apple systems and Ctrl elsewhere.

export type ShortcutCategory = "Global" | "Studio" | "Navigation";

export type ShortcutAction =
  | "openShortcuts"
  | "openSettings"
  | "closeModal"
  | "undo"
  | "redo"
  | "toggleScheme"
  | "playStop"
  | "preview"
  | "goStudio"
  | "goTransfer"
  | "goLibrary"
  | "goSettings";

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  /** A key held down repeats; the Studio's single-key shortcuts act once per press. */
  repeat?: boolean;
}

export interface Shortcut {
  action: ShortcutAction;
  /** How the reference shows the keys. */
  keys: string[];
  description: string;
  category: ShortcutCategory;
  /** Single-key shortcuts are ignored while the user types in a field. */
  whileTyping: boolean;
  matches: (press: KeyPress, mod: boolean) => boolean;
}

const plain = (press: KeyPress) => !press.ctrlKey && !press.metaKey && !press.altKey;
/** A single key with no modifier at all, pressed now rather than repeating. */
const bare = (press: KeyPress) => plain(press) && !press.shiftKey && !press.repeat;
const modOnly = (press: KeyPress, mod: boolean) => mod && !press.altKey && !press.shiftKey;
const key = (press: KeyPress, name: string) => press.key.toLowerCase() === name;

export const SHORTCUTS: readonly Shortcut[] = [
  { action: "openShortcuts", keys: ["?", "F1"], description: "Open keyboard shortcuts reference", category: "Global", whileTyping: false,
    matches: (p) => (p.key === "?" && !p.ctrlKey && !p.metaKey && !p.altKey) || (p.key === "F1" && plain(p)) },
  { action: "openSettings", keys: ["mod+,"], description: "Open Settings", category: "Global", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && p.key === "," },
  { action: "closeModal", keys: ["Esc"], description: "Close modal or cancel action", category: "Global", whileTyping: true,
    matches: (p) => p.key === "Escape" },
  { action: "undo", keys: ["mod+Z"], description: "Undo last action", category: "Global", whileTyping: false,
    matches: (p, mod) => modOnly(p, mod) && key(p, "z") },
  { action: "redo", keys: ["mod+Shift+Z"], description: "Redo last undone action", category: "Global", whileTyping: false,
    matches: (p, mod) => mod && p.shiftKey && !p.altKey && key(p, "z") },
  { action: "toggleScheme", keys: ["mod+J"], description: "Toggle light/dark theme", category: "Global", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && key(p, "j") },
  { action: "playStop", keys: ["Space"], description: "Play/stop the sequencer", category: "Studio", whileTyping: false,
    matches: (p) => bare(p) && p.key === " " },
  { action: "preview", keys: ["P"], description: "Preview the edited sound (at the current morph)", category: "Studio", whileTyping: false,
    matches: (p) => bare(p) && key(p, "p") },
  { action: "goStudio", keys: ["mod+1"], description: "Go to Studio", category: "Navigation", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && p.key === "1" },
  { action: "goTransfer", keys: ["mod+2"], description: "Go to Transfer", category: "Navigation", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && p.key === "2" },
  { action: "goLibrary", keys: ["mod+3"], description: "Go to Library", category: "Navigation", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && p.key === "3" },
  { action: "goSettings", keys: ["mod+9"], description: "Go to Settings", category: "Navigation", whileTyping: true,
    matches: (p, mod) => modOnly(p, mod) && p.key === "9" },
];

/** Whether the platform's "mod" key is Cmd (Apple systems) rather than Ctrl. */
export function isApplePlatform(platform: string): boolean {
  return /^(mac|darwin|ios|iphone|ipad)/i.test(platform);
}

/**
 * The action a key press asks for, or null. `typing` tells that focus is in a text field, where
 * the single-key shortcuts stay text.
 */
export function matchShortcut(press: KeyPress, apple: boolean, typing: boolean): ShortcutAction | null {
  const mod = apple ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  for (const shortcut of SHORTCUTS) {
    if (typing && !shortcut.whileTyping) continue;
    if (shortcut.matches(press, mod)) return shortcut.action;
  }
  return null;
}

/** The keys as the reference shows them on this platform ("mod" spelled out). */
export function displayKeys(keys: string, apple: boolean): string {
  return keys.replace(/^mod\+/, apple ? "⌘+" : "Ctrl+");
}

/** The shortcuts whose description, keys or category contain `query` (case-insensitive). */
export function searchShortcuts(query: string, apple: boolean): Shortcut[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [...SHORTCUTS];
  return SHORTCUTS.filter((s) =>
    [s.description, s.category, ...s.keys.map((k) => displayKeys(k, apple))].some((text) => text.toLowerCase().includes(needle)),
  );
}
