// A state and the pure function that moves it, as a store components read with
// useSyncExternalStore(store.subscribe, store.getSnapshot). Sessions dispatch the user's actions
// and the answers of their effects here; the rules stay in the next-state function.

export class FlowStore<S, A> {
  private readonly listeners = new Set<() => void>();

  constructor(
    private state: S,
    private readonly next: (state: S, action: A) => S,
  ) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): S => this.state;

  /** Applies `action`; listeners hear of it only when the state changed. */
  dispatch(action: A): S {
    const after = this.next(this.state, action);
    if (after !== this.state) {
      this.state = after;
      for (const listener of [...this.listeners]) listener();
    }
    return after;
  }
}
