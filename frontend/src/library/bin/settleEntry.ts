import type { LibraryClient } from "../client";

/**
 * Takes an entry out of the bin without writing its record again: for a record that is already
 * back in its store, or that never left it. A fresh restore is begun and finished at once.
 */
export async function settleWithoutWriting(client: LibraryClient, entryId: string, undoToken?: string): Promise<void> {
  const op = await client.beginAppRestore(entryId, undoToken);
  await client.finishAppRestore(entryId, op.id);
}
