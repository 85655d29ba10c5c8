import type { LibraryItem } from "../items";

// The next state of an item after each change the list offers. Every change stamps
// `modifiedAt`; a change that changes nothing gives back the same item, so nothing is written.

/** A typed name, trimmed; an empty one keeps the old name. */
export function renamed<T extends LibraryItem>(item: T, typed: string, now: number): T {
  const name = typed.trim();
  if (name === "" || name === item.name) return item;
  return { ...item, name, modifiedAt: now };
}

/**
 * Tags as the user typed them: inner spaces collapsed, trimmed, empty ones dropped, and a tag
 * repeated in another case kept once, as first written.
 */
export function cleanTags(typed: readonly string[]): string[] {
  const tags = new Map<string, string>();
  for (const part of typed) {
    const tag = part.trim().replace(/\s+/g, " ");
    if (tag !== "" && !tags.has(tag.toLowerCase())) tags.set(tag.toLowerCase(), tag);
  }
  return [...tags.values()];
}

export function retagged<T extends LibraryItem>(item: T, tags: readonly string[], now: number): T {
  const same = tags.length === item.tags.length && tags.every((tag, i) => tag === item.tags[i]);
  return same ? item : { ...item, tags: [...tags], modifiedAt: now };
}

export function withFavourite<T extends LibraryItem>(item: T, favorite: boolean, now: number): T {
  return item.favorite === favorite ? item : { ...item, favorite, modifiedAt: now };
}

/** A copy under a new id, named "{name} copy", made now; it was never deleted or restored. */
export function duplicateOf(item: LibraryItem, id: string, now: number): LibraryItem {
  const { restoredBy: _restoredBy, deletedAt: _deletedAt, ...rest } = item as LibraryItem & { deletedAt?: unknown };
  return { ...rest, id, name: `${item.name} copy`, tags: [...item.tags], createdAt: now, modifiedAt: now };
}
