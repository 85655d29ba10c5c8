import { describe, expect, it } from "vitest";
import { defaultParams, paramDefinition } from "../../model/params";
import type { ParamKey } from "../../model/types";
import { readTypedEntry } from "./typedEntry";

const end = defaultParams();

describe("typed parameter entry", () => {
  it.each<{ key: ParamKey; text: string; value: number }>([
    { key: "distAmt", text: " 25 % ", value: 0.25 },
    { key: "eqGain", text: "+20 dB", value: 0.75 },
    { key: "level", text: "-inf", value: 0 },
    { key: "oscVel", text: "300", value: 1 },
  ])("sets $key to $value for “$text”", ({ key, text, value }) => {
    expect(readTypedEntry(paramDefinition(key), text, end)).toEqual({ value });
  });

  it.each<{ key: ParamKey; text: string; refusal: string }>([
    { key: "eqFreq", text: "loud", refusal: "I couldn't read “loud” for EQ Freq. Type a number, with a unit if you like." },
    { key: "nfilQ", text: " -3 ", refusal: "I couldn't read “-3” for Reso. Type a number, with a unit if you like." },
    { key: "oscDcy", text: "5 hz", refusal: "I couldn't read “5 hz” for Decay. Type a number, with a unit if you like." },
  ])("refuses “$text” for $key", ({ key, text, refusal }) => {
    expect(readTypedEntry(paramDefinition(key), text, end)).toEqual({ refusal });
  });
});
