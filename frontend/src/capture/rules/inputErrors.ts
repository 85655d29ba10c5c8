// Input errors as the user reads them: the web view's getUserMedia exceptions and the native
// service's error codes sorted into one table of titles and Linux bodies.

import { audioInErrorCode } from "../../shell/platform/audioIn";

export type InputErrorKind = "denied" | "no-input" | "busy" | "format" | "policy" | "cancelled" | "other";

export interface InputErrorText {
  readonly title: string;
  readonly body: string;
}

const DOM_KINDS: Record<string, InputErrorKind> = {
  NotAllowedError: "denied",
  PermissionDeniedError: "denied",
  NotFoundError: "no-input",
  DevicesNotFoundError: "no-input",
  NotReadableError: "busy",
  TrackStartError: "busy",
  OverconstrainedError: "format",
  ConstraintNotSatisfiedError: "format",
  NotSupportedError: "format",
  SecurityError: "policy",
  AbortError: "cancelled",
};

const NATIVE_KINDS: Record<string, InputErrorKind> = {
  denied: "denied",
  "no-input": "no-input",
  busy: "busy",
  format: "format",
  failed: "other",
};

/** The kind of input error `error` is, or null when it isn't one (a refusal, a bug, a lost IPC). */
export function inputErrorKind(error: unknown): InputErrorKind | null {
  const code = audioInErrorCode(error);
  if (code) return NATIVE_KINDS[code];
  const name = (error as { name?: unknown } | null)?.name;
  if (typeof name === "string" && name in DOM_KINDS && error instanceof Error) return DOM_KINDS[name];
  return null;
}

const TEXTS: Record<Exclude<InputErrorKind, "other">, InputErrorText> = {
  denied: {
    title: "Microphone Access Blocked",
    body:
      "Check that your audio service (PipeWire, PulseAudio or ALSA) allows Voltane to use the microphone." +
      " Verify your distro’s audio permission system (e.g. pactl list sources) and confirm the input is not muted.",
  },
  "no-input": {
    title: "No Audio Input Found",
    body: "No microphone or audio interface is detected. Plug in a microphone or audio interface, then try again. If the device is connected but not detected, check pactl list sources or your distro’s sound settings.",
  },
  busy: {
    title: "Microphone In Use",
    body:
      "The microphone is in use by another application. Close any other apps that may be recording (Zoom, Teams, Discord, your DAW, etc.) then try again." +
      " If the issue persists, check pactl list source-outputs to find the process holding the device and relaunch Voltane.",
  },
  format: {
    title: "Audio Input Not Compatible",
    body: "The selected audio input does not support the requested format. Pick a different input device from the list and try again. If you recently changed your audio interface settings, reset them to defaults.",
  },
  policy: {
    title: "Microphone Request Blocked",
    body: "The microphone request was blocked by a security policy. Quit Voltane and relaunch it. If the problem persists, reinstall the app so the OS re-evaluates its permission state.",
  },
  cancelled: {
    title: "Microphone Request Cancelled",
    body: "The microphone request was cancelled before it could complete. Try again.",
  },
};

/** The title and body for input error `error` of kind `kind`. */
export function inputErrorText(kind: InputErrorKind, error: unknown): InputErrorText {
  if (kind !== "other") return TEXTS[kind];
  const detail = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return {
    title: "Audio Input Error",
    body: "Could not access the microphone. Check your audio service (PipeWire, PulseAudio or ALSA), then relaunch the app." + (detail ? ` Details: ${detail}` : ""),
  };
}

export const DISCONNECTED_TEXT: InputErrorText = {
  title: "Audio Input Disconnected",
  body: "The input you chose is no longer connected, so Input Device now shows the next one. Plug it back in and choose it again, or press Record to use the one shown.",
};
