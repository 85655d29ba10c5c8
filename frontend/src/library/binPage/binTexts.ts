import type { BinDeleteReport } from "../client";
import { sizeText } from "./sizeText";

// The bin page's own words that depend on counts.

const items = (count: number) => (count === 1 ? "1 item" : `${count} items`);

/** "{count} items, {size} in total." */
export function summaryText(count: number, bytes: number): string {
  return `${items(count)}, ${sizeText(bytes)} in total.`;
}

/** The Empty Bin confirmation: what goes, and what stays pinned. */
export function emptyBinQuestion(deleting: number, pinned: number): string[] {
  const lines = [`Delete ${items(deleting)} for good? This can’t be undone.`];
  if (pinned > 0) lines.push(`${pinned === 1 ? "1 pinned item stays" : `${pinned} pinned items stay`} in the bin.`);
  return lines;
}

/** What Empty Bin came to: "Deleted {n} items for good." and, for held items, why they stay. */
export function emptyBinResult(report: BinDeleteReport): string[] {
  const lines = [`Deleted ${items(report.deleted.length)} for good.`];
  const held = report.held.length;
  if (held > 0) lines.push(held === 1 ? "1 item stays: an unfinished restore still needs it." : `${held} items stay: an unfinished restore still needs them.`);
  return lines;
}
