// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useLeaveGuard } from "./leaveGuard";

afterEach(cleanup);

function Page({ holds, ask }: { holds: () => boolean; ask: (path: string) => void }) {
  useLeaveGuard(holds, ask);
  return (
    <nav>
      <a href="/library?tab=kits">Library</a>
      <a href={location.pathname}>Here</a>
      <a href="https://example.org/help">Help</a>
    </nav>
  );
}

/** Clicks link `name` and tells whether the click was held back. */
function click(name: string, init: MouseEventInit = {}): boolean {
  return !fireEvent.click(screen.getByText(name), { button: 0, ...init });
}

describe("leaving a page that holds work", () => {
  it("holds back a link to another page and asks with its path", () => {
    const ask = vi.fn();
    render(<Page holds={() => true} ask={ask} />);
    expect(click("Library")).toBe(true);
    expect(ask).toHaveBeenCalledWith("/library?tab=kits");
  });

  it.each([
    ["a link to the same page", "Here", {}],
    ["a link out of the app", "Help", {}],
    ["a click with a modifier key", "Library", { ctrlKey: true }],
  ])("lets %s through", (_, name, init) => {
    const ask = vi.fn();
    render(<Page holds={() => true} ask={ask} />);
    click(name, init);
    expect(ask).not.toHaveBeenCalled();
  });

  it("lets every link through once nothing would be lost", () => {
    const ask = vi.fn();
    render(<Page holds={() => false} ask={ask} />);
    expect(click("Library")).toBe(false);
    expect(ask).not.toHaveBeenCalled();
  });
});
