import { MantineProvider } from "@mantine/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readKey, useStorage } from "../../shell/prefs/storage";
import { renameSound } from "../actions/sound";
import { WHOLE_PRESET_MESSAGE } from "../import/microtonic";
import { factoryDocument, factoryView } from "../model/factory";
import type { StudioView } from "../model/types";
import { StudioStore } from "../state/studioStore";
import type { StudioApp } from "../studioApp";
import { StudioContext } from "../useStudio";
import { RANDOM_LOCKS_KEY } from "./synth/randomLocks";
import { SynthView } from "./SynthView";

function renderSynth(view: Partial<StudioView> = {}) {
  const statuses: string[] = [];
  const store = new StudioStore({ doc: factoryDocument(), view: { ...factoryView(), ...view } }, { status: (text) => statuses.push(text) });
  const app = { store } as unknown as StudioApp;
  render(
    <MantineProvider>
      <StudioContext.Provider value={app}>
        <SynthView />
      </StudioContext.Provider>
    </MantineProvider>,
  );
  const sound = () => store.getState().doc.kit[store.getState().view.selected];
  return { store, statuses, sound };
}

function typeInto(testId: string, text: string) {
  fireEvent.click(screen.getByTestId(testId));
  const field = screen.getByTestId(testId);
  fireEvent.change(field, { target: { value: text } });
  fireEvent.keyDown(field, { key: "Enter" });
}

beforeEach(() => {
  const items = new Map<string, string>();
  useStorage({ getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v), removeItem: (k) => void items.delete(k) });
});
afterEach(() => {
  cleanup();
  useStorage(undefined);
});

describe("the Synth view", () => {
  it("applies a typed value to the end the morph points at and refuses what it can't read", () => {
    const { sound, statuses } = renderSynth({ selected: 2, morph: 0.5 });
    expect(screen.getByTestId("edited-end").textContent).toBe("Editing B");
    const left = sound().left;

    typeInto("param-distAmt-value", "25 %");
    expect(sound().right.distAmt).toBe(0.25);
    expect(sound().left).toBe(left);
    expect(screen.getByTestId("param-distAmt-value").textContent).toBe("25%");

    typeInto("param-distAmt-value", "loud");
    expect(sound().right.distAmt).toBe(0.25);
    expect(statuses).toEqual(["I couldn't read “loud” for Distortion. Type a number, with a unit if you like."]);
  });

  it("moves Freq, Cutoff and EQ Freq together with the pitch control, but only Freq with its own", () => {
    const { sound } = renderSynth();
    const before = sound().left;
    typeInto("param-oscFreq-value", "632");
    expect(sound().left.oscFreq).toBeCloseTo(0.5, 3);
    expect(sound().left.nfilFrq).toBe(before.nfilFrq);

    const shifted = sound().left;
    typeInto("pitch-value", "200 Hz");
    expect(sound().left.oscFreq).toBeCloseTo(1 / 3, 3);
    const shift = sound().left.oscFreq - shifted.oscFreq;
    expect(sound().left.nfilFrq - shifted.nfilFrq).toBeCloseTo(shift, 9);
    expect(sound().left.eqFreq - shifted.eqFreq).toBeCloseTo(shift, 9);
  });

  it("sets a choice parameter from its segmented control", () => {
    const { sound } = renderSynth();
    fireEvent.click(screen.getByLabelText("Saw"));
    expect(sound().left.oscWave).toBe(1);
  });

  it("names a sound in the dialog, counting its characters", async () => {
    const { store } = renderSynth({ selected: 2 });
    act(() => void store.dispatch(renameSound, { index: 2, name: "" }));
    expect(screen.getByTestId("sound-name").textContent).toBe("Add a Name");

    fireEvent.click(screen.getByTestId("rename-sound"));
    expect(await screen.findByText("Name for Sound 03")).toBeTruthy();
    fireEvent.change(screen.getByTestId("rename-sound-input"), { target: { value: "Snap" } });
    expect(screen.getByText("4 of 16 characters")).toBeTruthy();
    fireEvent.click(screen.getByTestId("rename-sound-save"));
    expect(store.getState().doc.voiceNames[2]).toBe("Snap");
    expect(screen.getByTestId("sound-name").textContent).toBe("Snap");
  });

  it("keeps a locked group when randomising and remembers the lock", () => {
    const { sound } = renderSynth({ morph: 1 });
    vi.spyOn(Math, "random").mockReturnValue(0.123);
    const before = sound();
    fireEvent.click(screen.getByTestId("lock-noise"));
    expect(readKey(RANDOM_LOCKS_KEY)).toBe('["Noise"]');

    fireEvent.click(screen.getByTestId("randomise-end"));
    expect(sound().left).toBe(before.left);
    expect(sound().right.nfilFrq).toBe(before.right.nfilFrq);
    expect(sound().right.oscFreq).toBe(0.123);
  });

  it("keeps a refused patch text in the import dialog and says why", async () => {
    const { sound } = renderSynth();
    const before = sound();
    fireEvent.click(screen.getByTestId("import-mtdrum"));
    const text = 'Name: "Kick"\nOscWave: Sine\nName: "Snare"\nOscWave: Saw';
    fireEvent.change(await screen.findByTestId("mtdrum-text"), { target: { value: text } });
    fireEvent.click(screen.getByTestId("import-mtdrum-apply"));
    expect((await screen.findByTestId("mtdrum-problem")).textContent).toBe(WHOLE_PRESET_MESSAGE);
    expect((screen.getByTestId("mtdrum-text") as HTMLTextAreaElement).value).toBe(text);
    expect(sound()).toBe(before);
  });
});
