import { Zip, ZipPassThrough } from "fflate";

// The kit archive written as it is made: each file goes into the ZIP stored as it is (sample
// data hardly compresses, and storing keeps the export quick), and the archive's bytes are
// handed on in pieces of about a megabyte, so a kit never has to sit in memory whole and the
// writes into the file are few.

export interface ArchiveFile {
  readonly name: string;
  /** Makes the file's bytes when it is its turn: only one file's bytes are held at a time. */
  bytes(): Uint8Array;
}

const PIECE_BYTES = 1_000_000;

function joined(chunks: readonly Uint8Array[]): Uint8Array {
  if (chunks.length === 1) return chunks[0];
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  chunks.reduce((at, chunk) => (out.set(chunk, at), at + chunk.length), 0);
  return out;
}

/** The ZIP archive of `files`, in pieces. */
export async function* zipPieces(files: Iterable<ArchiveFile>): AsyncGenerator<Uint8Array> {
  let ready: Uint8Array[] = [];
  let readyBytes = 0;
  let failure: Error | null = null;
  const zip = new Zip((error, chunk) => {
    if (error) failure = error;
    else {
      ready.push(chunk);
      readyBytes += chunk.length;
    }
  });
  const take = (atLeast: number): Uint8Array[] => {
    if (failure) throw failure;
    if (readyBytes < atLeast || ready.length === 0) return [];
    const piece = joined(ready);
    ready = [];
    readyBytes = 0;
    return [piece];
  };
  for (const file of files) {
    const entry = new ZipPassThrough(file.name);
    zip.add(entry);
    entry.push(file.bytes(), true);
    yield* take(PIECE_BYTES);
    // Lets the page paint between files.
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  zip.end();
  yield* take(0);
}
