import { describe, expect, it, vi } from "vitest";
import { DialogStack } from "./dialogStack";
import { matchShortcut, searchShortcuts, type KeyPress } from "./shortcuts";
import { toggledScheme } from "./scheme";
import { themeById } from "../theme/themes";

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...extra });

describe("matching", () => {
  it.each([
    [press("?", { shiftKey: true }), false, false, "openShortcuts"],
    [press("F1"), false, false, "openShortcuts"],
    [press(",", { ctrlKey: true }), false, false, "openSettings"],
    [press(",", { metaKey: true }), true, false, "openSettings"],
    [press(",", { ctrlKey: true }), true, false, null],
    [press("z", { ctrlKey: true }), false, false, "undo"],
    [press("Z", { ctrlKey: true, shiftKey: true }), false, false, "redo"],
    [press("j", { ctrlKey: true }), false, true, "toggleScheme"],
    [press(" "), false, false, "playStop"],
    [press(" "), false, true, null],
    [press("p"), false, true, null],
    [press("p"), false, false, "preview"],
    [press("P", { shiftKey: true }), false, false, null],
    [press("p", { repeat: true }), false, false, null],
    [press(" ", { repeat: true }), false, false, null],
    [press("9", { ctrlKey: true }), false, true, "goSettings"],
    [press("Escape"), false, true, "closeModal"],
  ] as const)("%j (apple %s, typing %s) → %s", (p, apple, typing, action) => {
    expect(matchShortcut(p, apple, typing)).toBe(action);
  });

  it("searches descriptions and keys", () => {
    expect(searchShortcuts("theme", false).map((s) => s.action)).toEqual(["toggleScheme"]);
    expect(searchShortcuts("ctrl+3", false).map((s) => s.action)).toEqual(["goLibrary"]);
    expect(searchShortcuts("", false)).toHaveLength(12);
  });
});

describe("Esc and the dialog stack", () => {
  it("closes only the top dialog, and a held key closes no second one", () => {
    const stack = new DialogStack();
    const lower = vi.fn();
    const upper = vi.fn();
    stack.open(lower);
    stack.open(upper);
    expect(stack.escapeDown(false)).toBe(true);
    expect(stack.escapeDown(true)).toBe(false);
    expect(stack.escapeDown(false)).toBe(false);
    expect([lower.mock.calls.length, upper.mock.calls.length]).toEqual([0, 1]);
    stack.escapeUp();
    expect(stack.escapeDown(false)).toBe(true);
    expect(lower).toHaveBeenCalledTimes(1);
  });

  it("forgets a dialog closed by other means", () => {
    const stack = new DialogStack();
    const first = vi.fn();
    const forget = stack.open(vi.fn());
    stack.open(first);
    forget();
    stack.escapeDown(false);
    expect(first).toHaveBeenCalledTimes(1);
    expect(stack.size).toBe(0);
  });
});

describe("mod+J", () => {
  it("toggles only under an auto theme", () => {
    expect(toggledScheme(themeById("default"), "light")).toBe("dark");
    expect(toggledScheme(themeById("mono"), "dark")).toBe("light");
    expect(toggledScheme(themeById("phosphor"), "dark")).toBe("dark");
    expect(toggledScheme(themeById("parchment"), "light")).toBe("light");
    expect(themeById("no-such-theme").id).toBe("default");
  });
});
