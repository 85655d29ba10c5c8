// Sending to the PO-32 from the Transfer page, heard through a real sound server: the House Kit
// the app plays decodes to exactly what voltane-cli's render of the same kit decodes to; Stop
// mid-send says where it stopped; Export WAV writes the render itself. The send dialog is kept as
// a picture in every phase, in a light and a dark theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { until, artifacts, binary } from "./lib/app.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";
import { streamGaps } from "./lib/audioAnalysis.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const RATE = 44100;

let sound;
let app;
let ui;
before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await app.session.setWindowRect({ width: 1400, height: 950 });
  await ui.click("nav-transfer");
  await ui.waitFor("send-open");
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

const phase = () => app.session.execute(`return document.querySelector('[data-testid="send-dialog"]')?.dataset.phase ?? null;`);
const inPhase = (wanted, timeoutMs = 30000) => until(async () => (await phase()) === wanted, `the send dialog at ${wanted}`, timeoutMs);

// The House Kit as the Library holds it (added on first start), sent at the Studio's morph 0.
async function houseKitArgs() {
  const item = await until(
    () =>
      app.session.executeAsync(`
        const open = indexedDB.open("po-voltane");
        open.onsuccess = () => {
          const get = open.result.transaction("library").objectStore("library").get("factory-house-kit");
          get.onsuccess = () => arguments[0](get.result ?? null);
          get.onerror = () => arguments[0](null);
        };
        open.onerror = () => arguments[0](null);`),
    "the House Kit in the Library",
  );
  return { instruments: item.data.instruments.map(({ instrument, left, right }) => ({ instrument, left, right, morph: 0 })), sampleRate: RATE };
}

const decode = (path) => JSON.parse(execFileSync(cli, ["po32", "decode", path], { encoding: "utf8" }));

let reference; // the CLI's render of the House Kit: its float PCM, its WAV and what it decodes to
async function referenceRender() {
  if (reference) return reference;
  const args = join(artifacts, "send-kit-args.json");
  writeFileSync(args, JSON.stringify(await houseKitArgs()));
  const raw = join(artifacts, "send-kit-reference.f32");
  execFileSync(cli, ["call", "po32_render_kit", "--args-file", args, "--out", raw]);
  const bytes = readFileSync(raw);
  const pcm = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  const wav = join(artifacts, "send-kit-reference.wav");
  execFileSync(cli, ["po32", "render", "kit", args, "-o", wav]);
  reference = { pcm, wav: readFileSync(wav), seconds: pcm.length / RATE, decoded: decode(wav) };
  return reference;
}

async function openSend(choice) {
  await ui.click(`send-choice`);
  await app.session.execute(
    `[...document.querySelectorAll('[data-testid="send-choice"] label')].find((l) => l.textContent.startsWith(arguments[0])).click();`,
    [choice],
  );
  await ui.click("send-open");
  await ui.waitFor("send-dialog");
  // A real click lands where the button is: wait until the dialog has finished moving in.
  await sleep(400);
}

// Keeps a picture of the window once the dialog's opening transition has settled.
async function picture(name) {
  await sleep(400);
  await ui.keepScreenshot(name);
}

async function closeDialog() {
  await ui.press("\uE00C");
  await until(async () => (await phase()) === null, "the send dialog to close");
}

// The stretches where the app's stream brought nothing while the transfer played: the web view's
// audio thread starved by a busy machine (the signal itself holds no silence).
function droppedStretches(samples) {
  let last = samples.length - 1;
  while (last > 0 && Math.abs(samples[last]) < 1e-7) last--;
  return streamGaps(samples.subarray(0, last + 1), SAMPLE_RATE);
}

// Up to three sends: a take in which the app's output ran dry cannot judge what was sent, and is
// reported and played again; a whole take must decode exactly.
const MOST_TAKES = 3;

test("the House Kit the app plays decodes to what the CLI's render of it decodes to", async (t) => {
  const { seconds, decoded: expected } = await referenceRender();
  assert.equal(expected.done, true);
  assert.equal(expected.patches.length, 32);
  const starved = [];
  for (let take = 1; take <= MOST_TAKES; take++) {
    if ((await phase()) !== null) await closeDialog();
    await openSend("Kit");
    await until(async () => /Takes about 0:\d\d/.test(await ui.textOf("send-length")), "the render");
    const recording = await sound.recordAppOutput(seconds + 3);
    await ui.tap("send-play");
    await inPhase("sending", 10000);
    await inPhase("done", (seconds + 20) * 1000);
    assert.match(await ui.text(), /Kit Sent[\s\S]*Played in full\./);
    const samples = await recording.samples;
    const path = join(artifacts, `send-kit-recorded-${take}.wav`);
    writeFloatWav(path, samples, SAMPLE_RATE);
    const dropped = droppedStretches(samples);
    if (dropped.length > 0) {
      const where = dropped.map(([from, to]) => `${from.toFixed(3)}–${to.toFixed(3)} s`).join(", ");
      starved.push(`take ${take}: ${where}`);
      t.diagnostic(`take ${take}: the app's output ran dry at ${where}; playing it again`);
      continue;
    }
    const heard = decode(path);
    assert.equal(heard.done, true, "the recording reaches the transfer's end");
    assert.equal(heard.recovery?.skippedEvents ?? 0, 0);
    assert.deepEqual(heard.patches, expected.patches);
    return;
  }
  assert.fail(`the app's output ran dry in every take, so no take was whole: ${starved.join("; ")}`);
});

