import { laneOf, MAX_CHAIN } from "../../model/types";

// The faceplate's keys and pads as a state machine. Pressing and letting go of keys and pads
// moves it from one state to the next and yields the effects the view then carries out on the
// Studio; the machine itself knows nothing of the Studio's contents.
//
// The pads serve one of three modes: "sound" (pick and hear sounds), "pattern" (switch
// patterns) and "write" (the pads are the 16 steps of the selected sound). Keys held down
// change what a pad press means: a pad held alone mutes its lane (sound n is in lane (n − 1) mod
// 4), sound + pad solos the pad while it is held, pattern + taps
// make a chain, write + pattern + pad copies the pattern there, bpm turns the knobs into swing
// and tempo. A mouse can hold only one thing at a time, so a key can also be latched: it then
// stays held until it is pressed again.

export type PadMode = "sound" | "pattern" | "write";
export type HoldKey = "sound" | "pattern" | "bpm" | "write";
export type FaceplateKey = HoldKey | "acc";

interface Hold {
  /** Latched keys stay held until pressed again, and letting go of them is never a tap. */
  readonly latched: boolean;
  /** Something else was pressed during the hold, so letting go is not a tap. */
  readonly used: boolean;
}

export interface Faceplate {
  readonly mode: PadMode;
  /** acc is armed: steps written in write mode toggle accents, auditions play accented. */
  readonly accent: boolean;
  readonly held: Readonly<Partial<Record<HoldKey, Hold>>>;
  /** Pads (1..16) tapped while pattern is held, in order: the chain being made. */
  readonly chainTaps: readonly number[];
  /** Pads (1..16) held down with sound held: soloed until they are let go. */
  readonly soloPads: readonly number[];
  /** Pads (1..16) held down on their own in sound mode: each mutes its lane until let go. */
  readonly laneMutePads: readonly number[];
}

export type FaceplateEvent =
  | { readonly type: "keyDown"; readonly key: FaceplateKey; readonly latch?: boolean }
  | { readonly type: "keyUp"; readonly key: FaceplateKey }
  | { readonly type: "padDown"; readonly pad: number }
  | { readonly type: "padUp"; readonly pad: number }
  /** The faceplate lost the pointer and keyboard (window blurred, view closed). */
  | { readonly type: "releaseAll" };

/** Sounds are 0..15 (as the Studio selects them), patterns and pads 1..16, steps 0..15. */
export type FaceplateEffect =
  | { readonly kind: "selectSound"; readonly sound: number }
  | { readonly kind: "audition"; readonly sound: number; readonly accented: boolean }
  | { readonly kind: "holdSolo"; readonly sound: number }
  | { readonly kind: "releaseSolo"; readonly sound: number }
  /** Lanes are 0..3: pad n is in lane (n − 1) mod 4, as its sound is. */
  | { readonly kind: "holdLaneMute"; readonly lane: number }
  | { readonly kind: "releaseLaneMute"; readonly lane: number }
  | { readonly kind: "choosePattern"; readonly pattern: number }
  | { readonly kind: "makeChain"; readonly patterns: readonly number[] }
  | { readonly kind: "toggleStep"; readonly step: number }
  | { readonly kind: "toggleAccent"; readonly step: number }
  | { readonly kind: "copyPattern"; readonly to: number };

export interface FaceplateStep {
  readonly faceplate: Faceplate;
  readonly effects: readonly FaceplateEffect[];
}

export const INITIAL_FACEPLATE: Faceplate = { mode: "sound", accent: false, held: {}, chainTaps: [], soloPads: [], laneMutePads: [] };

export type KnobRole = "pitch" | "morph" | "swing" | "tempo";

/** What the knobs turn: pitch and morph, or swing and tempo while bpm is held. */
export function knobRoles(faceplate: Faceplate): { readonly a: KnobRole; readonly b: KnobRole } {
  return faceplate.held.bpm ? { a: "swing", b: "tempo" } : { a: "pitch", b: "morph" };
}

/** What a pad press does now; the same answer decides how the pads light up. */
export type PadRole = "sound" | "pattern" | "chain" | "copy" | "step" | "accent";

export function padRole(faceplate: Faceplate): PadRole {
  const { held, mode } = faceplate;
  if (held.write && held.pattern) return "copy";
  if (held.pattern) return "chain";
  if (mode === "write") return faceplate.accent ? "accent" : "step";
  return mode;
}

export function nextFaceplate(faceplate: Faceplate, event: FaceplateEvent): FaceplateStep {
  switch (event.type) {
    case "keyDown":
      return keyDown(faceplate, event.key, event.latch ?? false);
    case "keyUp":
      return keyUp(faceplate, event.key);
    case "padDown":
      return padDown(markUsed(faceplate), event.pad);
    case "padUp":
      return padUp(faceplate, event.pad);
    case "releaseAll":
      return releaseAll(faceplate);
  }
}

const still = (faceplate: Faceplate): FaceplateStep => ({ faceplate, effects: [] });

function markUsed(faceplate: Faceplate): Faceplate {
  const held: Partial<Record<HoldKey, Hold>> = {};
  for (const [key, hold] of Object.entries(faceplate.held) as [HoldKey, Hold][]) held[key] = { ...hold, used: true };
  return { ...faceplate, held };
}

