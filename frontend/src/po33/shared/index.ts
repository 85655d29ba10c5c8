// The PO-33 client pieces both PO-33 pages use: the back end's commands, their errors and
// texts, the stereo take WAV and export names.

export type { Po33DecodeResult, Po33Inspection, Po33Joined, Po33Progress, Po33Slot, Po33Stage } from "./types";
export { Po33Error, toPo33Error } from "./po33Error";
export { decodeBackupWav, decodeTake, discardTakes, exportSound, inspectBody, objectBytes, type DecodeOptions } from "./client";
export { po33ErrorText, CANT_READ_FILE, COULDNT_DECODE, type ErrorContext, type ErrorText } from "./errorTexts";
export { writeStereoWav24, wavDuration, wavLayout, toPcm24, type WavLayout } from "./stereoWav";
export { cleanExportName, EMPTY_NAME } from "./exportName";
export { classifyChannels, channelErrorCode, type ChannelClass } from "./channels";
export { PO33, START_KEYS, STEREO_INPUT } from "./device";
export { binaryAnswer } from "./binary";
