import { Zip, ZipPassThrough } from "fflate";

// The kit archive written as it is made: each file goes into the ZIP stored as it is (sample
// data hardly compresses, and storing keeps the export quick), and the archive's bytes are
// handed on piece by piece, so a kit never has to sit in memory twice.

export interface ArchiveFile {
  readonly name: string;
  /** Makes the file's bytes when it is its turn: only one file's bytes are held at a time. */
  bytes(): Uint8Array;
}

/** The ZIP archive of `files`, in pieces. */
export async function* zipPieces(files: Iterable<ArchiveFile>): AsyncGenerator<Uint8Array> {
  let ready: Uint8Array[] = [];
  let failure: Error | null = null;
  const zip = new Zip((error, chunk) => {
    if (error) failure = error;
    else ready.push(chunk);
  });
  const take = () => {
    if (failure) throw failure;
    const pieces = ready;
    ready = [];
    return pieces;
  };
  for (const file of files) {
    const entry = new ZipPassThrough(file.name);
    zip.add(entry);
    entry.push(file.bytes(), true);
    yield* take();
    // Lets the page paint between files.
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  zip.end();
  yield* take();
}
