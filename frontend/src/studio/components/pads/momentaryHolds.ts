// What the faceplate holds only while a pad is down: sounds soloed (sound + pad) and lanes muted
// (a bare pad while the pattern plays, as on the device). A hold is a gesture, not an edit: it
// lives here rather than in the Studio's state, so it is never saved, never makes an undo step
// and ends with the gesture. The player reads both alongside the saved mutes and solos.

type Listener = () => void;

export class MomentaryHold {
  private held: readonly number[] = [];
  private readonly listeners = new Set<Listener>();

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** What is held now (sounds 0..15 or lanes 0..3); the same array until the holds change. */
  readonly getSnapshot = (): readonly number[] => this.held;

  hold(item: number): void {
    if (!this.held.includes(item)) this.change([...this.held, item]);
  }

  release(item: number): void {
    if (this.held.includes(item)) this.change(this.held.filter((held) => held !== item));
  }

  private change(held: readonly number[]): void {
    this.held = held;
    for (const listener of this.listeners) listener();
  }
}

/** Sounds (0..15) soloed while their pad is held with sound. */
export const momentarySolo = new MomentaryHold();
/** Lanes (0..3) muted while one of their pads is held. */
export const momentaryLaneMute = new MomentaryHold();
