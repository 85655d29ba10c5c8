import type { CaptureTake } from "../../capture";
import { log } from "../../shell/log";
import { channelErrorCode, classifyChannels, po33ErrorText, toPo33Error, writeStereoWav24, type Po33DecodeResult } from "../shared";
import { compareRestore, failedCheck, type CheckResult } from "./compareRestore";

// Reading a check take the way a backup take is read (channels first, then the 24-bit WAV the
// decoder takes) and comparing its body with the one the restore sent. A take that can't be
// read counts as a failed check, placed by how long it ran.

export interface CheckedTake {
  result: CheckResult;
  /** Why the take couldn't be read, when its channels say so. */
  note?: string;
}

export type DecodeWav = (wav: Uint8Array) => Promise<Po33DecodeResult>;

export async function checkTake(take: CaptureTake, sent: Uint8Array, restoreSeconds: number, decode: DecodeWav): Promise<CheckedTake> {
  const takeSeconds = Math.min(take.left.length, take.right.length) / take.sampleRate;
  const channels = classifyChannels(take.left, take.right);
  if (channels !== "stereo") return { result: failedCheck(takeSeconds, restoreSeconds), note: po33ErrorText(channelErrorCode(channels), "take").text };
  let decoded: Po33DecodeResult;
  try {
    decoded = await decode(writeStereoWav24(take.left, take.right, take.sampleRate));
  } catch (error) {
    log.warn(`[Check the Restore] the check take didn't decode: ${toPo33Error(error).message}`);
    return { result: failedCheck(takeSeconds, restoreSeconds) };
  }
  return { result: compareRestore(sent, decoded.body, restoreSeconds) };
}
