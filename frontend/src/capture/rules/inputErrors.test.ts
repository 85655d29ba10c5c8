import { describe, expect, it } from "vitest";
import { CommandError } from "../../ipc";
import { inputErrorKind, inputErrorText } from "./inputErrors";

const dom = (name: string) => Object.assign(new Error("x"), { name });
const native = (code: string) => new CommandError("plugin:audio-in|start", { kind: "library", code, message: "pulsesrc: failed" });

describe("input errors", () => {
  it.each([
    [dom("NotAllowedError"), "Microphone Access Blocked"],
    [native("denied"), "Microphone Access Blocked"],
    [dom("NotFoundError"), "No Audio Input Found"],
    [native("no-input"), "No Audio Input Found"],
    [dom("NotReadableError"), "Microphone In Use"],
    [native("busy"), "Microphone In Use"],
    [dom("OverconstrainedError"), "Audio Input Not Compatible"],
    [native("format"), "Audio Input Not Compatible"],
    [dom("SecurityError"), "Microphone Request Blocked"],
    [dom("AbortError"), "Microphone Request Cancelled"],
    [native("failed"), "Audio Input Error"],
  ])("%o reads %s", (error, title) => {
    expect(inputErrorText(inputErrorKind(error)!, error).title).toBe(title);
  });

  it("adds the error's own text to an unknown input error", () => {
    expect(inputErrorText("other", native("failed")).body).toMatch(/ Details: pulsesrc: failed$/);
    expect(inputErrorText("other", "").body).not.toMatch(/Details/);
  });

  it("leaves errors that aren't about the input to the caller", () => {
    expect(inputErrorKind(new Error("already recording"))).toBeNull();
    expect(inputErrorKind(new CommandError("x", { kind: "library", code: "not-found", message: "m" }))).toBeNull();
  });
});
