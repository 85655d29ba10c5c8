export { decodeTakes, decodeTransfer, NOTHING_READ, type MonoTake } from "./decodeClient";
export * from "./decodedTypes";
export { recordingSamples, wavSampleRate, type Recording } from "./recordingSamples";
export { receivedOverDefaults } from "./receivedDocument";