function keyDown(faceplate: Faceplate, key: FaceplateKey, latch: boolean): FaceplateStep {
  if (key === "acc") return still({ ...markUsed(faceplate), accent: !faceplate.accent });
  const hold = faceplate.held[key];
  if (hold?.latched) return release(faceplate, key, false);
  if (hold) return still(faceplate);
  const used = markUsed(faceplate);
  const held = { ...used.held, [key]: { latched: latch, used: false } };
  switch (key) {
    case "sound":
      return still({ ...used, held, mode: "sound" });
    case "pattern":
      // With write held, pattern only arms the copy; otherwise it switches the pads to patterns.
      return still(used.held.write ? { ...used, held } : { ...used, held, mode: "pattern", chainTaps: [] });
    case "bpm":
    case "write":
      return still({ ...used, held });
  }
}

/** Letting go of a pressed key releases it; acc and latched keys ignore it. */
function keyUp(faceplate: Faceplate, key: FaceplateKey): FaceplateStep {
  if (key === "acc") return still(faceplate);
  const hold = faceplate.held[key];
  return hold && !hold.latched ? release(faceplate, key, true) : still(faceplate);
}

/** Lets go of `key`. A plain tap of write (nothing else pressed meanwhile) toggles write mode. */
function release(faceplate: Faceplate, key: HoldKey, mayTap: boolean): FaceplateStep {
  const hold = faceplate.held[key];
  const held = { ...faceplate.held };
  delete held[key];
  const next = { ...faceplate, held };
  if (key === "write" && mayTap && !hold?.used) {
    return still({ ...next, mode: faceplate.mode === "write" ? "sound" : "write" });
  }
  if (key === "pattern") {
    const taps = faceplate.chainTaps;
    const effects: FaceplateEffect[] = taps.length > 1 ? [{ kind: "makeChain", patterns: taps }] : [];
    return { faceplate: { ...next, chainTaps: [] }, effects };
  }
  return still(next);
}

function padDown(faceplate: Faceplate, pad: number): FaceplateStep {
  const index = pad - 1;
  switch (padRole(faceplate)) {
    case "copy":
      return { faceplate, effects: [{ kind: "copyPattern", to: pad }] };
    case "chain": {
      const taps = faceplate.chainTaps;
      if (taps.length >= MAX_CHAIN) return still(faceplate);
      const effects: FaceplateEffect[] = taps.length === 0 ? [{ kind: "choosePattern", pattern: pad }] : [];
      return { faceplate: { ...faceplate, chainTaps: [...taps, pad] }, effects };
    }
    case "pattern":
      return { faceplate, effects: [{ kind: "choosePattern", pattern: pad }] };
    case "step":
      return { faceplate, effects: [{ kind: "toggleStep", step: index }] };
    case "accent":
      return { faceplate, effects: [{ kind: "toggleAccent", step: index }] };
    case "sound": {
      const effects: FaceplateEffect[] = [
        { kind: "selectSound", sound: index },
        { kind: "audition", sound: index, accented: faceplate.accent },
      ];
      if (faceplate.held.sound) {
        if (faceplate.soloPads.includes(pad)) return { faceplate, effects };
        return { faceplate: { ...faceplate, soloPads: [...faceplate.soloPads, pad] }, effects: [...effects, { kind: "holdSolo", sound: index }] };
      }
      // A pad held on its own mutes its lane while the pattern plays, as on the device; a second
      // pad of the same lane adds nothing until both are let go.
      if (faceplate.laneMutePads.includes(pad)) return { faceplate, effects };
      const laneHeld = faceplate.laneMutePads.some((held) => laneOf(held) === laneOf(pad));
      const next = { ...faceplate, laneMutePads: [...faceplate.laneMutePads, pad] };
      return { faceplate: next, effects: laneHeld ? effects : [...effects, { kind: "holdLaneMute", lane: laneOf(pad) }] };
    }
  }
}

function padUp(faceplate: Faceplate, pad: number): FaceplateStep {
  if (faceplate.soloPads.includes(pad)) {
    return {
      faceplate: { ...faceplate, soloPads: faceplate.soloPads.filter((p) => p !== pad) },
      effects: [{ kind: "releaseSolo", sound: pad - 1 }],
    };
  }
  if (!faceplate.laneMutePads.includes(pad)) return still(faceplate);
  const laneMutePads = faceplate.laneMutePads.filter((p) => p !== pad);
  const laneStillHeld = laneMutePads.some((held) => laneOf(held) === laneOf(pad));
  return { faceplate: { ...faceplate, laneMutePads }, effects: laneStillHeld ? [] : [{ kind: "releaseLaneMute", lane: laneOf(pad) }] };
}

/** Ends every hold, solo and lane mute. A chain tapped so far is kept; nothing counts as a tap. */
function releaseAll(faceplate: Faceplate): FaceplateStep {
  const lanes = [...new Set(faceplate.laneMutePads.map(laneOf))];
  const effects: FaceplateEffect[] = [
    ...faceplate.soloPads.map((pad): FaceplateEffect => ({ kind: "releaseSolo", sound: pad - 1 })),
    ...lanes.map((lane): FaceplateEffect => ({ kind: "releaseLaneMute", lane })),
  ];
  let next: Faceplate = { ...faceplate, soloPads: [], laneMutePads: [] };
  for (const key of Object.keys(faceplate.held) as HoldKey[]) {
    const step = release(next, key, false);
    next = step.faceplate;
    effects.push(...step.effects);
  }
  return { faceplate: next, effects };
}
