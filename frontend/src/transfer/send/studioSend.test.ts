import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../../studio/model/factory";
import { emptyPattern } from "../../studio/model/snapshot";
import type { StudioState } from "../../studio/model/types";
import type { PlayEnd } from "../player/output";
import { StudioSender } from "./studioSend";

const state: StudioState = { doc: factoryDocument(), view: { ...factoryView(), selected: 2, patternNumber: 1 } };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function harness(renderError?: Error) {
  const statuses: string[] = [];
  let finish: (end: PlayEnd) => void = () => undefined;
  let stops = 0;
  const sender = new StudioSender({
    render: async () => {
      if (renderError) throw renderError;
      return new Float32Array(8);
    },
    play: () => ({ position: async () => 0, ended: new Promise<PlayEnd>((resolve) => (finish = resolve)) }),
    stop: () => {
      stops++;
      finish({ reason: "stopped" });
    },
    status: (text) => statuses.push(text),
    logError: () => undefined,
  });
  return { sender, statuses, finish: (end: PlayEnd) => finish(end), stops: () => stops };
}

describe("StudioSender", () => {
  it.each([
    { choice: "kit" as const, what: "Kit" },
    { choice: "sound" as const, what: "Sound 3" },
    { choice: "pattern" as const, what: "Pattern 1" },
  ])("reports preparing, sending and sent for the $choice", async ({ choice, what }) => {
    const h = harness();
    const sent = h.sender.send(choice, state);
    await flush();
    expect(h.sender.getSnapshot()).toBe(true);
    h.finish({ reason: "done" });
    await sent;
    expect(h.statuses).toEqual([`Preparing ${what}...`, `Sending ${what}...`, `${what} sent.`]);
    expect(h.sender.getSnapshot()).toBe(false);
  });

  it("says the transfer stopped when stopped while sending", async () => {
    const h = harness();
    const sent = h.sender.send("kit", state);
    await flush();
    h.sender.stop();
    await sent;
    expect(h.stops()).toBe(1);
    expect(h.statuses.at(-1)).toBe("Transfer stopped.");
    expect(h.statuses.filter((s) => s === "Transfer stopped.")).toHaveLength(1);
  });

  it("says the transfer stopped when the Studio's player stops it", async () => {
    const h = harness();
    const sent = h.sender.send("kit", state);
    await flush();
    h.finish({ reason: "stopped" });
    await sent;
    expect(h.statuses.at(-1)).toBe("Transfer stopped.");
  });

  it("shows the send message on a render failure and the empty-pattern text for an empty pattern", async () => {
    const failed = harness(new Error("boom"));
    await failed.sender.send("sound", state);
    expect(failed.statuses.at(-1)).toBe("I couldn't send sound 3. Check your audio output is working and try again.");

    const empty = harness();
    const blank = { ...state, doc: { ...state.doc, patterns: state.doc.patterns.map(() => emptyPattern()) } };
    await empty.sender.send("pattern", blank);
    expect(empty.statuses).toEqual(["Pattern 1 is empty. Turn some steps on first."]);
  });
});
