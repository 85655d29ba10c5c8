import { describe, expect, it, vi } from "vitest";
import type { CaptureTake } from "../../capture";
import { Po33Error, wavLayout, writeStereoWav24, type Po33DecodeResult } from "../shared";
import { BackupsFlow, type BackupsBackEnd } from "./backupsFlow";
import { compressedFormat } from "./compressed";
import { joinedRecording } from "./joinedRecording";
import { recordingFileName, soundFileName, takeName, whenWords } from "./names";
import type { PendingFiles } from "./pendingFiles";
import { PendingTakes } from "./pendingTakes";

const RATE = 48000;
const stereoTake = (frames = 4800, seed = 1): CaptureTake => ({
  left: Float32Array.from({ length: frames }, (_, i) => 0.5 * Math.sin(i * 0.05 * seed)),
  right: Float32Array.from({ length: frames }, (_, i) => 0.5 * Math.cos(i * 0.031 * seed)),
  sampleRate: RATE,
  source: "mic",
  name: "Line In",
  sequence: seed,
  startedBy: "sound",
  endedBy: "silence",
});

const result = (body: number[], merge?: Po33DecodeResult["merge"]): Po33DecodeResult => ({
  report: { sampleRate: RATE, frames: 4800 },
  inspection: { bodyBytes: body.length, patterns: [{ index: 0, bytes: 10 }], sounds: [{ index: 3, bytes: 20 }] },
  body: Uint8Array.from(body),
  ...(merge ? { merge } : {}),
});

class MemoryFiles implements PendingFiles {
  readonly files = new Map<string, Uint8Array>();
  readonly writes: string[] = [];
  failWrites = false;
  async read(name: string) {
    return this.files.get(name) ?? null;
  }
  async write(name: string, bytes: Uint8Array) {
    if (this.failWrites) throw new Error("disk full");
    this.writes.push(name);
    this.files.set(name, bytes);
  }
  async remove(name: string) {
    this.files.delete(name);
  }
}

function setUp(decodeTake: BackupsBackEnd["decodeTake"], decodeBackupWav: BackupsBackEnd["decodeBackupWav"] = vi.fn()) {
  const files = new MemoryFiles();
  const backEnd = { decodeTake: vi.fn(decodeTake), decodeBackupWav: vi.fn(decodeBackupWav), discardTakes: vi.fn(async () => undefined), isPo32Backup: vi.fn(async () => false) };
  const logError = vi.fn();
  let clock = new Date(2026, 2, 3, 10, 15, 0).getTime();
  const flow = new BackupsFlow({ backEnd, pending: new PendingTakes(files), logError, now: () => new Date((clock += 60_000)) });
  return { flow, backEnd, files, logError };
}

