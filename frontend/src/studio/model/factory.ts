// The factory state ("House Kit"): what a new user starts with and what "Restore Demo Kit" brings
// back — the kit, nine demo patterns and a chain that plays the house ones.
import { FACTORY_SOUNDS } from "./factoryKit";
import { emptyPattern } from "./snapshot";
import { PATTERN_COUNT, SOUND_COUNT, laneOf, type Pattern, type StepCell, type StudioDocument, type StudioView } from "./types";

export { emptyPattern };

const EVERY = Array.from({ length: 16 }, (_, i) => i + 1);
const ODD = EVERY.filter((step) => step % 2 === 1);
const EVEN = EVERY.filter((step) => step % 2 === 0);
const HOUSE_HATS = [1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16];
const QUARTERS = [1, 5, 9, 13];
const OFFBEATS = [3, 7, 11, 15];

type SoundName = (typeof FACTORY_SOUNDS)[number]["name"];

interface DemoPattern {
  readonly tempo: number;
  /** Sound name → steps (1..16); when two sounds of a lane meet on a step, the later one plays. */
  readonly hits: Readonly<Partial<Record<SoundName, readonly number[]>>>;
  readonly accents: readonly number[];
  /** The label the pattern list shows while the pattern is still exactly this demo. */
  readonly style?: string;
}

const DEMO_PATTERNS: readonly DemoPattern[] = [
  // House
  { tempo: 124, hits: { Kick: QUARTERS, Clap: [5, 13], Snare: [13], "Closed Hat": HOUSE_HATS, "Open Hat": OFFBEATS }, accents: QUARTERS },
  // House Variation
  { tempo: 124, hits: { Kick: QUARTERS, Rim: [4, 11], Clap: [5, 13, 16], Snare: [13], "Closed Hat": HOUSE_HATS, "Open Hat": OFFBEATS }, accents: QUARTERS },
  // House Breakdown
  { tempo: 124, hits: { "Sub Boom": [1], Clap: [5, 13], Shaker: EVERY, "Open Hat": OFFBEATS }, accents: [5, 13] },
  // House Fill
  {
    tempo: 124,
    hits: { Kick: QUARTERS, Clap: [5, 13], Snare: [13], "Closed Hat": [1, 2, 4, 5, 6, 8, 9, 10], "Open Hat": [3, 7], "High Tom": [11], "Mid Tom": [12, 14], "Low Tom": [15, 16] },
    accents: QUARTERS,
  },
  { style: "HIP HOP", tempo: 80, hits: { Kick: [1, 8, 11], "Sub Boom": [1, 11], Snare: [5, 13], "Closed Hat": ODD, Rim: [16] }, accents: [5, 13] },
  { style: "DISCO", tempo: 120, hits: { Kick: QUARTERS, "Open Hat": OFFBEATS, Clap: [5, 13], "Closed Hat": EVEN, Cowbell: [4, 12], Clave: [8, 16] }, accents: OFFBEATS },
  { style: "TENCHO", tempo: 140, hits: { Kick: QUARTERS, Rim: [4, 11], "Low Tom": [16], "Closed Hat": EVERY, Ride: OFFBEATS, Clap: [5, 13] }, accents: QUARTERS },
  { style: "HALF-TIME", tempo: 70, hits: { Kick: [1, 12], Snare: [9], Clap: [9], Shaker: EVEN, Ride: [1, 5, 13] }, accents: [9] },
  { style: "DNB", tempo: 172, hits: { Kick: [1, 11], "Sub Boom": [1, 11], Snare: [5, 8, 13], "Closed Hat": ODD }, accents: [5, 13] },
];

/**
 * A pattern from a list of hits (sound 1..16 and its steps 1..16, each hit fill 1 with no morph
 * lock). A hit on a step its lane already plays takes over and the earlier sound waits under it.
 */
export function patternOfHits(hits: readonly (readonly [number, readonly number[]])[], accents: readonly number[], tempo: number): Pattern {
  const lanes = emptyPattern().lanes.map((lane) => [...lane]);
  for (const [sound, soundSteps] of hits) {
    const lane = lanes[laneOf(sound)];
    for (const step of soundSteps) {
      const earlier = lane[step - 1];
      const waiting = earlier.instrument === 0 ? [] : [...(earlier.stack ?? []), earlier.instrument];
      lane[step - 1] = { instrument: sound, fill: 1, morph: null, ...(waiting.length > 0 ? { stack: waiting } : {}) };
    }
  }
  return { lanes, accents: emptyPattern().accents.map((_, i) => accents.includes(i + 1)), tempo };
}

const soundNumber = (name: string) => FACTORY_SOUNDS.findIndex((s) => s.name === name) + 1;

function demoPattern({ hits, accents, tempo }: DemoPattern): Pattern {
  return patternOfHits(Object.entries(hits).map(([name, at]) => [soundNumber(name), at ?? []]), accents, tempo);
}

export function factoryDocument(): StudioDocument {
  return {
    kit: FACTORY_SOUNDS.map(({ a, b }, i) => ({ instrument: i + 1, left: { ...a }, right: { ...a, ...b } })),
    voiceNames: FACTORY_SOUNDS.map((s) => s.name),
    patterns: Array.from({ length: PATTERN_COUNT }, (_, i) => (i < DEMO_PATTERNS.length ? demoPattern(DEMO_PATTERNS[i]) : emptyPattern())),
    chain: [1, 1, 2, 1, 3, 3, 1, 4],
    baseTempo: 124,
    swing: 0,
  };
}

export function factoryView(): StudioView {
  const none = Array.from({ length: SOUND_COUNT }, () => false);
  return { patternNumber: 1, selected: 0, morph: 0, velocity: 100, muted: none, soloed: [...none] };
}

function cellsEqual(a: StepCell, b: StepCell): boolean {
  const stackA = a.stack ?? [];
  const stackB = b.stack ?? [];
  return (
    a.instrument === b.instrument &&
    a.fill === b.fill &&
    a.morph === b.morph &&
    stackA.length === stackB.length &&
    stackA.every((s, i) => s === stackB[i])
  );
}

function patternsEqual(a: Pattern, b: Pattern): boolean {
  return (
    a.tempo === b.tempo &&
    a.accents.every((accent, i) => accent === b.accents[i]) &&
    a.lanes.every((lane, l) => lane.every((cell, k) => cellsEqual(cell, b.lanes[l][k])))
  );
}

/**
 * The style name the pattern list shows for pattern `patternIndex` (0..15): only for the demo
 * patterns 5 to 9, and only while the pattern is still exactly its demo.
 */
export function demoLabel(patternIndex: number, pattern: Pattern): string | null {
  const demo = DEMO_PATTERNS[patternIndex];
  if (demo?.style === undefined) return null;
  let labels = demoLabels.get(pattern);
  if (!labels) demoLabels.set(pattern, (labels = new Map()));
  let label = labels.get(patternIndex);
  if (label === undefined) labels.set(patternIndex, (label = patternsEqual(pattern, builtDemo(patternIndex)) ? demo.style : null));
  return label;
}

// Patterns are immutable, so a pattern object's label in a given place never changes: remember
// it per object and place, and build each demo pattern once, so the pattern list can ask on
// every render.
const demoLabels = new WeakMap<Pattern, Map<number, string | null>>();
const builtDemos = new Map<number, Pattern>();

function builtDemo(patternIndex: number): Pattern {
  let pattern = builtDemos.get(patternIndex);
  if (!pattern) builtDemos.set(patternIndex, (pattern = demoPattern(DEMO_PATTERNS[patternIndex])));
  return pattern;
}
