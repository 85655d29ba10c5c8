import { notifications } from "@mantine/notifications";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { encodeMonoWav } from "../../audio/wav/monoWav";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { statusLine } from "../../shell/status";
import { factoryDocument, factoryView } from "../model/factory";
import type { Params, StudioState } from "../model/types";
import { fixturePattern } from "../playback/patternFixture";
import { blendAt } from "../preview/blend";
import { bounce, type BounceDeps } from "./bounce";
import { mixBounce } from "./mixBounce";

// Sound 1 on steps 1/5/9/13 (step 5 accented) and sound 2 on step 3, which is muted; the Studio
// at morph 0.5 and velocity 90. Each made-up hit is one sample as loud as its velocity / 127.

function studio(): StudioState {
  const doc = factoryDocument();
  const pattern = fixturePattern(120, [{ sound: 1, steps: [0, 4, 8, 12] }, { sound: 2, steps: [2] }], [4]);
  return {
    doc: { ...doc, chain: [], patterns: doc.patterns.map((p, i) => (i === 0 ? pattern : p)) },
    view: { ...factoryView(), patternNumber: 1, morph: 0.5, velocity: 90, muted: factoryView().muted.map((_, i) => i === 1) },
  };
}

function app(failVelocity?: number) {
  const renders: [Params, number][] = [];
  const saves: [string, Uint8Array][] = [];
  const deps: BounceDeps = {
    render: async (params, velocity) => {
      renders.push([params, velocity]);
      if (velocity === failVelocity) throw new Error("synth crashed");
      return new Float32Array([velocity / 127]);
    },
    mix: async (request) => encodeMonoWav(mixBounce(request), 44100),
    save: async (name, bytes) => {
      saves.push([name, bytes]);
      return { saved: true, path: `/home/u/Downloads/${name}` };
    },
  };
  return { deps, renders, saves };
}

const toasts = () => vi.mocked(notifications.show).mock.calls.map(([toast]) => ({ message: toast.message, autoClose: toast.autoClose }));
const samplesOf = (wav: Uint8Array) => Array.from(new Int16Array(wav.slice(44).buffer));

beforeEach(() => {
  vi.spyOn(notifications, "show").mockReturnValue("toast");
});

describe("Bounce", () => {
  it("renders at the Studio's morph and velocity, mixes two loops with mutes applied and saves po32-bounce.wav", async () => {
    const state = studio();
    const { deps, renders, saves } = app();
    await bounce(state, deps);

    const sound1 = blendAt(state.doc.kit[0], 0.5);
    expect(renders).toEqual(expect.arrayContaining([[sound1, 90], [sound1, 127]]));
    expect(saves.map(([name]) => name)).toEqual(["po32-bounce.wav"]);
    const samples = samplesOf(saves[0][1]);
    expect(samples).toHaveLength(4 * 44100);
    // Two loops of sound 1 only, the accented step at full velocity and gain.
    const heard = samples.flatMap((value, n) => (value === 0 ? [] : [[n, value]]));
    const soft = Math.trunc(0.7 * (90 / 127) * 32767);
    expect(heard).toEqual([0, 88200].flatMap((loop) => [[loop, soft], [loop + 22050, 32767], [loop + 44100, soft], [loop + 66150, soft]]));
    expect(statusLine.getSnapshot()).toBe("Bounce done.");
    expect(toasts()).toEqual([expect.objectContaining({ message: "Saved /home/u/Downloads/po32-bounce.wav." })]);
  });

  it("writes nothing when any hit fails to render, and says so in a toast that stays", async () => {
    const { deps, saves } = app(127);
    await bounce(studio(), deps);
    expect(saves).toEqual([]);
    expect(statusLine.getSnapshot()).toBe(FRIENDLY_MESSAGES.saveWav);
    expect(toasts()).toEqual([{ message: FRIENDLY_MESSAGES.saveWav, autoClose: false }]);
  });
});
