// Writes to one store run strictly in the order they were asked for: each waits for the one
// before it to settle. A failed write fails only for its own caller; the next one still runs.

const ignore = () => undefined;

export class WriteChains {
  private readonly tails = new Map<string, Promise<void>>();

  /** Runs `task` once every earlier task of `chain` has settled; resolves or rejects as it does. */
  run<T>(chain: string, task: () => Promise<T>): Promise<T> {
    const result = this.settled(chain).then(task);
    const tail = result.then(ignore, ignore);
    this.tails.set(chain, tail);
    void tail.then(() => {
      if (this.tails.get(chain) === tail) this.tails.delete(chain);
    });
    return result;
  }

  /** Resolves once every task of `chain` asked for so far has settled. */
  settled(chain: string): Promise<void> {
    return this.tails.get(chain) ?? Promise.resolve();
  }

  /** Resolves once every task of every chain asked for so far has settled. */
  allSettled(): Promise<void> {
    return Promise.all(this.tails.values()).then(ignore);
  }
}
