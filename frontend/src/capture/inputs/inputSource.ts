// Where the input list comes from: the native service's device list while native capture works,
// else the web view's own enumerateDevices; and how the system tells of a change of devices.

import { listAudioInputs, onAudioInDevicesChanged } from "../../shell/platform/audioIn";
import { nativeCaptureUsable, noteNativeUnavailable, onInputAccess } from "../recorders/captureRecorder";
import type { RawInput } from "./inputList";

export interface InputSource {
  list(): Promise<RawInput[]>;
  /**
   * Calls `changed` whenever devices come or go, or an input was opened (which gives the web
   * view's inputs their names); returns the function that stops listening.
   */
  watch(changed: () => void): () => void;
  /** Whether the web view reports the microphone permission as denied. */
  permissionDenied(): Promise<boolean>;
}

async function listWeb(): Promise<RawInput[]> {
  if (!navigator.mediaDevices?.enumerateDevices) return [];
  const devices = await navigator.mediaDevices.enumerateDevices();
  return devices.filter((device) => device.kind === "audioinput").map((device) => ({ id: device.deviceId, label: device.label }));
}

export const systemInputs: InputSource = {
  async list() {
    if (nativeCaptureUsable()) {
      try {
        return (await listAudioInputs()).map((input) => ({ id: input.id, label: input.label }));
      } catch (error) {
        if (!noteNativeUnavailable(error)) throw error;
      }
    }
    return listWeb();
  },
  watch(changed) {
    let stopNative: (() => void) | null = null;
    let stopped = false;
    if (nativeCaptureUsable()) {
      onAudioInDevicesChanged(changed).then(
        (stop) => (stopped ? stop() : (stopNative = stop)),
        () => undefined,
      );
    }
    navigator.mediaDevices?.addEventListener?.("devicechange", changed);
    const stopAccess = onInputAccess(changed);
    return () => {
      stopped = true;
      stopAccess();
      stopNative?.();
      navigator.mediaDevices?.removeEventListener?.("devicechange", changed);
    };
  },
  async permissionDenied() {
    try {
      const status = await navigator.permissions?.query({ name: "microphone" as PermissionName });
      return status?.state === "denied";
    } catch {
      return false;
    }
  },
};
