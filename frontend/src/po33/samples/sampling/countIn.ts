// Sampling a slot into the unit, as steps the user follows: a count-in of three seconds, a
// 300 ms hold once record + slot is down, then the sound plays while the key is held. The steps
// and their texts are a pure function of what happened; a runner brings the clock and the sound.

export type CountInPhase =
  | { readonly kind: "counting"; readonly n: 3 | 2 | 1 }
  | { readonly kind: "holding" }
  | { readonly kind: "playing" }
  | { readonly kind: "sampled" }
  | { readonly kind: "stopped" }
  | { readonly kind: "failed"; readonly message: string };

export type CountInEvent =
  | { readonly type: "timer" }
  | { readonly type: "played" }
  | { readonly type: "stop" }
  | { readonly type: "failed"; readonly message: string };

/** Each count lasts a second; the hold before the sound 300 ms. */
export const COUNT_MS = 1000;
export const HOLD_MS = 300;

export const FIRST_PHASE: CountInPhase = { kind: "counting", n: 3 };

export function isFinished(phase: CountInPhase): boolean {
  return phase.kind === "sampled" || phase.kind === "stopped" || phase.kind === "failed";
}

export function nextPhase(phase: CountInPhase, event: CountInEvent): CountInPhase {
  if (isFinished(phase)) return phase;
  if (event.type === "stop") return { kind: "stopped" };
  if (event.type === "failed") return { kind: "failed", message: event.message };
  if (event.type === "timer" && phase.kind === "counting") return phase.n === 1 ? { kind: "holding" } : { kind: "counting", n: (phase.n - 1) as 2 | 1 };
  if (event.type === "timer" && phase.kind === "holding") return { kind: "playing" };
  if (event.type === "played" && phase.kind === "playing") return { kind: "sampled" };
  return phase;
}

/** How long a phase lasts before the timer moves it on; null when something else ends it. */
export function phaseDelayMs(phase: CountInPhase): number | null {
  if (phase.kind === "counting") return COUNT_MS;
  if (phase.kind === "holding") return HOLD_MS;
  return null;
}

/** What the user reads in `phase` while sampling into `slot`. */
export function phaseText(phase: CountInPhase, slot: number): string {
  switch (phase.kind) {
    case "counting":
      return `Get ready to hold record + ${slot} on the PO-33. ${phase.n}…`;
    case "holding":
      return `Hold record + ${slot} now.`;
    case "playing":
      return `Keep holding record + ${slot} while it plays.`;
    case "sampled":
      return `Release record + ${slot}. Slot ${slot} is sampled.`;
    case "stopped":
      return `Stopped. Release record + ${slot}, then sample it again.`;
    case "failed":
      return phase.message;
  }
}

/** What to do on the unit after sampling a sound sped up by `semitones` for Long Sample. */
export function longSampleAdvice(semitones: number): string {
  if (semitones === 12) return "After sampling, pitch the sound down one octave with TONE (knob A): turn it down 12 semitones.";
  return `After sampling, pitch the sound down ${semitones} ${semitones === 1 ? "semitone" : "semitones"} with TONE (knob A).`;
}
