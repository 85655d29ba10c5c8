import { describe, expect, it } from "vitest";
import type { Recorder, RecorderEnd } from "../../../capture";
import { KitRepository } from "../kit/kitRepository";
import { RECORDING_LIMIT_REACHED } from "../sources/micRecording";
import { SamplesModel } from "./samplesModel";

function memoryKit() {
  let record: unknown;
  const files = new Map<string, Uint8Array>();
  return new KitRepository({
    readRecord: async () => record,
    writeRecord: async (next) => void (record = structuredClone(next)),
    files: { write: async (n, b) => void files.set(n, b.slice()), read: async (n) => files.get(n) ?? null, remove: async (n) => void files.delete(n) },
  });
}

/** A recorder that hands back `seconds` of sound at 1 kHz and can end by itself. */
function fakeRecorder(seconds: number) {
  let ended: (end: RecorderEnd) => void = () => undefined;
  const recorder: Recorder = {
    start: async (_device, _level, onEnded) => {
      ended = onEnded;
      return { sampleRate: 1000, channels: 1, inputName: "Mic" };
    },
    stop: async () => ({ channels: [new Float32Array(seconds * 1000).fill(0.25)], sampleRate: 1000 }),
    teardown: () => undefined,
  };
  return { recorder, endByItself: (end: RecorderEnd) => ended(end) };
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

async function pageWith(seconds: number) {
  const kit = memoryKit();
  const fake = fakeRecorder(seconds);
  const model = new SamplesModel(kit, () => fake.recorder);
  model.start();
  await settle();
  return { model, kit, fake };
}

describe("the Samples page", () => {
  it("stops a recording at the two-minute limit, keeps it and says why", async () => {
    const { model, fake } = await pageWith(120);
    await model.startRecording(4);
    expect(model.getSnapshot().recording).toBe(4);
    fake.endByItself({ reason: "full", message: "full" });
    await settle();
    const page = model.getSnapshot();
    expect(page.recording).toBeNull();
    expect(page.notice).toEqual({ tone: "info", text: RECORDING_LIMIT_REACHED });
    expect(page.kit[3].source).toMatchObject({ name: "Recording 4", sampleRate: 1000 });
    expect(page.kit[3].source?.samples).toHaveLength(120_000);
  });

  it("keeps a recording stopped by hand without a notice", async () => {
    const { model } = await pageWith(2);
    await model.startRecording(12);
    await model.stopRecording();
    expect(model.getSnapshot()).toMatchObject({ recording: null, notice: null });
    expect(model.getSnapshot().kit[11].edits.fadeOutMs).toBe(5);
  });

  it("says to add a sound first when the kit is empty, and clears that once a sound is in", async () => {
    const { model } = await pageWith(1);
    await model.exportKit();
    expect(model.getSnapshot().notice).toEqual({ tone: "error", text: "Add a sound to a slot first." });
    await model.startRecording(1);
    await model.stopRecording();
    expect(model.getSnapshot().notice).toBeNull();
  });
});
