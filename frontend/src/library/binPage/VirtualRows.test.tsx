import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { VirtualRows } from "./VirtualRows";

const list = (names: string[]) => (
  <VirtualRows count={names.length} rowHeight={50} rowKey={(i) => names[i]} renderRow={(i) => <span data-testid="row">{names[i].toUpperCase()}</span>} />
);

afterEach(cleanup);

describe("a list of equally tall rows", () => {
  it("puts only the rows near the window in the page", () => {
    const names = Array.from({ length: 1000 }, (_, i) => `row ${i}`);
    const { getAllByTestId, getByRole } = render(list(names));
    const shown = getAllByTestId("row");
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.length).toBeLessThan(60);
    expect(getByRole("list").style.height).toBe("50000px");
  });

  it("shrinks without reaching past the end of a shorter list", () => {
    const { rerender, getAllByTestId } = render(list(["a", "b", "c"]));
    rerender(list(["a"]));
    expect(getAllByTestId("row").map((row) => row.textContent)).toEqual(["A"]);
  });
});
