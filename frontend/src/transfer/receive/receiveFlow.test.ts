import { describe, expect, it, vi } from "vitest";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { NOTHING_READ, type DecodedRecording, type MonoTake, type TakesDecode } from "../decode";
import { ReceiveFlow } from "./receiveFlow";
import { holdsUnsavedWork } from "./takes/receiveState";
import { BROKEN_OFF, FULL, brokeOffAt, gapAt, reading, take, takesDecode } from "./testing/receiveFixtures";

/** A flow whose decoders answer from the queues given, recording what they were asked. */
function flowWith(transfers: (DecodedRecording | Error)[], merges: (TakesDecode | Error)[] = []) {
  const asked: { transfer: string[]; takes: number[] } = { transfer: [], takes: [] };
  const logged: string[] = [];
  const answer = <T>(queue: (T | Error)[]) => {
    const next = queue.shift();
    if (next === undefined) throw new Error("asked once too often");
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
  };
  const flow = new ReceiveFlow({
    decodeTransfer: (_: MonoTake, label: string) => {
      asked.transfer.push(label);
      return answer(transfers);
    },
    decodeTakes: (takes: readonly MonoTake[]) => {
      asked.takes.push(takes.length);
      return answer(merges);
    },
    logError: (line) => logged.push(line),
  });
  return { flow, asked, logged, transfers };
}

/** A flow holding take 1 that broke off at 12 s, as the "One More Play Needed" card shows it. */
async function oneTakeKept(merges: (TakesDecode | Error)[]) {
  const setup = flowWith([BROKEN_OFF], [takesDecode({ outcome: "incomplete", decode: BROKEN_OFF, takes: [brokeOffAt(12)] }), ...merges]);
  const first = take();
  await setup.flow.receiveTake(first);
  return { ...setup, first };
}

describe("the first take", () => {
  it("is final when it reads whole, without asking the merger", async () => {
    const { flow, asked } = flowWith([reading()]);
    const recorded = take();
    await flow.receiveTake(recorded);
    expect(flow.getSnapshot()).toMatchObject({ takes: [recorded], name: recorded.name, view: { kind: "done", result: reading(), card: null } });
    expect(asked).toEqual({ transfer: ["Decode take"], takes: [] });
  });

  it.each([
    ["mic", "Decode take", "Nothing in the recording read as a PO\u201132 backup. Check the PO\u201132 is close to the microphone, or its output runs to the input you chose, and try again."],
    ["file", "Decode backup.wav", "Nothing in this WAV read as a PO\u201132 backup. Check it's a recording of one."],
  ] as const)("from the %s that holds nothing fails with its own text", async (source, label, message) => {
    const { flow, asked } = flowWith([NOTHING_READ]);
    await flow.receiveTake(take(source, source === "file" ? { fileName: "backup.wav" } : {}));
    expect(asked.transfer).toEqual([label]);
    expect(flow.getSnapshot()).toMatchObject({ takes: [], view: { kind: "failed", title: "Couldn't Read the Backup", message } });
  });

  it("that broke off is kept when the merger also finds parts missing", async () => {
    const { flow, asked, first } = await oneTakeKept([]);
    expect(asked.takes).toEqual([1]);
    expect(flow.getSnapshot()).toMatchObject({
      takes: [first],
      view: { kind: "takes", card: { kind: "onePlayNeeded", breaksAt: 12 }, rows: [{ kind: "goodUpTo", seconds: 12 }], partial: BROKEN_OFF },
    });
  });

  it.each([
    ["the merger finds nothing missing", takesDecode({ outcome: "complete", takes: [FULL] })],
    ["the merger fails", new Error("no takes to decode")],
  ])("that broke off is final with its own reading when %s", async (_, merged) => {
    const { flow, logged } = flowWith([BROKEN_OFF], [merged]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot().view).toMatchObject({ kind: "done", result: BROKEN_OFF });
    expect(logged).toEqual(merged instanceof Error ? ["[Decode takes] no takes to decode"] : []);
  });

  it("that fails to read shows the recording message and logs the error under its label", async () => {
    const { flow, logged } = flowWith([new Error("Error: invalid value: sampleRate 0")]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot().view).toEqual({ kind: "failed", title: "Couldn't Read the Backup", message: FRIENDLY_MESSAGES.recording });
    expect(logged).toEqual(["[Decode take] invalid value: sampleRate 0"]);
  });
});

