// Every drum the Microtonic export writes for the House Kit, read back by the back end's own
// drum parser, gives the sound's parameters again. The exported texts are the export's expected
// files (the front end's tests hold the export to them byte for byte), so no app is started.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

const binary = process.env.VOLTANE_BIN;
if (!binary) throw new Error("VOLTANE_BIN must name the built voltane program");
const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const fixtures = resolve(dirname(new URL(import.meta.url).pathname), "..", "..", "frontend", "src", "studio", "export", "fixtures");
const kit = JSON.parse(readFileSync(join(fixtures, "house-kit-params.json"), "utf8"));

// A preset's drums: each runs from its "Name" line to the line closing its block.
function presetDrums(text) {
  const lines = text.split("\r\n");
  return lines.flatMap((line, i) => {
    if (!line.startsWith("\t\t\tName: ")) return [];
    const end = lines.indexOf("\t\t}", i);
    return [lines.slice(i, end).join("\n")];
  });
}

// Parses every text in one run of the CLI; answers the parameter records in order.
function parseAll(texts) {
  const folder = mkdtempSync(join(tmpdir(), "voltane-mtdrum-"));
  try {
    const script = join(folder, "calls.json");
    writeFileSync(script, JSON.stringify(texts.map((text) => ({ command: "po32_parse_mtdrum", args: { text } }))));
    const lines = execFileSync(cli, ["call-seq", script], { encoding: "utf8" }).trim().split("\n");
    return lines.map((line, i) => {
      const answer = JSON.parse(line);
      assert.equal(answer.ok, true, `drum ${i}: ${JSON.stringify(answer.error)}`);
      return answer.json;
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function assertSameParams(parsed, expected, what) {
  assert.deepEqual(Object.keys(parsed).sort(), Object.keys(expected).sort(), what);
  for (const [key, value] of Object.entries(expected)) {
    // A level of 0 is written as the quietest level Microtonic shows, which reads back as about 0.005.
    const tolerance = key === "level" && value === 0 ? 0.006 : 1e-3;
    assert.ok(Math.abs(parsed[key] - value) <= tolerance, `${what} ${key}: exported ${value}, read back ${parsed[key]}`);
  }
}

test("every drum of the House Kit's preset pairs reads back as its sound's end", () => {
  const cases = [
    ["House Kit 1-8.mtpreset", "a", 0],
    ["House Kit 9-16.mtpreset", "a", 8],
    ["House Kit 1-8 B.mtpreset", "b", 0],
    ["House Kit 9-16 B.mtpreset", "b", 8],
  ].flatMap(([file, end, first]) => {
    const drums = presetDrums(readFileSync(join(fixtures, file), "utf8"));
    assert.equal(drums.length, 8, file);
    return drums.map((text, k) => ({ text, expected: kit[first + k][end], what: `${file} drum ${k + 1} (${kit[first + k].name})` }));
  });
  const parsed = parseAll(cases.map((c) => c.text));
  cases.forEach(({ expected, what }, i) => assertSameParams(parsed[i], expected, what));
});

test("the .mtdrum files read back as end A of their sounds", () => {
  const sounds = kit.filter((sound) => ["Kick", "Shaker"].includes(sound.name));
  const parsed = parseAll(sounds.map((sound) => readFileSync(join(fixtures, `${sound.name}.mtdrum`), "utf8")));
  sounds.forEach((sound, i) => assertSameParams(parsed[i], sound.a, `${sound.name}.mtdrum`));
});
