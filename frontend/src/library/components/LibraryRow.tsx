import { memo } from "react";
import { TYPE_LABELS, type ItemSummary } from "../page/itemSummary";
import classes from "./library.module.css";
import { RowMenu } from "./RowMenu";

export interface RowActions {
  load(summary: ItemSummary): void;
  favourite(summary: ItemSummary, favorite: boolean): void;
  rename(summary: ItemSummary): void;
  editTags(summary: ItemSummary): void;
  duplicate(summary: ItemSummary): void;
  remove(summary: ItemSummary): void;
  audition(summary: ItemSummary): void;
  stopAudition(): void;
  exportMicrotonic(summary: ItemSummary): void;
  send(summary: ItemSummary): void;
  exportTransferWav(summary: ItemSummary): void;
}

/** What the audition button says for each kind; a pattern has no sound of its own to play. */
const AUDITION_LABELS: Partial<Record<ItemSummary["type"], string>> = {
  voice: "Audition",
  kit: "Audition kit (all 16 sounds)",
  snapshot: "Audition kit (all 16 sounds)",
};

const changedAt = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" });

interface Props {
  summary: ItemSummary;
  /** The row's place on the page, 0 to 9, for its test ids. */
  place: number;
  actions: RowActions;
  /** Whether this item's audition is playing now. */
  auditioning: boolean;
  /** The Studio's selected sound, which a sound item is sent into. */
  soundNumber: number;
}

/**
 * One item of the list: favourite, name, type, tags, when it last changed, and its actions.
 * Drawn from plain elements where it can be, so a page of rows is quick to draw on every
 * keystroke of a search.
 */
export const LibraryRow = memo(function LibraryRow({ summary, place, actions, auditioning, soundNumber }: Props) {
  const { name, type, tags, favorite, modifiedAt } = summary;
  const auditionLabel = AUDITION_LABELS[type];
  const hasKit = type === "kit" || type === "snapshot";
  // Patterns have no place on the device of their own: they travel from the Studio only.
  const sendable = type !== "pattern";
  return (
    <div className={classes.row} data-testid={`library-row-${place}`} data-item-id={summary.id}>
      <button
        type="button"
        className={classes.star}
        aria-label={favorite ? `Remove “${name}” from favourites` : `Add “${name}” to favourites`}
        title={favorite ? "Remove from favourites" : "Add to favourites"}
        aria-pressed={favorite}
        onClick={() => actions.favourite(summary, !favorite)}
        data-testid={`library-favourite-${place}`}
      >
        {favorite ? "★" : "☆"}
      </button>
      <div className={classes.main}>
        <div className={classes.name} title={name} data-testid={`library-name-${place}`}>
          {name}
        </div>
        <div className={classes.meta}>
          <span className={classes.type} data-type={type} data-testid={`library-type-${place}`}>
            {TYPE_LABELS[type]}
          </span>
          {tags.map((tag) => (
            <span key={tag} className={classes.tag}>
              {tag}
            </span>
          ))}
          <span className={classes.when}>Changed {changedAt.format(modifiedAt)}</span>
        </div>
      </div>
      <div className={classes.actions}>
        {auditionLabel && (
          <button
            type="button"
            className={classes.more}
            data-playing={auditioning || undefined}
            aria-label={auditioning ? "Stop Audition" : `${auditionLabel}: “${name}”`}
            title={auditioning ? "Stop Audition" : auditionLabel}
            onClick={() => (auditioning ? actions.stopAudition() : actions.audition(summary))}
            data-testid={`library-audition-${place}`}
          >
            {auditioning ? "■" : "▶"}
          </button>
        )}
        <button type="button" className={classes.load} onClick={() => actions.load(summary)} data-testid={`library-load-${place}`}>
          Load in Studio
        </button>
        <RowMenu
          label={`More for “${name}”`}
          testId={`library-menu-${place}`}
          entries={[
            ...(sendable
              ? [
                  { label: type === "voice" ? `Send to Sound ${soundNumber}…` : "Send…", testId: "library-send", onClick: () => actions.send(summary) },
                  { label: "Export Transfer WAV", testId: "library-export-wav", onClick: () => actions.exportTransferWav(summary) },
                ]
              : []),
            { label: "Rename", testId: "library-rename", onClick: () => actions.rename(summary) },
            { label: "Edit Tags", testId: "library-edit-tags", onClick: () => actions.editTags(summary) },
            { label: "Duplicate", testId: "library-duplicate", onClick: () => actions.duplicate(summary) },
            ...(hasKit ? [{ label: "Export for Microtonic…", testId: "library-export-microtonic", onClick: () => actions.exportMicrotonic(summary) }] : []),
            { label: "Delete", testId: "library-delete", danger: true, onClick: () => actions.remove(summary) },
          ]}
        />
      </div>
    </div>
  );
});