describe("later takes", () => {
  it("set a take with no backup in it aside and keep the earlier one", async () => {
    const { flow, first } = await oneTakeKept([takesDecode({ outcome: "noTransfer", decode: null, noTransferTake: 1, takes: [brokeOffAt(12)] })]);
    const second = take();
    await flow.receiveTake(second);
    expect(flow.getSnapshot()).toMatchObject({
      takes: [first],
      setAside: second,
      view: { kind: "takes", card: { kind: "noBackupInTake", take: 2 }, rows: [{ kind: "goodUpTo" }, { kind: "noSound" }], partial: BROKEN_OFF },
    });
  });

  it("fail when an earlier take held no backup", async () => {
    const { flow, logged, first } = await oneTakeKept([takesDecode({ outcome: "noTransfer", decode: null, noTransferTake: 0, takes: [] })]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot()).toMatchObject({ takes: [first], view: { kind: "failed", message: "An earlier take held no backup." } });
    expect(logged).toEqual(["[Decode takes] An earlier take held no backup."]);
  });

  it.each([
    ["a take that came through whole", FULL, true],
    ["a take that broke off too", brokeOffAt(3), false],
  ])("refused as a different backup set %s aside", async (_, newest, wholeOnItsOwn) => {
    const refusal = { reason: "takesDisagree", key: { kind: "pattern" as const, number: 2 } };
    const { flow, first } = await oneTakeKept([takesDecode({ outcome: "refused", decode: null, refusal, takes: [brokeOffAt(12), newest] })]);
    const second = take();
    await flow.receiveTake(second);
    expect(flow.getSnapshot()).toMatchObject({ takes: [first], setAside: second, view: { kind: "takes", card: { kind: "differentBackup", take: 2, wholeOnItsOwn } } });
  });

  it("whose repairs disagree stay, and another play is asked for until the third", async () => {
    const refusal = { reason: "repairsDisagree", key: { kind: "patch" as const, instrument: 4, side: 1 } };
    const refused = takesDecode({ outcome: "refused", decode: null, refusal, takes: [brokeOffAt(12), gapAt(4)] });
    const { flow } = await oneTakeKept([refused, { ...refused, takes: [...refused.takes, gapAt(5)] }]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot()).toMatchObject({ setAside: null, view: { card: { kind: "disagree", key: refusal.key, canRecordMore: true } } });
    await flow.receiveTake(take());
    expect(flow.getSnapshot().takes).toHaveLength(3);
    expect(flow.getSnapshot().view).toMatchObject({ card: { kind: "disagree", canRecordMore: false } });
  });

  it("missing parts ask for a third take, and after three say it won't help", async () => {
    const missing = [{ after: { kind: "pattern" as const, number: 3 }, before: { kind: "pattern" as const, number: 4 } }];
    const partly = reading({ done: false });
    const incomplete = (n: number) => takesDecode({ outcome: "incomplete", decode: partly, missing, takes: Array.from({ length: n }, () => gapAt(20)) });
    const { flow } = await oneTakeKept([incomplete(2), incomplete(3)]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot().view).toMatchObject({ kind: "takes", card: { kind: "partMissing", missing, nextTake: 3 }, partial: partly });
    await flow.receiveTake(take());
    expect(flow.getSnapshot().view).toMatchObject({ kind: "takes", card: { kind: "stillMissing", missing }, rows: [{ kind: "gapAt" }, { kind: "gapAt" }, { kind: "gapAt" }] });
  });

  it.each([
    ["filled each other's gaps", brokeOffAt(30), false],
    ["the last alone came through", FULL, true],
  ])("that complete the backup are final: %s", async (_, newest, lastAlone) => {
    const merged = reading({ recovery: null });
    const { flow } = await oneTakeKept([takesDecode({ outcome: "complete", decode: merged, takes: [brokeOffAt(12), newest] })]);
    await flow.receiveTake(take());
    expect(flow.getSnapshot()).toMatchObject({ view: { kind: "done", result: merged, card: { kind: "recovered", takes: 2, lastAlone } } });
    expect(flow.getSnapshot().takes).toHaveLength(2);
  });

  it("do not join a result that is already final: a new recording starts afresh", async () => {
    const { flow, asked } = flowWith([reading(), reading()]);
    await flow.receiveTake(take());
    const next = take();
    await flow.receiveTake(next);
    expect(asked).toEqual({ transfer: ["Decode take", "Decode take"], takes: [] });
    expect(flow.getSnapshot()).toMatchObject({ takes: [next], name: next.name });
  });

  it("are joined by a WAV opened while another play is asked for", async () => {
    const { flow, asked, first } = await oneTakeKept([takesDecode({ outcome: "complete", takes: [brokeOffAt(12), FULL] })]);
    const opened = take("file");
    await flow.receiveTake(opened);
    expect(asked).toEqual({ transfer: ["Decode take"], takes: [1, 2] });
    expect(flow.getSnapshot()).toMatchObject({ takes: [first, opened], name: first.name, view: { kind: "done", card: { kind: "recovered" } } });
  });
});

