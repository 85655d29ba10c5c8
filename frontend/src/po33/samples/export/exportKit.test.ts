import { unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { applyKitAction } from "../kit/kitActions";
import { emptyKit, type Kit } from "../kit/slot";
import { exportedText, exportKit, NOTHING_TO_EXPORT, type SaveArchive } from "./exportKit";

function kitOf(...sounds: { slot: number; name: string; seconds: number; rate?: number }[]): Kit {
  return sounds.reduce<Kit>((kit, { slot, name, seconds, rate = 44100 }) => {
    const samples = Float32Array.from({ length: Math.round(seconds * rate) }, (_, i) => 0.3 + 0.1 * Math.sin(i / 7));
    return applyKitAction(kit, { type: "put-sound", slot, source: { id: `id-${slot}`, name, samples, sampleRate: rate } }, 1);
  }, emptyKit());
}

/** Saves into memory, keeping the pieces as they came. */
function memorySave() {
  const saved: { name?: string; pieces: Uint8Array[] } = { pieces: [] };
  const save: SaveArchive = async (name, pieces) => {
    saved.name = name;
    for await (const piece of pieces) saved.pieces.push(piece);
    return { saved: true, path: `/home/me/Downloads/${name}` };
  };
  const archive = () => {
    const bytes = new Uint8Array(saved.pieces.reduce((n, p) => n + p.length, 0));
    saved.pieces.reduce((at, p) => (bytes.set(p, at), at + p.length), 0);
    return unzipSync(bytes);
  };
  return { save, saved, archive };
}

describe("Export Kit", () => {
  it("writes each sound as a mono 16-bit 48 kHz WAV named by slot, in one ZIP made in pieces", async () => {
    const { save, saved, archive } = memorySave();
    // A Long Sample slot is exported at its own speed: the companion app pitches for itself.
    const kit = applyKitAction(kitOf({ slot: 1, name: "Pad: warm", seconds: 1 }, { slot: 12, name: "", seconds: 0.5, rate: 48000 }), { type: "long-sample", slot: 1, longSample: { enabled: true } }, 2);
    const exported = await exportKit(kit, save);
    expect(exported).toEqual({ sounds: 2, path: "/home/me/Downloads/po33-kit-for-ep-voltane.zip" });
    expect(saved.name).toBe("po33-kit-for-ep-voltane.zip");
    const files = archive();
    expect(Object.keys(files)).toEqual(["01 Pad_ warm.wav", "12 Slot 12.wav"]);
    const view = new DataView(files["01 Pad_ warm.wav"].buffer, files["01 Pad_ warm.wav"].byteOffset);
    expect([view.getUint16(22, true), view.getUint32(24, true), view.getUint16(34, true)]).toEqual([1, 48000, 16]);
    expect(view.getUint32(40, true)).toBe(48000 * 2);
    // A drum slot is 16 cells of its longest slice plus 20 ms, at 48 kHz (this sound never
    // crosses zero, so its equal slices stay equal).
    expect(files["12 Slot 12.wav"].length - 44).toBe(16 * (1500 + 960) * 2);
  });

  it("hands a full kit on in pieces of about a megabyte, not whole", async () => {
    const { save, saved, archive } = memorySave();
    const full = Array.from({ length: 16 }, (_, k) => ({ slot: k + 1, name: `S${k + 1}`, seconds: 2.5 }));
    await exportKit(kitOf(...full), save);
    const sizes = saved.pieces.map((piece) => piece.length);
    expect(sizes.length).toBeGreaterThanOrEqual(3);
    // A piece is cut after the file that takes it past a megabyte; no file here reaches 300 kB.
    expect(Math.max(...sizes)).toBeLessThan(1_300_000);
    expect(Object.keys(archive())).toHaveLength(16);
  });

  it(`refuses an empty kit with "${NOTHING_TO_EXPORT}"`, async () => {
    await expect(exportKit(emptyKit(), memorySave().save)).rejects.toThrow(NOTHING_TO_EXPORT);
  });

  it.each([
    { exported: { sounds: 1, path: "/home/me/Downloads/k.zip" }, text: "Saved 1 sound to /home/me/Downloads/k.zip" },
    { exported: { sounds: 3, path: "po33-kit-for-ep-voltane.zip" }, text: "Saved 3 sounds for EP-Voltane." },
  ])("says $text", ({ exported, text }) => {
    expect(exportedText(exported)).toBe(text);
  });
});
