import { clampParams } from "../model/params";
import { snapshotOf, loadSnapshot as documentFromSnapshot } from "../model/snapshot";
import { LANE_COUNT, SOUND_COUNT, STEP_COUNT, laneOf, type Sound, type StudioState } from "../model/types";
import { defineAction, unchanged, type ActionResult } from "./action";
import { withDoc, withSound } from "./edit";
import { plural } from "./snapshot";

// Loading what the device sent: the decoded transfer as the back end answers it.

export interface DecodedPatch {
  readonly instrument: number;
  readonly side: number;
  readonly params: unknown;
}

export interface DecodedPattern {
  readonly patternNumber: number;
  readonly steps: readonly { step: number; instrument: number; fillRate: number; accent: boolean; morph: number | null }[];
}

export interface DecodedTransfer {
  readonly patches: readonly DecodedPatch[];
  readonly patterns: readonly DecodedPattern[];
  readonly state: { tempo?: number; swingTimes12?: number; patternNumbers?: readonly number[] } | null;
}

const instrumentOf = (patch: DecodedPatch) => Math.min(SOUND_COUNT, Math.max(1, Math.round(patch.instrument)));

/** The kit with every received patch in its end (side 0: A, side 1: B). */
function kitWithPatches(kit: readonly Sound[], patches: readonly DecodedPatch[]): Sound[] {
  const next = [...kit];
  for (const patch of patches) {
    const index = instrumentOf(patch) - 1;
    next[index] = { ...next[index], [patch.side === 1 ? "right" : "left"]: clampParams(patch.params) };
  }
  return next;
}

/** A received pattern as a snapshot pattern: steps outside 0..15 dropped, later sounds of a lane
 * on one step playing over earlier ones. */
function snapshotPattern(pattern: DecodedPattern) {
  const lanes = Array.from({ length: LANE_COUNT }, () => Array.from({ length: STEP_COUNT }, () => ({ instrument: 0, fill: 1, morph: null as number | null, stack: [] as number[] })));
  const accents = Array.from({ length: STEP_COUNT }, () => false);
  for (const step of pattern.steps) {
    if (!Number.isInteger(step.step) || step.step < 0 || step.step >= STEP_COUNT) continue;
    if (step.accent) accents[step.step] = true;
    if (!Number.isInteger(step.instrument) || step.instrument < 1 || step.instrument > SOUND_COUNT) continue;
    const cell = lanes[laneOf(step.instrument)][step.step];
    if (cell.instrument !== 0) cell.stack.push(cell.instrument);
    Object.assign(cell, { instrument: step.instrument, fill: step.fillRate, morph: step.morph });
  }
  return { patternNumber: pattern.patternNumber, lanes, accents };
}

/** How many sounds arrived with both ends. */
function wholeSounds(patches: readonly DecodedPatch[]): number {
  const sides = new Map<number, Set<number>>();
  for (const patch of patches) sides.set(instrumentOf(patch), (sides.get(instrumentOf(patch)) ?? new Set()).add(patch.side === 1 ? 1 : 0));
  return [...sides.values()].filter((set) => set.size === 2).length;
}

function loadWholeState(state: StudioState, received: DecodedTransfer): ActionResult {
  const current = snapshotOf(state.doc, true);
  const doc = documentFromSnapshot({
    ...current,
    instruments: kitWithPatches(state.doc.kit, received.patches),
    patterns: received.patterns.map(snapshotPattern),
    patternChain: received.state?.patternNumbers ?? [],
    tempo: received.state?.tempo ?? 120,
    swing: received.state?.swingTimes12 ?? 0,
  });
  if (!doc) return unchanged(state);
  const whole = wholeSounds(received.patches);
  const sounds = whole < SOUND_COUNT ? `${whole} of 16 sounds` : "16 sounds";
  return { state: withDoc(state, doc), status: `Loaded ${sounds}, ${plural(snapshotOf(doc).patterns.length, "pattern")}` };
}

export const loadReceived = defineAction<DecodedTransfer>({
  name: "loadReceived",
  label: "Load the received transfer",
  undoable: true,
  perform: (state, received) => {
    if (received.patterns.length > 0 || received.state) return loadWholeState(state, received);
    if (received.patches.length === 0) return { state, status: "No sounds found in that recording." };
    let next = state;
    for (const [index, sound] of kitWithPatches(state.doc.kit, received.patches).entries()) {
      if (sound !== state.doc.kit[index]) next = withSound(next, index, sound);
    }
    const count = new Set(received.patches.map(instrumentOf)).size;
    return { state: next, status: `Loaded ${plural(count, "sound")} from the recording.` };
  },
});
