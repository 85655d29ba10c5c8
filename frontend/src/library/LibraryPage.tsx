import { Button, Progress, Stack, Text } from "@mantine/core";
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { StatusLine } from "../shell/status";
import { ExportMicrotonicDialog } from "../studio/export/ExportMicrotonicDialog";
import { addRecording } from "./actions/addRecording";
import { auditionItem, auditionPlaying, onAuditionChange, stopAudition } from "./actions/audition";
import { exportItemForMicrotonic } from "./actions/exportItemForMicrotonic";
import { exportItemTransferWav } from "./actions/transferActions";
import { sendLibraryItem } from "../transfer/send/libraryHandOver";
import { studioEvents } from "../studio/studioActions";
import { studioReady } from "../studio/studioApp";
import { deleteItem, duplicateItem, editTags, renameItem, setFavourite } from "./actions/itemActions";
import { loadInStudio } from "./actions/loadInStudio";
import { saveCurrent } from "./actions/saveCurrentToLibrary";
import { LibraryHeader } from "./components/LibraryHeader";
import { LibraryNotice } from "./components/LibraryNotice";
import { LibraryPager } from "./components/LibraryPager";
import { LibraryRow, type RowActions } from "./components/LibraryRow";
import { LibraryToolbar } from "./components/LibraryToolbar";
import { RenameDialog } from "./components/RenameDialog";
import { SaveCurrentDialog } from "./components/SaveCurrentDialog";
import { TagsDialog } from "./components/TagsDialog";
import { useLibraryList } from "./components/useLibraryList";
import classes from "./components/library.module.css";
import type { SaveKind } from "../studio/saveToLibrary";
import { isFiltered } from "./page/filters";
import type { ItemSummary } from "./page/itemSummary";

const count = new Intl.NumberFormat("en-GB");

/** The PO-32 items the user keeps: found, sorted and paged, each with its actions. */
export default function LibraryPage() {
  const list = useLibraryList();
  const navigate = useNavigate();
  const [renaming, setRenaming] = useState<ItemSummary | null>(null);
  const [tagging, setTagging] = useState<ItemSummary | null>(null);
  const [saving, setSaving] = useState(false);
  const [exporting, setExporting] = useState<ItemSummary | null>(null);
  const auditioningId = useSyncExternalStore(onAuditionChange, auditionPlaying);
  // A sound is sent into the Studio's selected sound, which cannot change while this page shows.
  const [soundNumber, setSoundNumber] = useState(1);
  useEffect(() => {
    let live = true;
    void studioReady(studioEvents).then((app) => live && setSoundNumber(app.store.getState().view.selected + 1));
    return () => {
      live = false;
    };
  }, []);

  const actions = useMemo<RowActions>(
    () => ({
      load: (item) => void loadInStudio(item.id).then((loaded) => loaded && navigate("/studio")),
      favourite: (item, favorite) => void setFavourite(item.id, favorite),
      rename: setRenaming,
      editTags: setTagging,
      duplicate: (item) => void duplicateItem(item.id),
      remove: (item) => void deleteItem(item.id),
      audition: (item) => void auditionItem(item.id),
      stopAudition,
      exportMicrotonic: setExporting,
      send: (item) => void sendLibraryItem(item.id, item.name).then(() => navigate("/transfer")),
      exportTransferWav: (item) => void exportItemTransferWav(item.id, item.name, soundNumber),
    }),
    [navigate, soundNumber],
  );

  const openSave = useCallback(() => setSaving(true), []);
  const closeSave = useCallback(() => setSaving(false), []);
  const closeRename = useCallback(() => setRenaming(null), []);
  const closeTags = useCallback(() => setTagging(null), []);
  const rename = useCallback((item: ItemSummary, name: string) => {
    setRenaming(null);
    void renameItem(item.id, name);
  }, []);
  const retag = useCallback((item: ItemSummary, tags: string[]) => {
    setTagging(null);
    void editTags(item.id, tags);
  }, []);
  const save = useCallback((kind: SaveKind, name: string) => {
    setSaving(false);
    void saveCurrent(kind, name);
  }, []);

  const { view, rows } = list;
  // Empty only once the store itself has been looked at: a new profile's listing is empty before.
  const empty = view.state === "ready" && view.checked && view.items.length === 0 && !view.reading;

  return (
    <Stack gap="md" p="md" maw={1100} data-testid="page-library">
      <LibraryHeader total={view.state === "loading" ? null : view.items.length} onSaveCurrent={openSave} onAddFile={addRecording} />
      {view.reading && (
        <Stack gap={4} data-testid="library-reading">
          <Text size="sm" c="dimmed">
            Reading your Library: {count.format(view.reading.done)} of {count.format(view.reading.total)} items…
          </Text>
          <Progress value={(100 * view.reading.done) / Math.max(1, view.reading.total)} size="sm" animated />
        </Stack>
      )}
      {view.state === "failed" ? (
        <LibraryNotice
          testId="library-failed"
          title="I Couldn't Read Your Library"
          message="Nothing in it has been changed. Try again, and if it keeps happening, restart the app."
        >
          <Button variant="light" onClick={() => void list.retry()}>Try Again</Button>
        </LibraryNotice>
      ) : empty ? (
        <LibraryNotice
          testId="library-empty"
          title="Your Library Is Empty"
          message="Keep what you make in the Studio here: a kit, one sound, a pattern or a whole backup. A PO-32 transfer or backup recording can come in as a WAV too."
        >
          <Button onClick={openSave}>Save Current</Button>
        </LibraryNotice>
      ) : (
        <>
          <LibraryToolbar filters={list.filters} onFilters={list.setFilters} sort={list.sort} onSort={list.setSort} tags={list.tags} />
          {rows.length > 0 ? (
            <div className={classes.list} data-testid="library-list">
              {/* Rows are kept by place, so a new page or a keystroke updates ten rows in place. */}
              {rows.map((row, place) => (
                <LibraryRow key={place} summary={row.summary} place={place} actions={actions} auditioning={auditioningId === row.summary.id} soundNumber={soundNumber} />
              ))}
            </div>
          ) : (
            view.state === "ready" &&
            isFiltered(list.filters) && (
              <LibraryNotice
                testId="library-no-matches"
                title="Nothing Matches"
                message={list.filters.search.trim() ? `No item's name or tags hold “${list.filters.search.trim()}” with these filters.` : "No item passes these filters."}
              >
                <Button variant="light" onClick={list.clearFilters} data-testid="library-clear-filters">Clear Filters</Button>
              </LibraryNotice>
            )
          )}
          <LibraryPager page={list.page} total={list.shownCount} onPage={list.setPage} />
        </>
      )}
      <StatusLine />
      <RenameDialog item={renaming} onClose={closeRename} onRename={rename} />
      <TagsDialog item={tagging} known={list.tags} onClose={closeTags} onSave={retag} />
      <SaveCurrentDialog opened={saving} onClose={closeSave} onSave={save} />
      {exporting && (
        <ExportMicrotonicDialog opened onClose={() => setExporting(null)} kitName={exporting.name} onExport={(withB) => void exportItemForMicrotonic(exporting.id, withB)} />
      )}
    </Stack>
  );
}
