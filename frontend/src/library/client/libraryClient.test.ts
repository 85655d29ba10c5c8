import { describe, expect, it } from "vitest";
import { CommandError } from "../../ipc";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { LibraryClient, openLibraryClient, type LibraryTransport } from "./libraryClient";
import { latestReply, STALE } from "./latestReply";
import type { LibraryEvent } from "./libraryEvents";

/** A transport that answers every command with `reply`, or rejects with `failure`. */
function answering(reply: unknown, failure?: unknown): LibraryTransport {
  return {
    invoke: async () => {
      if (failure !== undefined) throw failure;
      return reply;
    },
    invokeRaw: async () => ({ id: "u", bytes: 0 }),
  };
}

function heard(client: LibraryClient): LibraryEvent[] {
  const events: LibraryEvent[] = [];
  for (const event of ["assets-changed", "recycle-changed", "journal-changed", "devices-changed"] as const) client.on(event, () => events.push(event));
  return events;
}

const entryWithPaths = (...paths: string[]) => [{ id: "e", type: "app-item", item: { members: paths.map((path) => ({ path, hash: "sha256:0", bytes: 1, role: "record" })) } }];

describe("the library client", () => {
  it("registers the six kinds before anything else", async () => {
    const plugin = new FakeLibraryPlugin();
    await openLibraryClient(plugin);
    expect(plugin.calls[0].command).toBe("register_kinds");
    expect((plugin.calls[0].args.kinds as { id: string; label: string }[]).map(({ id, label }) => `${id} ${label}`)).toEqual([
      "po32.kit Kit", "po32.sound Sound", "po32.pattern Pattern", "po32.backup Backup", "po33.backup PO-33 Backup", "po33.sound PO-33 Sound",
    ]);
  });

  it.each([
    ["a library error keeps its code", new CommandError("x", { kind: "library", code: "held", message: "entry is held" }), "held", "entry is held"],
    ["an unfamiliar code becomes unknown", new CommandError("x", { kind: "library", code: "melted", message: "it melted" }), "unknown", "it melted"],
    ["the shell's plain text is unknown", new CommandError("x", { kind: "plain", message: "missing field `entryId`" }), "unknown", "missing field `entryId`"],
    ["a bare string is unknown", "no route", "unknown", "no route"],
  ])("%s", async (_, failure, code, message) => {
    const client = new LibraryClient(answering(null, failure));
    await expect(client.recycleList()).rejects.toMatchObject({ name: "PluginError", code, message });
  });

  it.each([
    ["../x"], [""], ["/etc/passwd"], ["a\\b"], ["a//b"], ["a/./b"], ["name. "], ["folder /x"], ["tab\there"], ["x."],
  ])("refuses a reply whose member path is %j", async (path) => {
    const client = new LibraryClient(answering(entryWithPaths("record.json", path)));
    const events = heard(client);
    await expect(client.pin("e", true)).rejects.toMatchObject({ code: "invalid-path", message: `recycle_pin returned invalid member paths: ${JSON.stringify(path)}` });
    expect(events).toEqual([]);
  });

  it("accepts nested relative member paths", async () => {
    const client = new LibraryClient(answering(entryWithPaths("record.json", "takes/take-1.wav", ".hidden/a b.wav")));
    await expect(client.recycleList()).resolves.toHaveLength(1);
  });

  it.each([
    ["a bin deletion that deleted something", (c: LibraryClient) => c.empty(["a"]), { deleted: ["a"], held: [], pinned: [], notFound: [] }, ["recycle-changed", "journal-changed"]],
    ["a bin deletion that deleted nothing", (c: LibraryClient) => c.empty(["a"]), { deleted: [], held: ["a"], pinned: [], notFound: [] }, ["recycle-changed"]],
    ["a pin", (c: LibraryClient) => c.pin("a", true), { id: "a" }, ["recycle-changed"]],
    ["a finished app restore", (c: LibraryClient) => c.finishAppRestore("a", "op"), null, ["recycle-changed", "journal-changed"]],
    ["an asset deletion", (c: LibraryClient) => c.deleteAsset("a"), { id: "a" }, ["assets-changed", "recycle-changed", "journal-changed"]],
    ["a purge that purged nothing", (c: LibraryClient) => c.purgeExpired(), { purged: [], held: [] }, []],
    ["a read of the journal", (c: LibraryClient) => c.journalList(), [], []],
  ])("raises the right events after %s", async (_, run, reply, expected) => {
    const client = new LibraryClient(answering(reply));
    const events = heard(client);
    await run(client);
    expect(events).toEqual(expected);
  });

  it("sends Empty Bin's ids, never an empty request", async () => {
    const plugin = new FakeLibraryPlugin();
    const client = await openLibraryClient(plugin);
    await client.empty(["b", "a"]);
    expect(plugin.calls.at(-1)).toEqual({ command: "recycle_empty", args: { entryIds: ["b", "a"] } });
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

describe("numbered requests", () => {
  it("drops a reply, or a failure, that a newer request overtook", async () => {
    const run = latestReply<string>();
    const slow = deferred<string>();
    const failing = deferred<string>();
    const first = run(() => slow.promise);
    const second = run(() => failing.promise);
    const third = run(async () => "newest");
    failing.reject(new Error("late failure"));
    slow.resolve("old list");
    expect([await first, await second, await third]).toEqual([STALE, STALE, "newest"]);
  });
});
