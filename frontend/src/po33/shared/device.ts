// How the PO-33 is named and started in the pages' texts.

/** The device's display name, with a non-breaking hyphen so it never wraps. */
export const PO33 = "PO\u201133";

/** The keys that start a backup on the unit. */
export const START_KEYS = "press write + sound";

/** The input picker of a backup or a restore check, which needs a stereo line in. */
export const STEREO_INPUT = { label: "Stereo Input", placeholder: "Select a line in or audio interface" } as const;
