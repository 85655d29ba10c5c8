import { Stack } from "@mantine/core";
import { useCallback, useState } from "react";
import { BinHeader } from "./binPage/BinHeader";
import { BinRowView } from "./binPage/BinRowView";
import type { BinRow } from "./binPage/binRows";
import { BinOpenFailed, BinReadFailed, EmptyBin } from "./binPage/BinStates";
import { emptyBinQuestion } from "./binPage/binTexts";
import { ConfirmDialog, type Confirmation } from "./binPage/ConfirmDialog";
import { useBinPage } from "./binPage/useBinPage";
import { VirtualRows } from "./binPage/VirtualRows";

const ROW_HEIGHT = 76;

export default function RecycleBinPage() {
  const { model, snapshot } = useBinPage();
  const { view, pending } = snapshot;
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);

  const onRestore = useCallback((row: BinRow) => void model.restore(row), [model]);
  const onPin = useCallback((row: BinRow, pinned: boolean) => void model.setPinned(row, pinned), [model]);
  const onDelete = useCallback(
    (row: BinRow) =>
      setConfirmation({
        title: "Delete Permanently?",
        lines: [`Delete ${row.name} for good? This can’t be undone.`],
        confirmLabel: "Delete Permanently",
        run: () => model.deleteForGood(row),
      }),
    [model],
  );
  const onEmpty = () => {
    const plan = model.emptyPlan();
    setConfirmation({ title: "Empty the Recycle Bin?", lines: emptyBinQuestion(plan.ids.length, plan.pinned), confirmLabel: "Empty Bin", run: () => model.emptyBin(plan) });
  };

  const rows = view.status === "ready" ? view.rows : [];
  return (
    // The page fills the window below the app's header; its list scrolls inside it, under a header that stays.
    <Stack gap="lg" maw={1100} h="calc(100dvh - var(--app-shell-header-offset, 0rem) - 2 * var(--mantine-spacing-md))" data-testid="page-recycle-bin">
      <BinHeader view={view} canEmpty={rows.some((row) => !row.pinned)} onEmpty={onEmpty} />
      {view.status === "open-failed" && <BinOpenFailed error={view.error} />}
      {view.status === "read-failed" && <BinReadFailed onRetry={() => void model.reload()} />}
      {view.status === "ready" && rows.length === 0 && <EmptyBin />}
      {rows.length > 0 && (
        <VirtualRows
          count={rows.length}
          rowHeight={ROW_HEIGHT}
          rowKey={(index) => rows[index].entry.id}
          testId="bin-list"
          renderRow={(index) => (
            <BinRowView row={rows[index]} index={index} busy={pending.has(rows[index].entry.id)} onRestore={onRestore} onPin={onPin} onDelete={onDelete} />
          )}
        />
      )}
      <ConfirmDialog confirmation={confirmation} onClose={() => setConfirmation(null)} />
    </Stack>
  );
}
