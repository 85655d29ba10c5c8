import { describe, expect, it } from "vitest";
import { releaseDroppedTakes } from "./heldTakes";
import type { ReceivedTake } from "./receivedTake";
import { INITIAL_RECEIVE, type ReceiveState } from "./receiveState";

const info = { sequence: 1, source: "mic" as const, name: "PO-32 Backup", recordedAt: 0, peak: 0.5, sampleRate: 48000 };
const shellTake = (takeId: number): ReceivedTake => ({ ...info, kept: { takeId, range: { start: 0, end: 10 } } });
const fileTake: ReceivedTake = { ...info, source: "file", samples: new Float32Array(4) };

describe("letting go of the takes the shell keeps", () => {
  it("releases a shell take once the receive side stops holding it, never one it still holds or never held", () => {
    let state: ReceiveState = { ...INITIAL_RECEIVE, takes: [shellTake(1)] };
    let notify = () => undefined as void;
    const released: number[] = [];
    releaseDroppedTakes(
      (listener) => {
        notify = listener;
        return () => undefined;
      },
      () => state,
      (id) => released.push(id),
    );
    const to = (next: Partial<ReceiveState>) => {
      state = { ...state, ...next };
      notify();
    };
    to({ takes: [shellTake(1), shellTake(2)], setAside: shellTake(3) });
    to({ takes: [shellTake(1), shellTake(2), fileTake], setAside: null });
    expect(released).toEqual([3]);
    to({ takes: [] }); // Start Over
    expect(released).toEqual([3, 1, 2]);
    to({ takes: [] });
    expect(released).toEqual([3, 1, 2]);
  });
});