describe("a recorded take", () => {
  it.each([
    ["silent", new Float32Array(4800), new Float32Array(4800), /^There's no backup signal/],
    ["same channels", stereoTake().left, stereoTake().left, /^Both channels of this recording are the same/],
    ["one channel silent", stereoTake().left, new Float32Array(4800), /^One channel of this recording is silent/],
  ])("that isn't stereo (%s) is refused with its text before anything is decoded, and can still be saved", async (_, left, right, text) => {
    const { flow, backEnd } = setUp(async () => result([1]));
    await flow.receiveTake({ ...stereoTake(), left, right });
    const view = flow.getSnapshot().view;
    expect(view.kind).toBe("failed");
    if (view.kind !== "failed") return;
    expect(view.text).toMatch(text);
    expect(view.recordingWav && wavLayout(view.recordingWav)?.bitsPerSample).toBe(24);
    expect(backEnd.decodeTake).not.toHaveBeenCalled();
  });

  it("that holds the whole backup is done at once and plays back as recorded", async () => {
    const { flow, backEnd, files } = setUp(async () => result([1, 2, 3]));
    await flow.receiveTake(stereoTake());
    const view = flow.getSnapshot().view;
    expect(view.kind === "done" && view.recordingWav && wavLayout(view.recordingWav)?.frames).toBe(4800);
    expect(view.kind === "done" && [view.name, view.cantRestore, view.note]).toEqual(["PO-33 Backup 3 Mar 2026, 10:16", false, null]);
    expect(backEnd.decodeTake.mock.calls[0][1]).toEqual([]);
    expect(files.writes).toEqual([]);
  });

  it("that is damaged is kept for one more play; the second completes it through a joined recording that decodes to the same body", async () => {
    const { flow, backEnd, files } = setUp(
      async (_wav, ids) => {
        if (ids.length === 0) throw new Po33Error("not-found", "not found", 7);
        return result([9, 9], { takes: [7, 8], joined: [{ take: 7, startFrame: 0, endFrame: 2000 }, { take: 8, startFrame: 2000, endFrame: 4800 }] });
      },
      async () => result([9, 9]),
    );
    await flow.receiveTake(stereoTake(4800, 1));
    let state = flow.getSnapshot();
    expect(state.view.kind === "takes" && [state.view.title, state.view.recordTake]).toEqual(["One More Play Needed", 2]);
    expect(state.takes.map((t) => t.id)).toEqual([7]);
    expect([...files.files.keys()].sort()).toEqual([state.takes[0].entry.file, "takes.copy.json", "takes.json"].sort());

    await flow.receiveTake(stereoTake(4800, 2));
    state = flow.getSnapshot();
    expect(backEnd.decodeTake.mock.calls[1][1]).toEqual([7]);
    expect(state.view.kind).toBe("done");
    if (state.view.kind !== "done") return;
    expect(state.view.cantRestore).toBe(false);
    expect(wavLayout(state.view.recordingWav as Uint8Array)?.frames).toBe(4800);
    // The joined recording is what was checked.
    expect(backEnd.decodeBackupWav.mock.calls[0][0]).toBe(state.view.recordingWav);
    expect(state.takes.map((t) => t.id)).toEqual([7, 8]);
  });

  it("whose joined recording decodes to another body can't restore the unit", async () => {
    const { flow } = setUp(
      async (_wav, ids) => {
        if (ids.length === 0) throw new Po33Error("not-found", "not found", 1);
        return result([5], { takes: [1, 2], joined: [{ take: 1, startFrame: 0, endFrame: 4800 }] });
      },
      async () => result([6]),
    );
    await flow.receiveTake(stereoTake(4800, 1));
    await flow.receiveTake(stereoTake(4800, 2));
    const view = flow.getSnapshot().view;
    expect(view.kind === "done" && [view.cantRestore, view.recordingWav]).toEqual([true, null]);
  });

  it.each([
    ["takes-incomplete on take 2", "takes-incomplete", 2, "One Part Still Missing", [1, 10]],
    ["takes-incomplete on take 3", "takes-incomplete", 3, "Still Missing After 3 Takes", [1, 10, 10]],
    ["takes-disagree", "takes-disagree", 2, "Take 2 Is a Different Backup", []],
    ["takes-unaligned", "takes-unaligned", 2, "Take 2 Didn't Line Up", [1]],
    ["not-found without a take", "not-found", 2, "No Backup Sound in Take 2", [1]],
  ])("a later take failing with %s shows %s", async (_, code, takes, title, keptIds) => {
    const { flow, backEnd } = setUp(async (_wav, ids) => {
      if (ids.length === 0) throw new Po33Error("not-found", "not found", 1);
      throw new Po33Error(code, "detail", code === "not-found" ? undefined : 10);
    });
    for (let n = 1; n <= takes; n++) await flow.receiveTake(stereoTake(4800, n));
    const state = flow.getSnapshot();
    expect(state.view.kind === "takes" && state.view.title).toBe(title);
    expect(state.takes.map((t) => t.id)).toEqual(keptIds);
    if (code === "takes-disagree") expect(backEnd.discardTakes).toHaveBeenCalledWith([1, 10]);
    if (code === "takes-unaligned") expect(backEnd.discardTakes).toHaveBeenCalledWith([10]);
  });

  it("reads every take in again once when the back end no longer holds one", async () => {
    let forgotten = true;
    const { flow, backEnd } = setUp(async (_wav, ids) => {
      if (ids.length === 0) throw new Po33Error("not-found", "not found", forgotten ? 1 : 5);
      if (forgotten) {
        forgotten = false;
        throw new Po33Error("take-missing", "take 1 is no longer kept", 6);
      }
      return result([1], { takes: ids, joined: [] });
    });
    await flow.receiveTake(stereoTake(4800, 1));
    await flow.receiveTake(stereoTake(4800, 2));
    expect(backEnd.decodeTake.mock.calls.map((call) => call[1])).toEqual([[], [1], [], [5]]);
    expect(flow.getSnapshot().view.kind).toBe("done");
  });

  it("warns when the waiting takes can't be written to disk", async () => {
    const { flow, files, logError } = setUp(async () => {
      throw new Po33Error("not-found", "not found", 3);
    });
    files.failWrites = true;
    await flow.receiveTake(stereoTake());
    expect(flow.getSnapshot().unsafe).toBe(true);
    expect(logError).toHaveBeenCalledWith(expect.stringMatching(/^PO-33 take could not be kept: /));
  });
});

describe("waiting takes", () => {
  it("come back after a restart as one waiting take, from the copy of the list when the list is damaged", async () => {
    const first = setUp(async () => {
      throw new Po33Error("not-found", "not found", 4);
    });
    await first.flow.receiveTake(stereoTake());
    first.files.files.set("takes.json", new TextEncoder().encode("{broken"));
    const restarted = new BackupsFlow({ backEnd: first.backEnd, pending: new PendingTakes(first.files), logError: vi.fn(), now: () => new Date(2026, 2, 3, 12, 0) });
    await restarted.restorePending();
    const state = restarted.getSnapshot();
    expect(state.view.kind === "takes" && [state.view.title, state.view.text]).toEqual(["Take 1 Is Waiting", "You recorded take 1 today at 10:16. It needs one more play of the same backup to finish."]);
    expect(state.takes.map((t) => t.id)).toEqual([null]);
  });

  it("are written with the copy first once the list exists, and cleared on start over", async () => {
    const { flow, files } = setUp(async () => {
      throw new Po33Error("takes-incomplete", "x", 2);
    });
    await flow.receiveTake(stereoTake(4800, 1));
    files.writes.length = 0;
    await flow.receiveTake(stereoTake(4800, 2));
    expect(files.writes.filter((name) => name.endsWith(".json"))).toEqual(["takes.copy.json", "takes.json"]);
    await flow.startOver();
    expect([...files.files.keys()].filter((name) => name.endsWith(".wav"))).toEqual([]);
    expect(JSON.parse(new TextDecoder().decode(files.files.get("takes.json")))).toEqual([]);
  });
});

describe("opening a file", () => {
  const file = (bytes: Uint8Array, name = "backup.wav") => new File([bytes as BlobPart], name);

  it.each([
    ["M4A", [0, 0, 0, 0x20, 0x66, 0x74, 0x79, 0x70]],
    ["MP3", [0x49, 0x44, 0x33, 4]],
    ["MP3", [0xff, 0xfb, 0x90, 0x64]],
    ["AMR", [0x23, 0x21, 0x41, 0x4d, 0x52]],
    ["Ogg", [0x4f, 0x67, 0x67, 0x53]],
    ["WebM", [0x1a, 0x45, 0xdf, 0xa3]],
  ])("refuses a compressed %s recording by name without decoding it", async (format, head) => {
    expect(compressedFormat(Uint8Array.from(head))).toBe(format);
    const { flow, backEnd } = setUp(async () => result([1]));
    await flow.openFile(file(Uint8Array.from([...head, 0, 0, 0, 0, 0, 0, 0, 0])));
    const view = flow.getSnapshot().view;
    expect(view.kind === "failed" && [view.title, view.text.startsWith(`This is a compressed ${format} recording, and a PO\u201133 backup can only be read from a WAV.`)]).toEqual(["Can't Read This File", true]);
    expect(backEnd.decodeBackupWav).not.toHaveBeenCalled();
  });

  it("takes a WAV opened while a take waits as the next play of the same backup", async () => {
    const { flow, backEnd } = setUp(async (_wav, ids) => {
      if (ids.length === 0) throw new Po33Error("not-found", "not found", 2);
      return result([4], { takes: [2, 3], joined: [] });
    });
    await flow.receiveTake(stereoTake());
    // A 16-bit file: kept as a 24-bit take so that it can be joined with takes recorded here.
    const wav = new Uint8Array(44 + 8);
    wav.set(writeStereoWav24(new Float32Array(0), new Float32Array(0), RATE));
    const header = new DataView(wav.buffer);
    header.setUint16(32, 4, true);
    header.setUint16(34, 16, true);
    header.setUint32(40, 8, true);
    header.setInt16(44, -16384, true);
    await flow.openFile(file(wav));
    expect(wavLayout(backEnd.decodeTake.mock.calls[1][0])?.bitsPerSample).toBe(24);
    expect(backEnd.decodeTake.mock.calls[1][1]).toEqual([2]);
    expect(backEnd.decodeBackupWav).not.toHaveBeenCalled();
    expect(flow.getSnapshot().view.kind).toBe("done");
  });

  it("reads a WAV whose first bytes are not a compressed format", () => {
    expect(compressedFormat(writeStereoWav24(new Float32Array(4), new Float32Array(4), RATE))).toBeNull();
  });

  it("shows a mono file under Can't Read This File, and a PO-32 backup as one", async () => {
    const mono = setUp(async () => result([1]), async () => {
      throw new Po33Error("mono", "the recording has one channel");
    });
    await mono.flow.openFile(file(new Uint8Array(64)));
    const view = mono.flow.getSnapshot().view;
    expect(view.kind === "failed" && view.title).toBe("Can't Read This File");
    expect(view.kind === "failed" && view.text).toMatch(/^This recording has one channel/);

    const po32 = setUp(async () => result([1]), async () => {
      throw new Po33Error("no-signal", "no carrier");
    });
    po32.backEnd.isPo32Backup.mockResolvedValue(true);
    await po32.flow.openFile(file(new Uint8Array(64)));
    expect(po32.flow.getSnapshot().view.kind).toBe("po32");
  });
});

describe("joinedRecording", () => {
  const take = (value: number, frames: number) => writeStereoWav24(new Float32Array(frames).fill(value), new Float32Array(frames).fill(-value), RATE);

  it("lays the segments end to end byte for byte", () => {
    const joined = joinedRecording(
      [{ take: 1, startFrame: 0, endFrame: 3 }, { take: 2, startFrame: 3, endFrame: 5 }],
      new Map([[1, take(0.25, 5)], [2, take(0.5, 5)]]),
    ) as Uint8Array;
    expect(wavLayout(joined)?.frames).toBe(5);
    expect(Array.from(joined.subarray(44 + 3 * 6, 44 + 3 * 6 + 3))).toEqual(Array.from(take(0.5, 1).subarray(44, 47)));
  });

  it("turns a stretch's carrier as far as the plan says, each channel on its own", () => {
    // A carrier near the backup's, at phase 0.3 rad in both channels of a one-second take.
    const frames = RATE;
    const carrier = (phase: number) => Float32Array.from({ length: frames }, (_, n) => 0.5 * Math.cos((2 * Math.PI * 7812.5 * n) / RATE + phase));
    const wav = writeStereoWav24(carrier(0.3), carrier(0.3), RATE);
    const joined = joinedRecording([{ take: 1, startFrame: 1000, endFrame: 3000, carrierTurns: [0.25, 0.6] }], new Map([[1, wav]])) as Uint8Array;
    const layout = wavLayout(joined);
    expect(layout?.frames).toBe(2000);
    const sample = (frame: number, channel: number) => {
      const at = 44 + frame * 6 + channel * 3;
      return (((joined[at] | (joined[at + 1] << 8) | (joined[at + 2] << 16)) << 8) >> 8) / 8388608;
    };
    const expected = (frame: number, phase: number) => 0.5 * Math.cos((2 * Math.PI * 7812.5 * (frame + 1000)) / RATE + phase);
    let worst = [0, 0];
    for (let frame = 0; frame < 2000; frame++) {
      worst = [Math.max(worst[0], Math.abs(sample(frame, 0) - expected(frame, 0.3 + Math.PI / 2))), Math.max(worst[1], Math.abs(sample(frame, 1) - expected(frame, 0.3 + 1.2 * Math.PI)))];
    }
    expect(worst[0]).toBeLessThan(0.005);
    expect(worst[1]).toBeLessThan(0.005);
  });

  it.each([
    ["no segments", [], new Map([[1, take(0.1, 5)]])],
    ["a missing take", [{ take: 3, startFrame: 0, endFrame: 2 }], new Map([[1, take(0.1, 5)]])],
    ["a segment past its take", [{ take: 1, startFrame: 2, endFrame: 6 }], new Map([[1, take(0.1, 5)]])],
    ["takes at other rates", [{ take: 1, startFrame: 0, endFrame: 2 }, { take: 2, startFrame: 2, endFrame: 4 }], new Map([[1, take(0.1, 5)], [2, writeStereoWav24(new Float32Array(5), new Float32Array(5), 44100)]])],
  ])("gives nothing for %s", (_, segments, takes) => {
    expect(joinedRecording(segments, takes)).toBeNull();
  });
});

describe("names", () => {
  const at = new Date(2026, 0, 5, 7, 3, 9);
  it("names takes, recordings and exports", () => {
    expect(takeName(at)).toBe("PO-33 Backup 5 Jan 2026, 07:03");
    expect(recordingFileName(at)).toBe("po33-recording-2026-01-05T07-03-09.wav");
    expect(recordingFileName(at, 2)).toBe("po33-recording-2026-01-05T07-03-09-take2.wav");
    expect(soundFileName("PO-33 Backup 5 Jan 2026, 07:03", 7)).toBe("PO-33 Backup 5 Jan 2026, 07_03-sound-007-provisional.wav");
    expect(whenWords(at, new Date(2026, 0, 6, 9))).toBe("yesterday at 7:03");
    expect(whenWords(at, new Date(2026, 0, 9))).toBe("on 5 Jan at 7:03");
  });
});
