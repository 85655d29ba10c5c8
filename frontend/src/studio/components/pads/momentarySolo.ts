// Sounds soloed only while their pad is held down on the faceplate. A hold is a gesture, not an
// edit: it lives here rather than in the Studio's state, so it is never saved, never makes an
// undo step and ends with the gesture. The player reads it alongside the saved solos.

type Listener = () => void;

export class MomentarySolo {
  private held: readonly number[] = [];
  private readonly listeners = new Set<Listener>();

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** The sounds (0..15) held soloed now; the same array until the holds change. */
  readonly getSnapshot = (): readonly number[] => this.held;

  hold(sound: number): void {
    if (!this.held.includes(sound)) this.change([...this.held, sound]);
  }

  release(sound: number): void {
    if (this.held.includes(sound)) this.change(this.held.filter((s) => s !== sound));
  }

  private change(held: readonly number[]): void {
    this.held = held;
    for (const listener of this.listeners) listener();
  }
}

export const momentarySolo = new MomentarySolo();
