import type { LibraryItemType } from "../items";

// What the list needs of an item, without its data: a kit's data is most of its size, and a
// large library is listed from these alone.

export const ITEM_TYPES: readonly LibraryItemType[] = ["kit", "voice", "pattern", "snapshot"];

/** How each type is named on the page. */
export const TYPE_LABELS: Readonly<Record<LibraryItemType, string>> = { kit: "Kit", voice: "Sound", pattern: "Pattern", snapshot: "Backup" };

export interface ItemSummary {
  readonly id: string;
  readonly name: string;
  readonly type: LibraryItemType;
  readonly tags: readonly string[];
  readonly favorite: boolean;
  readonly createdAt: number;
  readonly modifiedAt: number;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;
const time = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/**
 * The summary of a stored record, or null when the record is not a live item of the list: no
 * id, an unknown type, or marked deleted by an older version of the app. Fields that older
 * records lack or hold wrongly take the values a new item would have.
 */
export function summaryOf(record: unknown): ItemSummary | null {
  if (!isRecord(record) || typeof record.id !== "string" || record.id === "") return null;
  if (!ITEM_TYPES.includes(record.type as LibraryItemType)) return null;
  if (record.deletedAt !== undefined && record.deletedAt !== null) return null;
  const name = typeof record.name === "string" ? record.name.trim() : "";
  const tags = Array.isArray(record.tags) ? record.tags.filter((tag): tag is string => typeof tag === "string" && tag.trim() !== "") : [];
  const modifiedAt = time(record.modifiedAt);
  return {
    id: record.id,
    name: name || "Untitled",
    type: record.type as LibraryItemType,
    tags,
    favorite: record.favorite === true,
    createdAt: time(record.createdAt) || modifiedAt,
    modifiedAt,
  };
}

/** A summary with its search keys worked out once, so a keystroke only compares strings. */
export interface ListedItem {
  readonly summary: ItemSummary;
  readonly nameKey: string;
  readonly tagKeys: readonly string[];
}

export function listed(summary: ItemSummary): ListedItem {
  return { summary, nameKey: summary.name.toLowerCase(), tagKeys: summary.tags.map((tag) => tag.toLowerCase()) };
}
