import { describe, expect, it } from "vitest";
import { checkResultText } from "./checkTexts";
import { compareRestore, failedCheck } from "./compareRestore";

describe("what a finished check says", () => {
  it.each([
    ["a match", compareRestore(new Uint8Array([1, 2]), new Uint8Array([1, 2]), 90), "Restore Checked", "The PO\u201133 holds exactly what was sent. Every part matches."],
    ["a difference three quarters in", compareRestore(new Uint8Array(400), new Uint8Array(300), 100), "The Restore Doesn't Match", "doesn't match what was sent from around 1:15. That is about key 13 of"],
    ["a difference in the first byte", compareRestore(new Uint8Array([1]), new Uint8Array([2]), 100), "The Restore Doesn't Match", "from around 0:00. That is about key 1 of"],
    ["a whole take that didn't read", failedCheck(95, 100), "Couldn't Read the Check", "ran for the whole restore"],
    ["a take that stopped early", failedCheck(75.9, 100), "Stopped Around 1:15", "stopped before the whole backup came through"],
  ])("%s", (_, result, title, body) => {
    const text = checkResultText(result);
    expect(text.title).toBe(title);
    expect(text.body).toContain(body);
  });

  it("tells why a take couldn't be read when the channels say so", () => {
    expect(checkResultText(failedCheck(3, 100), "One channel of this recording is silent.").body).toContain("couldn't compare it. One channel of this recording is silent. Record");
  });
});
