import { afterEach, describe, expect, it } from "vitest";
import { setTransport, transport } from "../../ipc/transport";
import { fileOfDrop, uriListPaths } from "./droppedFiles";

const original = transport();
afterEach(() => setTransport(original));

describe("a drop on the receive panel", () => {
  it.each([
    ["one file", "file:///home/me/take%201.wav", ["/home/me/take 1.wav"]],
    ["a comment and two lines", "# dropped\r\nfile:///a/b\r\nfile:///c/d.wav\r\n", ["/a/b", "/c/d.wav"]],
    ["links that aren't local files", "https://example.org/x.wav\nsmb://host/share", []],
  ])("reads the paths of %s", (_, text, paths) => expect(uriListPaths(text)).toEqual(paths));

  it("opens a dropped file as it is, without asking the shell", async () => {
    const file = new File(["x"], "take.wav");
    setTransport(async () => Promise.reject(new Error("no shell call expected")));
    await expect(fileOfDrop({ file, folder: false, paths: ["/x/take.wav"] })).resolves.toBe(file);
  });

  it("expands a dropped folder through the shell and opens its first audio file", async () => {
    const calls: string[] = [];
    setTransport(async (name, body) => {
      calls.push(`${name} ${String(body)}`);
      if (name === "get_audio_files_from_paths") return { status: 200, contentType: "application/json", body: new TextEncoder().encode('["/takes/a.wav","/takes/b.wav"]').buffer };
      return { status: 200, contentType: "application/octet-stream", body: new Uint8Array([82, 73, 70, 70]).buffer };
    });
    const file = await fileOfDrop({ file: null, folder: true, paths: ["/takes"] });
    expect(calls).toEqual(['get_audio_files_from_paths {"paths":["/takes"]}', 'read_file_bytes {"path":"/takes/a.wav"}']);
    expect(file?.name).toBe("a.wav");
    expect(new Uint8Array(await file!.arrayBuffer())).toEqual(new Uint8Array([82, 73, 70, 70]));
  });

  it("finds nothing in a folder without audio files", async () => {
    setTransport(async () => ({ status: 200, contentType: "application/json", body: new TextEncoder().encode("[]").buffer }));
    await expect(fileOfDrop({ file: null, folder: true, paths: ["/empty"] })).resolves.toBeNull();
  });
});
