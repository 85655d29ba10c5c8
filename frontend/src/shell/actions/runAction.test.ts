import { describe, expect, it } from "vitest";
import { CommandError } from "../../ipc";
import { errorText, runAction } from "./runAction";
import { UserFacingError } from "./userFacingError";
import { FRIENDLY_MESSAGES } from "./friendlyMessages";

function recorder() {
  const logged: string[] = [];
  const shown: string[] = [];
  return { logged, shown, reporting: { logError: (l: string) => logged.push(l), showError: (m: string) => shown.push(m) } };
}

describe("labelled actions", () => {
  it("logs the raw error under its label and shows the friendly message", async () => {
    const r = recorder();
    const result = await runAction("save WAV", FRIENDLY_MESSAGES.saveWav, async () => {
      throw new CommandError("x", { kind: "plain", message: "Error: disk full" });
    }, r.reporting);
    expect(result).toBeUndefined();
    expect(r.logged).toEqual(["[save WAV] disk full"]);
    expect(r.shown).toEqual([FRIENDLY_MESSAGES.saveWav]);
  });

  it("shows the interface's own user-facing text", async () => {
    const r = recorder();
    await runAction("send", "friendly", async () => {
      throw new UserFacingError("I need at least one pattern to send.");
    }, r.reporting);
    expect(r.shown).toEqual(["I need at least one pattern to send."]);
  });

  it("passes results through", async () => {
    const r = recorder();
    expect(await runAction("x", "y", async () => 42, r.reporting)).toBe(42);
    expect(r.logged).toEqual([]);
    expect(errorText("Error: plain")).toBe("plain");
  });
});
