import { memo } from "react";
import { kindById, type KindFamily } from "../client";
import { UNFINISHED_RESTORE } from "../bin";
import type { BinRow } from "./binRows";
import { sizeText } from "./sizeText";
import { PinIcon } from "./icons";
import classes from "./bin.module.css";

// One entry of the bin: what it is, where it came from and goes back to, when it expires, and
// what can be done with it. Drawn from plain elements styled with the theme's colours, because
// rows come and go on every frame while the list scrolls.

const FAMILY_COLOURS: Record<KindFamily, string> = { kit: "blue", sound: "grape", pattern: "teal", backup: "orange", sample: "pink" };

function expiryTone(row: BinRow): string {
  if (row.pinned) return "pinned";
  if (row.held) return "held";
  return row.expiry === "Expires today" || row.expiry === "Expires tomorrow" ? "soon" : "later";
}

interface Props {
  row: BinRow;
  index: number;
  busy: boolean;
  onRestore: (row: BinRow) => void;
  onPin: (row: BinRow, pinned: boolean) => void;
  onDelete: (row: BinRow) => void;
}

export const BinRowView = memo(function BinRowView({ row, index, busy, onRestore, onPin, onDelete }: Props) {
  const colour = FAMILY_COLOURS[kindById(row.entry.kind)?.family ?? "kit"];
  const id = (part: string) => `bin-${part}-${index}`;
  const pinLabel = row.pinned ? "Unpin" : "Pin";
  return (
    <div className={classes.row} data-pinned={row.pinned || undefined} data-testid={id("row")} data-entry-id={row.entry.id}>
      <span className={classes.badge} style={{ background: `var(--mantine-color-${colour}-light)`, color: `var(--mantine-color-${colour}-light-color)` }} data-testid={id("type")}>
        {row.typeLabel}
      </span>
      <div className={classes.what}>
        <div className={classes.name} title={row.name} data-testid={id("name")}>
          {row.name}
        </div>
        <div className={classes.places}>
          <span data-testid={id("from")}>{row.from}</span>
          {" · "}
          <span data-testid={id("restores")}>{row.restoresTo}</span>
          {" · "}
          {sizeText(row.bytes)}
        </div>
      </div>
      <div className={classes.expiry} data-tone={expiryTone(row)}>
        {row.pinned && <PinIcon filled />}
        <span data-testid={id("expiry")}>{row.expiry}</span>
      </div>
      <div className={classes.actions}>
        {row.unfinishedRestore ? (
          <div className={classes.note} data-testid={id("unfinished")}>
            {UNFINISHED_RESTORE}
          </div>
        ) : (
          <button type="button" className={classes.restore} disabled={busy || row.held} onClick={() => onRestore(row)} data-testid={id("restore")}>
            {busy ? "Restoring…" : "Restore"}
          </button>
        )}
        <button type="button" className={classes.pin} title={pinLabel} aria-label={pinLabel} aria-pressed={row.pinned} disabled={busy} onClick={() => onPin(row, !row.pinned)} data-testid={id("pin")}>
          <PinIcon filled={row.pinned} />
        </button>
        <button type="button" className={classes.delete} disabled={busy} onClick={() => onDelete(row)} data-testid={id("delete")}>
          Delete Permanently
        </button>
      </div>
    </div>
  );
});
