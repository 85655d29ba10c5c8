// The list shows ten items a page; when it shrinks under the page shown, the last page left is shown.

export const PAGE_SIZE = 10;

export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / PAGE_SIZE));
}

/** `page` (from 1) kept within the pages that `total` items fill. */
export function clampPage(page: number, total: number): number {
  return Math.min(Math.max(1, Math.floor(page) || 1), pageCount(total));
}

/** The items of page `page` (clamped). */
export function pageItems<T>(items: readonly T[], page: number): readonly T[] {
  const start = (clampPage(page, items.length) - 1) * PAGE_SIZE;
  return items.slice(start, start + PAGE_SIZE);
}
