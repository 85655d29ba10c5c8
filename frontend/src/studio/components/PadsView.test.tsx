import { MantineProvider } from "@mantine/core";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import { StudioStore } from "../state/studioStore";
import type { StudioApp } from "../studioApp";
import { StudioContext } from "../useStudio";
import { momentarySolo } from "./pads/momentaryHolds";
import { PadsView } from "./PadsView";

const audition = vi.hoisted(() => vi.fn());
vi.mock("../studioActions", () => ({ auditionPad: audition }));

function renderPads() {
  const store = new StudioStore({ doc: factoryDocument(), view: factoryView() });
  render(
    <MantineProvider>
      <StudioContext.Provider value={{ store } as unknown as StudioApp}>
        <PadsView />
      </StudioContext.Provider>
    </MantineProvider>,
  );
  return store;
}

let pointer = 1;
const down = (testId: string, init: { shiftKey?: boolean } = {}) => fireEvent.pointerDown(screen.getByTestId(testId), { button: 0, pointerId: pointer++, ...init });
const up = (testId: string) => fireEvent.pointerUp(screen.getByTestId(testId), { button: 0 });
const press = (testId: string) => {
  down(testId);
  up(testId);
};

afterEach(cleanup);

describe("the Pads view", () => {
  it("picks and auditions a sound, and solos a pad only while sound and the pad are held", () => {
    const store = renderPads();
    press("pad-4");
    expect(store.getState().view.selected).toBe(3);
    expect(audition).toHaveBeenLastCalledWith(expect.anything(), 3, false);
    expect(screen.getByTestId("pad-4").getAttribute("aria-pressed")).toBe("true");

    down("key-sound");
    down("pad-6");
    expect(momentarySolo.getSnapshot()).toEqual([5]);
    up("pad-6");
    up("key-sound");
    expect(momentarySolo.getSnapshot()).toEqual([]);
    expect(store.getState().view.soloed.every((on) => !on)).toBe(true);
  });

  it("writes steps of the selected sound after a tap of write, and accents with acc armed", () => {
    const store = renderPads();
    press("key-write");
    press("pad-2");
    const pattern = () => store.getState().doc.patterns[0];
    expect(pattern().lanes[0][1].instrument).toBe(1);
    expect(screen.getByTestId("pad-2").getAttribute("aria-pressed")).toBe("true");
    press("key-acc");
    press("pad-2");
    expect(pattern().accents[1]).toBe(true);
  });

  it("chains the patterns tapped while pattern is held, and copies with write and pattern held", () => {
    const store = renderPads();
    down("key-pattern");
    ["pad-2", "pad-3", "pad-2"].forEach(press);
    up("key-pattern");
    expect(store.getState().doc.chain).toEqual([2, 3, 2]);
    expect(store.getState().view.patternNumber).toBe(2);

    down("key-write");
    down("key-pattern");
    press("pad-12");
    up("key-pattern");
    up("key-write");
    expect(store.getState().doc.patterns[11]).toEqual(store.getState().doc.patterns[1]);
    expect(store.getState().view.patternNumber).toBe(2);
  });

  it("turns the knobs into swing and tempo while bpm is latched", () => {
    const store = renderPads();
    expect(screen.getByTestId("knob-b").getAttribute("aria-label")).toBe("Knob B: Morph");
    down("key-bpm", { shiftKey: true });
    up("key-bpm");
    fireEvent.keyDown(screen.getByTestId("knob-a"), { key: "ArrowUp" });
    fireEvent.keyDown(screen.getByTestId("knob-b"), { key: "PageDown" });
    expect(store.getState().doc.swing).toBe(1);
    expect(store.getState().doc.patterns[0].tempo).toBe(106);
    press("key-bpm");
    expect(screen.getByTestId("knob-a").getAttribute("aria-label")).toBe("Knob A: Pitch");
  });

  it("shows fx as a key that cannot be pressed", () => {
    renderPads();
    expect(screen.getByTestId("key-fx").getAttribute("aria-label")).toBe("fx: Live FX are performed on the device itself");
    expect((screen.getByTestId("key-fx") as HTMLButtonElement).disabled).toBe(true);
  });
});
