import { describe, expect, it, vi } from "vitest";
import type { CaptureController, CaptureOutcome, CaptureTake, InputStore } from "../../capture";
import type { BackupFolders } from "../saved/backupFolders";
import type { SavedBackup } from "../saved/backupRecord";
import { writeStereoWav24, type Po33DecodeResult } from "../shared";
import { CheckSession } from "./checkSession";

const RATE = 48000;
const body = Uint8Array.from({ length: 64 }, (_, i) => i * 3);
const backup: SavedBackup = { id: "b", name: "Drums", source: "file", report: { sampleRate: RATE, frames: 0 }, inspection: { bodyBytes: 64, patterns: [], sounds: [] }, dataDir: "po33-backups/backup-b", savedAt: 0 };
/** A 2-second saved recording. */
const recording = writeStereoWav24(new Float32Array(2 * RATE), new Float32Array(2 * RATE), RATE);

function take(seconds: number): CaptureTake {
  const n = seconds * RATE;
  return { left: Float32Array.from({ length: n }, (_, i) => Math.sin(i / 3)), right: Float32Array.from({ length: n }, (_, i) => Math.cos(i / 7)), sampleRate: RATE, source: "mic", name: "Line In", sequence: 1, startedBy: "sound", endedBy: "silence" };
}

function setUp(files: Record<string, Uint8Array> = { "raw-body.bin": body, "recording.wav": recording }, decoded: Uint8Array = body) {
  let ended: (outcome: CaptureOutcome) => void = () => undefined;
  const capture = {
    start: vi.fn(async (_id: string | null) => undefined),
    stop: vi.fn(async () => null),
    abort: vi.fn(),
    onOutcome: (listener: (outcome: CaptureOutcome) => void) => {
      ended = listener;
      return () => undefined;
    },
  };
  const inputs = { getSnapshot: () => ({ chosenId: "line-in" }), explainStartError: async () => null };
  const folders: BackupFolders = { write: vi.fn(), remove: vi.fn(), read: async (_dir, file) => files[file] ?? Promise.reject(new Error(`no ${file}`)) };
  const decode = vi.fn(async (_wav: Uint8Array): Promise<Po33DecodeResult> => ({ report: { sampleRate: RATE, frames: 0 }, inspection: { bodyBytes: decoded.length, patterns: [], sounds: [] }, body: decoded }));
  const session = new CheckSession(backup, { folders, capture: capture as unknown as CaptureController, inputs: inputs as unknown as InputStore, decode });
  session.attach();
  return { session, capture, decode, end: (outcome: CaptureOutcome) => ended(outcome) };
}

describe("a restore check", () => {
  it("records on the chosen input and finds the same body checked", async () => {
    const { session, capture, end } = setUp();
    await session.record();
    expect(capture.start).toHaveBeenCalledWith("line-in");
    end({ kind: "take", take: take(1) });
    await vi.waitFor(() => expect(session.flow.getSnapshot()).toEqual({ phase: "checked", result: { kind: "checked" } }));
  });

  it("places a take that doesn't decode by the saved recording's length", async () => {
    const { session, decode, end } = setUp();
    decode.mockRejectedValue(new Error("no complete backup"));
    await session.record();
    end({ kind: "take", take: take(1) });
    await vi.waitFor(() => expect(session.flow.getSnapshot()).toEqual({ phase: "check-failed", result: { kind: "short", seconds: 1 } }));
  });

  it("finds another backup's body differing", async () => {
    const { session, end } = setUp(undefined, body.map((b) => b ^ 1));
    await session.record();
    end({ kind: "take", take: take(1) });
    await vi.waitFor(() => expect(session.flow.getSnapshot()).toMatchObject({ phase: "differs", result: { offset: 0, key: 0 } }));
  });

  it("goes back to ready saying nothing was heard", async () => {
    const { session, end } = setUp();
    await session.record();
    end({ kind: "nothing-heard", waitedS: 75 });
    expect(session.flow.getSnapshot()).toMatchObject({ phase: "check-ready", notice: { title: "Nothing Heard", body: expect.stringContaining("in 1 min 15 s") } });
  });

  it("records nothing when the saved backup's files can't be read", async () => {
    const { session, capture } = setUp({ "raw-body.bin": body });
    await session.record();
    expect(capture.start).not.toHaveBeenCalled();
    expect(session.flow.getSnapshot()).toMatchObject({ phase: "check-ready", notice: { body: expect.stringContaining("recording couldn't be loaded") } });
  });
});
