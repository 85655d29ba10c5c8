import { beforeEach, describe, expect, it } from "vitest";
import { FRIENDLY_MESSAGES } from "../actions/friendlyMessages";
import { UserFacingError } from "../actions/userFacingError";
import { sessionLog } from "../log";
import { CANCELLED, runLabelled } from "./labelledAction";
import { clearStatus, setStatus, statusLine } from "./statusLine";

const LABEL = "Save WAV";

function errorsLogged(): string[] {
  return sessionLog.list().filter((e) => e.level === "error").map((e) => e.message);
}

beforeEach(() => clearStatus());

describe("the status line of a labelled action", () => {
  it.each([
    { outcome: "success", action: async () => "path/kit.wav", status: "Save WAV done.", result: "path/kit.wav", logged: null },
    { outcome: "cancellation", action: async () => CANCELLED, status: "Save WAV cancelled.", result: undefined, logged: null },
    {
      outcome: "a raw failure",
      action: async () => Promise.reject(new Error("Error: disk full")),
      status: FRIENDLY_MESSAGES.saveWav,
      result: undefined,
      logged: "[Save WAV] disk full",
    },
    {
      outcome: "a failure meant for the user",
      action: async () => Promise.reject(new UserFacingError("I need at least one pattern to bounce.")),
      status: "I need at least one pattern to bounce.",
      result: undefined,
      logged: "[Save WAV] I need at least one pattern to bounce.",
    },
  ])("ends with $status after $outcome", async ({ action, status, result, logged }) => {
    const before = errorsLogged().length;
    const seen: string[] = [];
    const off = statusLine.subscribe(() => seen.push(statusLine.getSnapshot()));
    await expect(runLabelled<unknown>(LABEL, FRIENDLY_MESSAGES.saveWav, action)).resolves.toBe(result);
    off();
    expect(seen).toEqual(["Save WAV...", status]);
    expect(errorsLogged().slice(before)).toEqual(logged === null ? [] : [logged]);
  });

  it("shows the running text while the action is still going", async () => {
    let finish!: () => void;
    const running = runLabelled("Export kit", FRIENDLY_MESSAGES.exportKit, () => new Promise<void>((resolve) => (finish = resolve)));
    expect(statusLine.getSnapshot()).toBe("Export kit...");
    finish();
    await running;
    expect(statusLine.getSnapshot()).toBe("Export kit done.");
  });

  it("tells subscribers of a new text, but not of the same text again, and clears", () => {
    let calls = 0;
    const off = statusLine.subscribe(() => calls++);
    setStatus("Loaded 16 sounds, 2 patterns");
    setStatus("Loaded 16 sounds, 2 patterns");
    clearStatus();
    off();
    setStatus("after unsubscribing");
    expect(calls).toBe(2);
    expect(statusLine.getSnapshot()).toBe("after unsubscribing");
  });
});
