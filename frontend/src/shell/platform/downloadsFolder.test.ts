import { afterEach, describe, expect, it } from "vitest";
import { setTransport, transport } from "../../ipc/transport";
import { createDownload } from "./downloadsFolder";

const original = transport();
afterEach(() => setTransport(original));

const answer = (status: number, contentType: string, body: string) => ({ status, contentType, body: new TextEncoder().encode(body).buffer });

describe("a new file in Downloads", () => {
  it.each([
    ["written", answer(200, "application/json", '"/home/u/Downloads/a.wav"'), { created: true, path: "/home/u/Downloads/a.wav" }],
    ["the name is taken", answer(400, "application/json", '{"code":"exists","message":"Downloads already has a file named \'a.wav\'"}'), { created: false }],
  ])("answers when %s", async (_, reply, expected) => {
    let sent: Record<string, string> = {};
    setTransport(async (_name, _body, headers) => {
      sent = headers;
      return reply;
    });
    expect(await createDownload("a.wav", new Uint8Array(1))).toEqual(expected);
    // A new file is asked for without "replace" or "append".
    expect(Object.keys(sent).sort()).toEqual(["Content-Type", "name"]);
  });

  it.each([
    ["a plain failure", answer(400, "text/plain", "Failed to save 'a.wav' in Downloads: No space left on device"), "No space left"],
    ["another coded failure", answer(400, "application/json", '{"code":"io","message":"disk gone"}'), "disk gone"],
  ])("passes %s on", async (_, reply, message) => {
    setTransport(async () => reply);
    await expect(createDownload("a.wav", new Uint8Array(1))).rejects.toThrow(message);
  });
});