test("Export WAV writes the render itself", async () => {
  const { pcm, wav } = await referenceRender();
  if ((await phase()) === null) await openSend("Kit");
  await until(async () => !(await app.session.execute(`return document.querySelector('[data-testid="send-export-wav"]').disabled;`)), "the render");
  await ui.click("send-export-wav");
  const path = join(app.root, "Downloads", "po32-kit.wav");
  await until(() => existsSync(path) && readFileSync(path).length === 44 + pcm.length * 2, "po32-kit.wav in Downloads", 20000);
  const saved = readFileSync(path);
  assert.ok(saved.subarray(0, 44).equals(wav.subarray(0, 44)), "the same header as the CLI's WAV of the render");
  // Every sample is the render's float, clamped, scaled by 32768 below zero and 32767 above, the
  // fraction dropped toward zero.
  const wrong = [];
  for (let i = 0; i < pcm.length && wrong.length < 5; i++) {
    const x = Math.max(-1, Math.min(1, pcm[i]));
    const want = Math.trunc(x < 0 ? x * 32768 : x * 32767);
    if (saved.readInt16LE(44 + 2 * i) !== want) wrong.push(`${i}: ${saved.readInt16LE(44 + 2 * i)} for ${pcm[i]}`);
  }
  assert.deepEqual(wrong, []);
  await closeDialog();
});

test("Stop mid-send says where it stopped", async () => {
  await openSend("Kit");
  await until(async () => /Takes about/.test(await ui.textOf("send-length")), "the render");
  await ui.tap("send-play");
  await inPhase("sending", 10000);
  await until(async () => /^Sent 0:0[2-9]$/.test(await ui.textOf("send-elapsed")), "two seconds sent", 15000);
  await ui.click("send-stop");
  await inPhase("stopped");
  assert.match(await ui.textOf("send-stopped-at"), /^Stopped at 0:0[2-9]\.$/);
  await closeDialog();
});

test("leaving the page while a transfer plays stops it", async () => {
  await openSend("Kit");
  await until(async () => /Takes about/.test(await ui.textOf("send-length")), "the render");
  await ui.tap("send-play");
  await inPhase("sending", 10000);
  await ui.click("nav-studio");
  await ui.waitFor("studio-grid");
  await sleep(300);
  const quiet = await (await sound.recordAppOutput(1)).samples;
  const peak = quiet.reduce((most, value) => Math.max(most, Math.abs(value)), 0);
  assert.ok(peak < 0.01, `the output still sounds (peak ${peak}) after leaving the Transfer page`);
  await ui.click("nav-transfer");
  await ui.waitFor("send-open");
  assert.equal(await phase(), null);
});

test("the send dialog in every phase, light and dark", async () => {
  for (const theme of ["studio-daylight", "phosphor"]) {
    await ui.click("nav-settings");
    await ui.click(`theme-option-${theme}`);
    await ui.click("nav-transfer");

    await openSend("Sound");
    await until(async () => /Takes about/.test(await ui.textOf("send-length")), "the render");
    await picture(`send-ready-${theme}`);
    await ui.tap("send-play");
    await inPhase("sending", 10000);
    await picture(`send-sending-${theme}`);
    await inPhase("done");
    await picture(`send-done-${theme}`);
    await ui.tap("send-play-again");
    await inPhase("sending", 10000);
    await sleep(300);
    await ui.click("send-stop");
    await inPhase("stopped");
    await picture(`send-stopped-${theme}`);
    await closeDialog();

    // An empty pattern cannot be sent: the dialog says why.
    await ui.click("nav-studio");
    await ui.click("pattern-12");
    await ui.click("nav-transfer");
    await openSend("Pattern 12");
    await inPhase("failed");
    assert.equal((await ui.textOf("send-error")).trim(), "Pattern 12 is empty. Turn some steps on first.");
    await picture(`send-failed-${theme}`);
    await closeDialog();
    await ui.click("nav-studio");
    await ui.click("pattern-1");
    await ui.click("nav-transfer");
  }
});

test("the Studio's send menu reports on the status line, and Stop stops it", async () => {
  await ui.click("nav-studio");
  await ui.waitFor("studio-grid");
  const shown = new Set();
  const statusIs = (text, timeoutMs = 30000) =>
    until(
      async () => {
        const now = (await ui.textOf("status-line")).trim();
        shown.add(now);
        return now === text;
      },
      `the status line to read ${text}`,
      timeoutMs,
    );
  await ui.click("studio-send");
  await ui.click("studio-send-sound");
  await statusIs("Sound 1 sent.");
  assert.ok(shown.has("Sending Sound 1..."), [...shown].join(" | "));

  await ui.click("studio-send");
  await ui.click("studio-send-kit");
  await statusIs("Sending Kit...");
  await picture("studio-sending-kit");
  await ui.click("studio-send-stop");
  await statusIs("Transfer stopped.", 5000);
  await ui.waitFor("studio-send");
});
