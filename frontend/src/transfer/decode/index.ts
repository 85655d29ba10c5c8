export { decodeTakes, decodeTransfer, NOTHING_READ } from "./decodeClient";
export { isShellTake, takeFrames, takeSamples, type MonoTake, type PageTake, type ShellTake } from "./monoTake";
export * from "./decodedTypes";
export { recordingSamples, wavSampleRate, type Recording } from "./recordingSamples";
export { receivedOverDefaults } from "./receivedDocument";
