// How a check backup compares with the body a restore sent. A difference is placed in the send
// by its first differing byte: as a fraction of the body, as one of the unit's 16 keys (its
// progress lights run over them while it receives) and as time into the restore.

export type CheckResult =
  | { kind: "checked" }
  | { kind: "differs"; offset: number; key: number; seconds: number }
  | { kind: "unreadable" }
  | { kind: "short"; seconds: number };

const KEYS = 16;
/** A check take this much of the restore's length long ran through the whole send. */
const WHOLE_SEND = 0.9;

/** The first offset where `checked` departs from `sent`; -1 when they are equal. */
export function firstDifference(sent: Uint8Array, checked: Uint8Array): number {
  const common = Math.min(sent.length, checked.length);
  for (let i = 0; i < common; i++) if (sent[i] !== checked[i]) return i;
  return sent.length === checked.length ? -1 : common;
}

/** Compares the check's body with the sent one, for a restore `restoreSeconds` long. */
export function compareRestore(sent: Uint8Array, checked: Uint8Array, restoreSeconds: number): CheckResult {
  const offset = firstDifference(sent, checked);
  if (offset < 0) return { kind: "checked" };
  const position = sent.length === 0 ? 0 : Math.min(1, offset / sent.length);
  return { kind: "differs", offset, key: Math.min(KEYS - 1, Math.floor(position * KEYS)), seconds: position * restoreSeconds };
}

/** A check take that couldn't be decoded: "unreadable" when it lasted the whole send, else "short". */
export function failedCheck(takeSeconds: number, restoreSeconds: number): CheckResult {
  return takeSeconds >= WHOLE_SEND * restoreSeconds ? { kind: "unreadable" } : { kind: "short", seconds: takeSeconds };
}
