import { loadReceived, type DecodedTransfer } from "../../studio/actions/received";
import { factoryView } from "../../studio/model/factory";
import { loadSnapshot } from "../../studio/model/snapshot";
import type { StudioDocument } from "../../studio/model/types";

// What a reading holds laid over a Studio of default sounds with no names, patterns or chain:
// whatever did not come through keeps the default sound, never the current Studio's.

export function receivedOverDefaults(received: DecodedTransfer): StudioDocument {
  return loadReceived.perform({ doc: loadSnapshot({})!, view: factoryView() }, received).state.doc;
}
