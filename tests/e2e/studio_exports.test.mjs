// What the Studio saves into Downloads, in the real app: the Microtonic presets (a second export
// of the day numbered "(2)") and drum patch of the House Kit, and a bounce of a pattern that
// matches, within 2 LSB, a mix rebuilt here from voltane-cli's renders of the same hits.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { launchApp, until, binary } from "./lib/app.mjs";
import { uiDriver } from "./lib/ui.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const fixtures = resolve(dirname(new URL(import.meta.url).pathname), "..", "..", "frontend", "src", "studio", "export", "fixtures");
const RATE = 44100;

let app;
let ui;
let downloads;
before(async () => {
  app = await launchApp({ testPage: false });
  ui = uiDriver(app);
  downloads = join(app.root, "Downloads");
  await ui.completeFirstRun();
  await ui.waitFor("studio-grid");
});
after(async () => {
  await app?.close();
});

const filesIn = () => (existsSync(downloads) ? readdirSync(downloads).sort() : []);

test("Export for Microtonic saves the House Kit's presets, and a second export of the day as (2)", async () => {
  for (const withB of [false, true]) {
    const before = filesIn().length;
    await ui.click("export-microtonic");
    if (withB) await ui.click("export-microtonic-b");
    await ui.click("export-microtonic-confirm");
    await until(() => filesIn().length === before + (withB ? 4 : 2), "the presets in Downloads", 20000);
  }
  const names = filesIn();
  const day = names[0].match(/^Kit (\d{4}-\d{2}-\d{2}) /)?.[1];
  assert.ok(day, names.join(", "));
  assert.deepEqual(names, [`Kit ${day} (2) 1-8 B.mtpreset`, `Kit ${day} (2) 1-8.mtpreset`, `Kit ${day} (2) 9-16 B.mtpreset`, `Kit ${day} (2) 9-16.mtpreset`, `Kit ${day} 1-8.mtpreset`, `Kit ${day} 9-16.mtpreset`]);
  const same = (saved, expected) => assert.ok(readFileSync(join(downloads, saved)).equals(readFileSync(join(fixtures, expected))), `${saved} is ${expected}`);
  for (const copy of ["", " (2)"]) {
    same(`Kit ${day}${copy} 1-8.mtpreset`, "House Kit 1-8.mtpreset");
    same(`Kit ${day}${copy} 9-16.mtpreset`, "House Kit 9-16.mtpreset");
  }
  same(`Kit ${day} (2) 1-8 B.mtpreset`, "House Kit 1-8 B.mtpreset");
  same(`Kit ${day} (2) 9-16 B.mtpreset`, "House Kit 9-16 B.mtpreset");
  await until(async () => /Saved 4 presets to .*Downloads, numbered \(2\) so earlier ones stay\./.test(await ui.text()), "the numbered set's toast");

  await ui.click("studio-tab-synth");
  await ui.click("export-mtdrum");
  await until(() => existsSync(join(downloads, "Kick.mtdrum")), "Kick.mtdrum in Downloads");
  same("Kick.mtdrum", "Kick.mtdrum");
});

// voltane-cli's render of one hit: mono float samples at 44100 Hz.
function renderHit(params, velocity) {
  const folder = mkdtempSync(join(tmpdir(), "voltane-hit-"));
  try {
    const out = join(folder, "hit.f32");
    execFileSync(cli, ["call", "po32_synth_hit", "--args", JSON.stringify({ params, velocity, sampleRate: RATE }), "--out", out]);
    const bytes = readFileSync(out);
    return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The mix of one sound's hits at `times` (seconds), each cut by the next with a 5 ms fade, as
// 16-bit values (the WAV's own conversion: positives × 32767, negatives × 32768, truncated).
function rebuiltMix(hit, times, gain, seconds) {
  const at = (t) => Math.round(t * RATE);
  const length = Math.max(Math.ceil(seconds * RATE - 1e-6), at(times.at(-1)) + hit.length);
  const mix = new Float64Array(length);
  times.forEach((time, i) => {
    const start = at(time);
    const next = times[i + 1];
    const end = next === undefined ? start + hit.length : Math.min(start + hit.length, at(next));
    const fadeStart = next === undefined ? end : at(Math.max(time, next - 0.005));
    for (let n = start; n < end; n++) {
      const fade = n < fadeStart ? 1 : (at(next) - n) / (at(next) - fadeStart);
      mix[n] += hit[n - start] * gain * fade;
    }
  });
  const peak = mix.reduce((p, x) => Math.max(p, Math.abs(x)), 0);
  const scale = peak > 1 ? 0.98 / peak : 1;
  return Array.from(mix, (x) => Math.trunc(Math.max(-1, Math.min(1, x * scale)) * (x < 0 ? 32768 : 32767)));
}

test("a bounce of sound 1 on steps 1, 5, 9 and 13 at 120 BPM is the two loops voltane-cli's hits make", async () => {
  // An empty pattern at 120 BPM outside chain mode, so the bounce plays it twice.
  await ui.click("studio-tab-chain");
  await ui.click("chain-clear");
  await ui.click("pattern-10");
  await ui.click("studio-tab-grid");
  await ui.type("tempo-input", "\uE015\uE015\uE015\uE015", { replace: false });
  assert.equal(await ui.textOf("tempo-input"), "120");
  for (const step of [1, 5, 9, 13]) await ui.click(`step-1-${step}`);
  assert.equal((await ui.textOf("studio-bounce")).trim(), "Bounce the pattern (x2 loops) to a WAV");

  await ui.click("studio-bounce");
  await until(async () => (await ui.textOf("status-line")) === "Bounce done.", "the bounce", 60000);
  const wav = readFileSync(join(downloads, "po32-bounce.wav"));
  assert.equal(wav.toString("latin1", 0, 4), "RIFF");
  assert.deepEqual([wav.readUInt16LE(22), wav.readUInt32LE(24), wav.readUInt16LE(34)], [1, RATE, 16]);
  const samples = Array.from({ length: wav.readUInt32LE(40) / 2 }, (_, i) => wav.readInt16LE(44 + 2 * i));

  // The Studio's morph 0 and velocity 100 play end A of the kick; unaccented steps play at 0.7.
  const kick = JSON.parse(readFileSync(join(fixtures, "house-kit-params.json"), "utf8"))[0].a;
  const expected = rebuiltMix(renderHit(kick, 100), [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5], 0.7, 4);
  assert.equal(samples.length, expected.length);
  let worst = 0;
  samples.forEach((value, n) => (worst = Math.max(worst, Math.abs(value - expected[n]))));
  assert.ok(worst <= 2, `largest difference ${worst} LSB`);
  assert.ok(expected.some((value) => Math.abs(value) > 1000), "the kick is heard");
});
