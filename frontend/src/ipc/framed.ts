import { CommandError } from "./errors";

export interface Framed<H> {
  header: H;
  body: Uint8Array;
}

/**
 * Splits a framed answer: a 4-byte little-endian length, that many bytes of JSON header, then
 * the raw body. Throws a CommandError naming `command` when the frame is cut short or its
 * header is not JSON.
 */
export function decodeFramed<H>(command: string, bytes: Uint8Array): Framed<H> {
  const fail = (why: string) => new CommandError(command, { kind: "unknown", message: `${command}: ${why}`, value: bytes.byteLength });
  if (bytes.byteLength < 4) throw fail("framed answer shorter than its length field");
  const length = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
  if (4 + length > bytes.byteLength) throw fail("framed answer shorter than its header");
  let header: H;
  try {
    header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length))) as H;
  } catch {
    throw fail("framed answer header is not JSON");
  }
  return { header, body: bytes.subarray(4 + length) };
}
