// The PO-33 Samples page in the real app: WAV files imported into a melodic and a drum slot are
// exported as one ZIP in Downloads of 48 kHz mono 16-bit WAVs named by slot; "Sample into
// PO-33" counts in and plays the prepared sound through the app's output, where a real sound
// server records it; Clear Slot hands the sound to the Recycle Bin; a sound played into the
// microphone is recorded into a slot; and the kit is there again after a restart. The page is kept as pictures in a light and a dark theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { artifacts, launchApp, until } from "./lib/app.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { showPo33Pages } from "./lib/po33Pages.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { uiDriver } from "./lib/ui.mjs";
import { toneWav, writeFloatWav } from "./lib/wavFile.mjs";

const FILE_RATE = 44100;
const TONE_HZ = 440;
const TONE_SECONDS = 0.5;


let sound;
let app;
let ui;

async function openSamplesPage() {
  // Just after a start the app may still move to its start page, undoing an early click.
  await until(async () => (await ui.present("page-po33-samples")) || (await ui.click("nav-po33-samples"), false), "the Samples page", 20000);
  const loaded = () => app.session.execute(`return !!document.querySelector('[data-testid="page-po33-samples"][data-loaded]');`);
  await until(loaded, "the kit to load", 20000).catch(async (error) => {
    await ui.keepScreenshot("po33-samples-not-loaded");
    throw new Error(`${error.message}; the window shows: ${await ui.text()}`);
  });
}

