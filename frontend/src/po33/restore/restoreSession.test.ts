import { describe, expect, it, vi } from "vitest";
import type { EndReason } from "../../transfer/player/output";
import type { BackupFolders } from "../saved/backupFolders";
import type { SavedBackup } from "../saved/backupRecord";
import { writeStereoWav24 } from "../shared";
import { RestoreSession } from "./restoreSession";

const backup: SavedBackup = {
  id: "b1",
  name: "Drums",
  source: "recording",
  report: { sampleRate: 44100, frames: 4 },
  inspection: { bodyBytes: 1, patterns: [], sounds: [] },
  dataDir: "po33-backups/backup-b1",
  savedAt: 1,
};

function setUp(recording: Uint8Array | null = writeStereoWav24(new Float32Array([0.5, -0.5, 0, 0.25]), new Float32Array([-1, 1, 0.125, 0]), 44100)) {
  let end: (reason: EndReason) => void = () => undefined;
  const folders: BackupFolders = {
    write: vi.fn(),
    remove: vi.fn(),
    read: vi.fn(async (dir: string, file: string) => {
      if (!recording || dir !== backup.dataDir || file !== "recording.wav") throw new Error("no such file");
      return recording;
    }),
  };
  const player = {
    play: vi.fn((_samples: Float32Array, _rate: number, _channels?: 1 | 2) => ({ position: async () => 0, ended: new Promise<{ reason: EndReason }>((resolve) => (end = (reason) => resolve({ reason }))) })),
    stop: vi.fn(() => end("stopped")),
  };
  return { session: new RestoreSession(backup, { folders, player }), player, end: (reason: EndReason) => end(reason) };
}

describe("a restore session", () => {
  it("plays the saved recording as interleaved stereo at its own rate once the erase is agreed, and finishes", async () => {
    const { session, player, end } = setUp();
    session.play();
    expect(player.play).not.toHaveBeenCalled();
    const erasing = session.erase();
    await vi.waitFor(() => expect(player.play).toHaveBeenCalled());
    const [samples, rate, channels] = player.play.mock.calls[0];
    // Positives are written ×(2^23 − 1) and read back ÷2^23, a step below full scale at most.
    expect([...samples]).toEqual([0.5, -1, -0.5, 1, 0, 0.125, 0.25, 0].map((x) => expect.closeTo(x, 6)));
    expect([rate, channels]).toEqual([44100, 2]);
    expect(session.flow.getSnapshot()).toEqual({ step: "playing", seconds: 4 / 44100 });
    end("done");
    await erasing;
    expect(session.flow.getSnapshot()).toEqual({ step: "finished" });
  });

  it("stops the player when asked and ends stopped", async () => {
    const { session, player } = setUp();
    session.play();
    const erasing = session.erase();
    await vi.waitFor(() => expect(player.play).toHaveBeenCalled());
    session.stop();
    await erasing;
    expect(player.stop).toHaveBeenCalledOnce();
    expect(session.flow.getSnapshot()).toEqual({ step: "stopped" });
  });

  it("says the recording couldn't be loaded and plays nothing", async () => {
    const { session, player } = setUp(null);
    session.play();
    await session.erase();
    expect(session.flow.getSnapshot()).toEqual({ step: "load-failed" });
    expect(player.play).not.toHaveBeenCalled();
  });

  it("plays nothing when closed while the recording loads", async () => {
    const { session, player } = setUp();
    session.play();
    const erasing = session.erase();
    session.close();
    await erasing;
    expect(player.play).not.toHaveBeenCalled();
    expect(session.flow.getSnapshot()).toEqual({ step: "stopped" });
  });

  it("plays nothing before the erase question is answered", async () => {
    const { session, player } = setUp();
    await session.erase();
    expect(player.play).not.toHaveBeenCalled();
    expect(session.flow.getSnapshot()).toEqual({ step: "instructions" });
  });
});
