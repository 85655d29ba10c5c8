// Hearing, exporting and sending what the Library keeps, in the real app: the House Kit's
// audition heard through a real sound server (16 hits, one every 330 ms, each cut short), its
// Export for Microtonic saving the same presets the Studio saves, named after the item, its
// transfer WAV equal to the Transfer page's, and Send handing it to the Transfer page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { until, artifacts } from "./lib/app.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { onsetTimes } from "./lib/audioAnalysis.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const fixtures = resolve(dirname(new URL(import.meta.url).pathname), "..", "..", "frontend", "src", "studio", "export", "fixtures");
const STEP = 0.33;

let sound;
let app;
let ui;
before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await ui.click("nav-library");
  await ui.waitFor("library-row-0");
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

const auditionLabel = () => app.session.execute(`return document.querySelector('[data-testid="library-audition-0"]').getAttribute("aria-label");`);

test("the House Kit's audition plays its 16 sounds one every 330 ms, then offers to play again", async () => {
  assert.equal(await auditionLabel(), "Audition kit (all 16 sounds): “House Kit”");
  const recording = await sound.recordAppOutput(8);
  // A real click: the web view only lets audio start from a user's gesture.
  await ui.tap("library-audition-0");
  await until(async () => (await auditionLabel()) === "Stop Audition", "the audition to play");
  await until(async () => (await auditionLabel()) !== "Stop Audition", "the audition to end", 15000);
  const samples = await recording.samples;
  writeFloatWav(join(artifacts, "library-audition.wav"), samples, SAMPLE_RATE);

  // The hits follow each other without a pause, so only the first starts after silence; the rest
  // are found by their cuts: just before each 330 ms mark the previous hit has faded to nothing.
  const [first] = onsetTimes(samples, SAMPLE_RATE, { threshold: 0.02 });
  assert.ok(first !== undefined, "the audition was heard");
  const at = (seconds) => Math.round((first + seconds) * SAMPLE_RATE);
  const peak = (from, to) => samples.subarray(from, to).reduce((most, x) => Math.max(most, Math.abs(x)), 0);
  // A cut has faded when, close to its mark, a moment is far quieter than the hit was just before
  // its 5 ms fade began. The search reaches 20 ms either side, as a busy web view may shift its
  // stream; the spacing of the cuts found then tells whether the audition kept its 330 ms.
  const ms = (t) => Math.round((t * SAMPLE_RATE) / 1000);
  const cutNear = (mark) => {
    const before = peak(at(mark) - ms(25), at(mark) - ms(15));
    for (let n = at(mark) - ms(20); n < at(mark) + ms(20); n++) if (peak(n, n + ms(0.3)) < Math.max(0.005, 0.15 * before)) return n / SAMPLE_RATE;
    return null;
  };
  const cuts = [];
  for (let k = 0; k < 16; k++) {
    assert.ok(peak(at(k * STEP), at((k + 1) * STEP)) > 0.05, `sound ${k + 1} heard in its 330 ms`);
    if (k === 0) continue;
    const cut = cutNear(k * STEP);
    assert.ok(cut !== null, `sound ${k} cut and faded near ${(k * STEP).toFixed(2)} s`);
    cuts.push(cut);
  }
  const spacings = cuts.slice(1).map((t, i) => t - cuts[i]).sort((x, y) => x - y);
  assert.ok(Math.abs(spacings[7] - STEP) < 0.002, `median spacing of the cuts ${spacings[7]}`);
  // Every hit is cut: nothing sounds once the last one has had its 330 ms.
  const tail = samples.subarray(at(16 * STEP + 0.01), at(16 * STEP + 0.5));
  assert.ok(tail.every((x) => Math.abs(x) < 1e-3), "silence after the 16th cut");
});

test("Export for Microtonic from the Library saves the kit's presets named after the item", async () => {
  const downloads = join(app.root, "Downloads");
  await ui.click("library-menu-0");
  await ui.click("library-export-microtonic");
  await until(async () => (await ui.text()).includes("House Kit 9-16.mtpreset"), "the file list");
  await ui.click("export-microtonic-confirm");
  const files = () => (existsSync(downloads) ? readdirSync(downloads).sort() : []);
  await until(() => files().length === 2, "two presets in Downloads", 20000);
  assert.deepEqual(files(), ["House Kit 1-8.mtpreset", "House Kit 9-16.mtpreset"]);
  for (const name of files()) assert.ok(readFileSync(join(downloads, name)).equals(readFileSync(join(fixtures, name))), `${name} is the Studio's export of the House Kit`);
});

test("Export Transfer WAV from the Library saves what the Transfer page exports for the same kit, and Send hands the item over", async () => {
  const downloads = join(app.root, "Downloads");
  const saved = (name) => existsSync(join(downloads, name));
  await ui.click("library-menu-0");
  await ui.click("library-export-wav");
  await until(() => saved("po32-kit-house-kit.wav"), "the library kit's transfer WAV", 30000);

  await ui.click("library-menu-0");
  await ui.click("library-send");
  await ui.waitFor("page-transfer");
  await until(async () => (await ui.text()).includes("From the Library: House Kit (Kit)"), "the hand-over");
  // The Studio's own kit, untouched, is the same House Kit at morph 0: the same signal.
  await ui.click("send-something-else");
  await ui.click("send-export-beside");
  await until(() => saved("po32-kit.wav"), "the Studio kit's transfer WAV", 30000);
  const fromLibrary = readFileSync(join(downloads, "po32-kit-house-kit.wav"));
  assert.ok(fromLibrary.length > 44 + 44100 * 2, "a transfer of some seconds");
  assert.ok(fromLibrary.equals(readFileSync(join(downloads, "po32-kit.wav"))), "the same transfer, byte for byte");
});