/** Hands the file `name` with `bytes` to the selected slot's import, as the file chooser would. */
async function importInto(slot, name, bytes) {
  await ui.click(`po33-slot-${slot}`);
  await ui.waitFor("po33-import-input");
  await app.session.execute(
    `const input = document.querySelector('[data-testid="po33-import-input"]');
     const files = new DataTransfer();
     files.items.add(new File([new Uint8Array(arguments[1])], arguments[0], { type: "audio/wav" }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [name, [...bytes]],
  );
  const shown = name.replace(/\.[^.]*$/, "");
  await until(async () => (await ui.textOf(`po33-slot-${slot}`)).includes(shown), `${shown} in slot ${slot}`, 20000);
}

const slotText = (slot) => ui.textOf(`po33-slot-${slot}`);

before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await showPo33Pages(app, ui);
  await openSamplesPage();
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

test("imported sounds export as one ZIP of 48 kHz mono 16-bit WAVs named by slot", async () => {
  await ui.click("po33-export-kit");
  await until(async () => (await ui.text()).includes("Add a sound to a slot first."), "the empty kit's refusal");

  await importInto(1, "Kick Drum.wav", toneWav(TONE_SECONDS, TONE_HZ, FILE_RATE));
  await importInto(9, "Snare: tight.wav", toneWav(3, 220, FILE_RATE));
  assert.match(await ui.textOf("po33-memory-used"), /^\d+\.\d of 40 s$/);

  const started = Date.now();
  await ui.click("po33-export-kit");
  const downloads = join(app.root, "Downloads");
  const zip = join(downloads, "po33-kit-for-ep-voltane.zip");
  await until(async () => existsSync(zip) && /Saved 2 sounds to .*po33-kit-for-ep-voltane\.zip/.test(await ui.text()), "the kit in Downloads", 30000);
  console.log(`Export Kit of 2 slots in the window: ${Date.now() - started} ms`);

  const folder = mkdtempSync(join(artifacts, "po33-kit-"));
  execFileSync("unzip", ["-q", zip, "-d", folder]);
  assert.deepEqual(readdirSync(folder).sort(), ["01 Kick Drum.wav", "09 Snare_ tight.wav"]);
  for (const file of readdirSync(folder)) {
    const info = (flag) => execFileSync("sox", ["--i", flag, join(folder, file)], { encoding: "utf8" }).trim();
    assert.deepEqual([info("-r"), info("-c"), info("-b")], ["48000", "1", "16"], file);
  }
  const kickSeconds = Number(execFileSync("sox", ["--i", "-D", join(folder, "01 Kick Drum.wav")], { encoding: "utf8" }));
  assert.ok(Math.abs(kickSeconds - TONE_SECONDS) < 0.001, `the kick lasts ${kickSeconds} s`);
});

test("Sample into PO-33 counts in and plays the prepared sound through the app's output", async () => {
  await ui.click("po33-slot-1");
  const recording = await sound.recordAppOutput(7);
  await ui.tap("po33-sample-into");
  const seen = new Set();
  await until(async () => {
    const text = await ui.textOf("po33-sampling-text").catch(() => "");
    if (!seen.has(text) && text.startsWith("Keep holding")) await ui.keepScreenshot("po33-sampling");
    seen.add(text);
    return text === "Release record + 1. Slot 1 is sampled.";
  }, "the end of the sampling", 15000);
  assert.ok(seen.has("Hold record + 1 now.") || seen.has("Keep holding record + 1 while it plays."), [...seen].join(" | "));
  assert.ok([...seen].some((text) => /^Get ready to hold record \+ 1 on the PO-33\. [321]…$/.test(text)), [...seen].join(" | "));
  await ui.click("po33-sampling-close");

  const samples = await recording.samples;
  writeFloatWav(join(artifacts, "live-po33-sample-into.wav"), samples, SAMPLE_RATE);
  // The tone, normalised to −1 dBFS, for half a second: count the 10 ms windows it fills.
  const windowFrames = SAMPLE_RATE / 100;
  let loud = 0;
  let peak = 0;
  for (let at = 0; at + windowFrames <= samples.length; at += windowFrames) {
    let top = 0;
    for (let i = at; i < at + windowFrames; i++) top = Math.max(top, Math.abs(samples[i]));
    peak = Math.max(peak, top);
    if (top > 0.5) loud++;
  }
  assert.ok(Math.abs(peak - 10 ** (-1 / 20)) < 0.05, `the output peaks at ${peak}`);
  assert.ok(loud >= 48 && loud <= 52, `the tone fills ${loud} windows of 10 ms`);
});

test("pictures of the page in a light and a dark theme", async () => {
  for (const theme of ["studio-daylight", "phosphor"]) {
    await ui.click("nav-settings");
    await ui.click(`theme-option-${theme}`);
    await openSamplesPage();
    await ui.click("po33-slot-9");
    await sleep(400);
    await ui.keepScreenshot(`po33-samples-${theme}`);
  }
});

test("Clear Slot hands the sound to the Recycle Bin", async () => {
  await ui.click("po33-slot-9");
  await ui.click("po33-clear-slot");
  await until(async () => (await ui.text()).includes("Moved “Snare: tight” to the Recycle Bin."), "the Undo offer", 15000);
  assert.match(await slotText(9), /Empty/);
  const entries = JSON.parse(await ui.shell("plugin:kestrel-library|recycle_list"));
  const binned = entries.filter((entry) => entry.kind === "po33.sound");
  assert.deepEqual(binned.map((entry) => entry.name), ["Snare: tight"]);
  assert.deepEqual(binned[0].item.members.map((member) => member.role).sort(), ["samples", "slot"]);
});

test("an AIFF file imports, whether or not the system has a decoder for it", async () => {
  const aiff = join(artifacts, "po33-tone.aiff");
  execFileSync("sox", ["-n", "-r", "22050", "-c", "1", "-b", "16", aiff, "synth", "0.75", "sine", "330"]);
  await importInto(3, "Tone.aiff", readFileSync(aiff));
  assert.match(await slotText(3), /0\.8 s/);
});

test("Record from Microphone puts what the microphone hears into the slot", async () => {
  const tone = join(artifacts, "po33-mic-tone.wav");
  writeFloatWav(tone, Float32Array.from({ length: SAMPLE_RATE }, (_, i) => 0.5 * Math.sin((2 * Math.PI * 660 * i) / SAMPLE_RATE)), SAMPLE_RATE);
  await ui.click("po33-slot-2");
  await ui.tap("po33-record");
  await ui.waitFor("po33-recording");
  await sleep(300);
  await sound.playIntoApp(tone);
  await ui.tap("po33-record-stop");
  await until(async () => (await slotText(2)).includes("Recording 2"), "the recording in slot 2", 15000);
  const seconds = Number((await slotText(2)).match(/([\d.]+) s/)?.[1]);
  assert.ok(seconds >= 1, `slot 2 holds ${seconds} s`);
});

test("the kit is kept across a restart, its samples as raw floats in the app's data folder", async () => {
  const kitFolder = join(app.dataDir, "po33-kits", "kit");
  const files = readdirSync(kitFolder).filter((name) => name.startsWith("slot-1-"));
  assert.equal(files.length, 1);
  assert.match(files[0], /^slot-1-[0-9a-f-]+\.f32$/);
  // The web view decodes at the file's rate or at its output's.
  const frames = statSync(join(kitFolder, files[0])).size / 4;
  assert.ok([FILE_RATE, SAMPLE_RATE].some((rate) => frames === Math.round(TONE_SECONDS * rate)), `${frames} frames`);

  const root = app.root;
  await app.close({ keepFolders: true });
  app = await launchApp({ root, testPage: false, soundServer: sound });
  ui = uiDriver(app);
  await openSamplesPage();
  assert.match(await slotText(1), /Kick Drum/);
  assert.match(await slotText(2), /Recording 2/);
  assert.match(await slotText(9), /Empty/);
});