describe("choices on the takes card", () => {
  it("Use What Came Through makes the best partial reading the result and keeps the takes", async () => {
    const { flow, first } = await oneTakeKept([]);
    flow.useWhatCameThrough();
    expect(flow.getSnapshot()).toMatchObject({ takes: [first], view: { kind: "done", result: BROKEN_OFF, card: null } });
  });

  it("Use Take n reads the take set aside on its own", async () => {
    const refusal = { reason: "takesDisagree", key: null };
    const { flow, transfers } = await oneTakeKept([takesDecode({ outcome: "refused", decode: null, refusal, takes: [brokeOffAt(12), FULL] })]);
    const second = take();
    await flow.receiveTake(second);
    const whole = reading();
    transfers.push(whole);
    await flow.useSetAsideTake();
    expect(flow.getSnapshot()).toMatchObject({ takes: [second], setAside: null, view: { kind: "done", result: whole } });
  });

  it("Start Over drops a reading that answers afterwards", async () => {
    let answer!: (value: DecodedRecording) => void;
    const flow = new ReceiveFlow({ decodeTransfer: () => new Promise((resolve) => (answer = resolve)), decodeTakes: vi.fn(), logError: vi.fn() });
    const reading1 = flow.receiveTake(take());
    expect(flow.getSnapshot().view).toEqual({ kind: "processing", source: "mic", silenceStopped: false, partial: null });
    flow.startOver();
    answer(reading());
    await reading1;
    expect(flow.getSnapshot()).toMatchObject({ takes: [], view: { kind: "idle" } });
  });

  it("a newer take's reading wins over an older one that answers last", async () => {
    const answers: ((value: DecodedRecording) => void)[] = [];
    const flow = new ReceiveFlow({ decodeTransfer: () => new Promise((resolve) => answers.push(resolve)), decodeTakes: vi.fn(), logError: vi.fn() });
    const older = flow.receiveTake(take("file", { name: "old" }));
    const newer = flow.receiveTake(take("file", { name: "new" }));
    const fresh = reading({ state: null });
    answers[1](fresh);
    answers[0](reading());
    await Promise.all([older, newer]);
    expect(flow.getSnapshot()).toMatchObject({ name: "new", view: { kind: "done", result: fresh } });
  });
});

describe("leaving the page", () => {
  it("asks while a take or result is unsaved, not once it was kept", async () => {
    const { flow } = await oneTakeKept([]);
    expect(holdsUnsavedWork(flow.getSnapshot())).toBe(true);
    flow.markSaved();
    expect(holdsUnsavedWork(flow.getSnapshot())).toBe(false);
    flow.startOver();
    expect(holdsUnsavedWork(flow.getSnapshot())).toBe(false);
  });
});

describe("opening a file", () => {
  it.each([
    ["with nothing kept", false, []],
    ["while another play is asked for", true, [1]],
  ])("that can't be read shows the transfer-file message %s", async (_, kept, takesKept) => {
    const setup = kept ? await oneTakeKept([]) : flowWith([]);
    await setup.flow.receiveFile("noise.mp3", () => Promise.reject(new Error("EncodingError: Decoding failed")));
    expect(setup.flow.getSnapshot().view).toEqual({ kind: "failed", title: "Couldn't Read the Backup", message: FRIENDLY_MESSAGES.transferFile });
    expect(setup.flow.getSnapshot().takes).toHaveLength(takesKept.length);
    expect(setup.logged.at(-1)).toBe("[Decode noise.mp3] EncodingError: Decoding failed");
  });
});
