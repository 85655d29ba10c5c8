// Which first-run dialog opens next. They open one at a time, in this order, each only while
// its question is unanswered.

export type FirstRunDialog = "devicePicker" | "firstRunAck" | "analytics" | "betaReask" | "tour";

export interface FirstRunState {
  devicePickerDone: boolean;
  ownedWasWritten: boolean;
  /** null while the stored answer is still being read. */
  ackAccepted: boolean | null;
  analyticsDecided: boolean | null;
  betaTester: boolean;
  betaConsentStored: boolean;
  tourDone: boolean;
  automated: boolean;
}

export function nextFirstRunDialog(s: FirstRunState): FirstRunDialog | null {
  if (!s.devicePickerDone && !s.ownedWasWritten) return "devicePicker";
  if (s.ackAccepted === null) return null;
  if (!s.ackAccepted) return "firstRunAck";
  if (s.analyticsDecided === null) return null;
  if (!s.analyticsDecided) return "analytics";
  if (s.betaTester && !s.betaConsentStored) return "betaReask";
  if (!s.tourDone && !s.automated) return "tour";
  return null;
}

export const ACK_VERSION = 1;

/** Whether a stored first-run acknowledgement counts: an object of version 1 or later. */
export function isAckAccepted(value: unknown): boolean {
  return typeof value === "object" && value !== null && typeof (value as { version?: unknown }).version === "number" && (value as { version: number }).version >= ACK_VERSION;
}
