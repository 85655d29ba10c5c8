import { sendMessage } from "../../shell/actions/friendlyMessages";
import type { RenderRequest, SendKind } from "./renderRequest";

// The words of the send dialog that depend on what is sent and how far it got.

/** The device's display name, with a non-breaking hyphen so it never splits across lines. */
export const DEVICE = "PO\u201132";

export { mmss } from "../../shell/format/clock";

/** "Kit", "Sound", "Pattern", "Backup". */
export function kindTitle(kind: SendKind): string {
  return kind.charAt(0).toUpperCase() + kind.slice(1);
}

/** How a failed send names what it sent: “{item name}”, "the kit", or the label in lower case. */
export function failedWhat(request: Pick<RenderRequest, "kind" | "what" | "itemId">): string {
  if (request.itemId !== undefined) return `“${request.what}”`;
  if (request.kind === "kit") return "the kit";
  return request.what.toLowerCase();
}

export function sendFailedMessage(request: Pick<RenderRequest, "kind" | "what" | "itemId">): string {
  return sendMessage(failedWhat(request));
}

/** How many of the 16 progress keys are lit after `elapsed` of `total` seconds. */
export function litKeys(elapsed: number, total: number): number {
  if (total <= 0) return 0;
  return Math.max(0, Math.min(16, Math.floor((16 * elapsed) / total)));
}

const CHECKS: Readonly<Record<SendKind, string>> = {
  kit: `Play a few sounds on the ${DEVICE}. If they're the new ones, it's in. If not, check receive mode and play it again.`,
  sound: `Play the sound on the ${DEVICE}. If it's the new one, it's in. If not, check receive mode and play it again.`,
  pattern: `Play the pattern on the ${DEVICE}. If it's the new one, it's in. If not, check receive mode and play it again.`,
  backup: `Play a few sounds and patterns on the ${DEVICE}. If they're the backup's, it's in. If not, check receive mode and play it again.`,
};

/** What to try on the device once the send played in full. */
export function checkText(kind: SendKind): string {
  return CHECKS[kind];
}
