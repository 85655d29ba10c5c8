import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { log } from "../../shell/log";
import { onLibraryItemsChanged } from "../bin";
import { libraryIndex } from "../listing/libraryIndex";
import { filterItems, NO_FILTERS, tagsInUse, type ListFilters } from "../page/filters";
import { clampPage, pageItems } from "../page/paging";
import { readSortChoice, sortItems, writeSortChoice, type SortChoice } from "../page/sorting";

const refreshQuietly = () => libraryIndex.refresh().catch(() => log.warn("Library list: showing what was read before"));

/**
 * The Library page's list: the items of the app's index, sorted (the order remembered across
 * runs), filtered, and cut to the page shown. Sorting runs when the items or the order change;
 * a keystroke in the search only filters the sorted list.
 */
export function useLibraryList() {
  const view = useSyncExternalStore(libraryIndex.subscribe, libraryIndex.getSnapshot);
  const [filters, setFilterState] = useState<ListFilters>(NO_FILTERS);
  const [sort, setSortState] = useState<SortChoice>(readSortChoice);
  const [page, setPage] = useState(1);

  useEffect(() => {
    libraryIndex.open().catch(() => undefined);
    const onVisible = () => document.visibilityState === "visible" && void refreshQuietly();
    document.addEventListener("visibilitychange", onVisible);
    // The Recycle Bin removes and restores items behind the page's back (Undo, start-up repairs).
    const stopListening = onLibraryItemsChanged(() => void refreshQuietly());
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
      stopListening();
    };
  }, []);

  const sorted = useMemo(() => sortItems(view.items, sort), [view.items, sort]);
  const shown = useMemo(() => filterItems(sorted, filters), [sorted, filters]);
  const tags = useMemo(() => tagsInUse(view.items), [view.items]);
  const current = clampPage(page, shown.length);
  const rows = useMemo(() => pageItems(shown, current), [shown, current]);
  // A list that shrank under the page shown stays on its last page when it grows again.
  useEffect(() => {
    if (page !== current) setPage(current);
  }, [page, current]);

  const setFilters = useCallback((change: Partial<ListFilters>) => {
    setFilterState((before) => ({ ...before, ...change }));
    setPage(1);
  }, []);
  const clearFilters = useCallback(() => {
    setFilterState(NO_FILTERS);
    setPage(1);
  }, []);
  const setSort = useCallback((choice: SortChoice) => {
    writeSortChoice(choice);
    setSortState(choice);
  }, []);

  return { view, filters, setFilters, clearFilters, sort, setSort, page: current, setPage, shownCount: shown.length, rows, tags, retry: refreshQuietly };
}
