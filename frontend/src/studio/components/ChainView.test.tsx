import { MantineProvider } from "@mantine/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { UndoOffer } from "../actions/action";
import { chainReplace } from "../actions/chain";
import { factoryDocument, factoryView } from "../model/factory";
import { StudioStore } from "../state/studioStore";
import type { StudioApp } from "../studioApp";
import { StudioContext } from "../useStudio";
import { ChainView } from "./ChainView";

function renderChain() {
  const offers: UndoOffer[] = [];
  const mappings: (readonly (number | null)[])[] = [];
  const store = new StudioStore({ doc: factoryDocument(), view: factoryView() }, { offer: (offer) => offers.push(offer), chainMapping: (m) => mappings.push(m) });
  render(
    <MantineProvider>
      <StudioContext.Provider value={{ store } as unknown as StudioApp}>
        <ChainView />
      </StudioContext.Provider>
    </MantineProvider>,
  );
  return { store, offers, mappings, chain: () => store.getState().doc.chain };
}

const click = (testId: string) => fireEvent.click(screen.getByTestId(testId));

afterEach(cleanup);

describe("the Chain view", () => {
  it("moves, removes and views entries of the House Kit's chain", () => {
    const { store, offers, mappings, chain } = renderChain();
    expect(chain()).toEqual([1, 1, 2, 1, 3, 3, 1, 4]);
    expect((screen.getByTestId("chain-earlier-0") as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByTestId("chain-later-7") as HTMLButtonElement).disabled).toBe(true);

    click("chain-later-2");
    expect(chain()).toEqual([1, 1, 1, 2, 3, 3, 1, 4]);
    expect(mappings[mappings.length - 1]).toEqual([0, 1, 3, 2, 4, 5, 6, 7]);

    click("chain-remove-7");
    expect(chain()).toEqual([1, 1, 1, 2, 3, 3, 1]);
    expect(offers.map((o) => o.message)).toEqual(["Removed pattern 4 from the chain."]);

    fireEvent.click(screen.getByLabelText("View Pattern 3", { selector: "[data-testid='chain-entry-view-4']" }));
    expect(store.getState().view.patternNumber).toBe(3);
    expect(screen.getByTestId("chain-entry-4").hasAttribute("data-current")).toBe(true);
  });

  it("starts over after Clear and stops adding at 16, with the texts for both", () => {
    const { store, chain } = renderChain();
    expect(screen.queryByTestId("chain-empty-text")).toBeNull();
    click("chain-clear");
    expect(chain()).toEqual([]);
    expect(screen.getByTestId("chain-empty-text").textContent).toBe("No chain yet. Tap patterns below in the order they play.");

    click("chain-add-10");
    expect(chain()).toEqual([10]);
    act(() => void store.dispatch(chainReplace, Array.from({ length: 15 }, () => 2)));
    expect(screen.queryByTestId("chain-full-text")).toBeNull();
    click("chain-add-5");
    expect(chain()).toHaveLength(16);
    expect(screen.getByTestId("chain-full-text").textContent).toBe("The chain is full (16). Tap a pattern to preview it.");
    expect((screen.getByTestId("chain-add-9") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("chain-add-9").textContent).toBe("+ Pattern 9");
  });

  it("labels the demo styles and notes an empty pattern when it is chosen", () => {
    const { store } = renderChain();
    expect(screen.getByTestId("chain-pattern-5").textContent).toContain("HIP HOP");
    expect(screen.queryByTestId("chain-pattern-note")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Pattern 10" }));
    expect(store.getState().view.patternNumber).toBe(10);
    expect(screen.getByTestId("chain-pattern-note").textContent).toBe("Pattern 10 has no steps yet. Edit Pattern to add some, or add it to the chain as a rest.");
  });
});
