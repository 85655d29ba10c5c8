import type { PendingFiles } from "./pendingFiles";

// Takes waiting for another play survive a restart: each as "take-{recordedAt}.wav" and the
// list "takes.json" written twice, the second time as "takes.copy.json". When the main list
// already exists the copy is written first, so one good list is on disk at every moment; reading
// falls back to the copy.

export interface PendingEntry {
  readonly file: string;
  readonly seconds: number;
  readonly recordedAt: number;
  readonly setAside?: boolean;
}

export interface PendingTake {
  readonly entry: PendingEntry;
  readonly wav: Uint8Array;
}

const LIST = "takes.json";
const COPY = "takes.copy.json";

export const pendingFileName = (recordedAt: number) => `take-${recordedAt}.wav`;

function parseList(bytes: Uint8Array | null): PendingEntry[] | null {
  if (!bytes) return null;
  try {
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    if (!Array.isArray(value)) return null;
    const entries = value.filter(
      (e): e is PendingEntry => typeof e === "object" && e !== null && typeof e.file === "string" && /^take-\d+\.wav$/.test(e.file) && typeof e.seconds === "number" && typeof e.recordedAt === "number",
    );
    return entries.length === value.length ? entries : null;
  } catch {
    return null;
  }
}

export class PendingTakes {
  constructor(private readonly files: PendingFiles) {}

  /** The waiting takes whose files are still there, oldest first. */
  async read(): Promise<PendingTake[]> {
    const list = parseList(await this.files.read(LIST).catch(() => null)) ?? parseList(await this.files.read(COPY).catch(() => null)) ?? [];
    const takes: PendingTake[] = [];
    for (const entry of list) {
      const wav = await this.files.read(entry.file).catch(() => null);
      if (wav) takes.push({ entry, wav });
    }
    return takes;
  }

  /** Keeps exactly `takes`: new WAVs written, the list twice, files no longer listed removed. */
  async write(takes: readonly PendingTake[], before: readonly PendingEntry[]): Promise<void> {
    const listed = new Set(before.map((e) => e.file));
    for (const take of takes) if (!listed.has(take.entry.file)) await this.files.write(take.entry.file, take.wav);
    const list = new TextEncoder().encode(JSON.stringify(takes.map((t) => t.entry)));
    const mainExists = (await this.files.read(LIST).catch(() => null)) !== null;
    if (mainExists) {
      await this.files.write(COPY, list);
      await this.files.write(LIST, list);
    } else {
      await this.files.write(LIST, list);
      await this.files.write(COPY, list);
    }
    const kept = new Set(takes.map((t) => t.entry.file));
    for (const file of listed) if (!kept.has(file)) await this.files.remove(file).catch(() => undefined);
  }

  async clear(before: readonly PendingEntry[]): Promise<void> {
    await this.write([], before);
  }
}
