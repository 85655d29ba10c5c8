// Receiving from the PO-32 on the Transfer page, in the real app: a backup rendered by
// voltane-cli and opened with "Open Transfer WAV" reads whole and loads into the Studio as the
// same sounds; two recordings of one backup, each cut in a different place, come through as two
// takes; a recording of another backup is refused; and a backup played into the app's microphone
// through a real sound server is recorded, stops on the silence after it and loads. The receive
// panel and the takes card are kept as pictures in a light and a dark theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { until, artifacts, binary } from "./lib/app.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const RATE = 44100;
const PARAM_KEYS = ["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"];

// A backup of 16 sounds that differ from each other and from the Studio's House Kit, three
// patterns and a chain; `seed` makes another backup.
function snapshotArgs(seed) {
  const params = (n) => Object.fromEntries(PARAM_KEYS.map((key, i) => [key, ((n * 7 + i * 5 + seed * 3) % 23) / 22]));
  const pattern = (patternNumber) => ({
    patternNumber,
    steps: [
      { step: 0, instrument: 1, fillRate: 1, accent: true },
      { step: 4, instrument: 1, fillRate: 1, accent: false },
      { step: 2 + patternNumber, instrument: 2 + patternNumber, fillRate: 1, accent: false },
      { step: 10, instrument: 7, fillRate: 2, accent: false },
    ],
  });
  return {
    instruments: Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: params(i), right: params(i + 40), morph: 0 })),
    patterns: [0, 1, 2].map(pattern),
    tempo: 118 + seed,
    swingTimes12: seed % 12,
    patternChain: [0, 1, 2, 1],
    sampleRate: RATE,
  };
}

/** The render of backup `seed` as float samples, and what the CLI decodes from it. */
function render(seed) {
  const argsFile = join(artifacts, `receive-snapshot-${seed}.json`);
  writeFileSync(argsFile, JSON.stringify(snapshotArgs(seed)));
  const raw = join(artifacts, `receive-snapshot-${seed}.f32`);
  execFileSync(cli, ["call", "po32_render_snapshot", "--args-file", argsFile, "--out", raw]);
  const bytes = readFileSync(raw);
  const pcm = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  return pcm;
}

const cliDecode = (...paths) => JSON.parse(execFileSync(cli, ["po32", "decode", ...paths], { encoding: "utf8" }));

/** A recording of `pcm` with a second of quiet either side, silenced from `from` to `to` (fractions of the signal). */
function recording(name, pcm, cut = null) {
  const lead = RATE;
  const samples = new Float32Array(pcm.length + 2 * lead);
  samples.set(pcm, lead);
  if (cut) samples.fill(0, lead + Math.round(cut[0] * pcm.length), lead + Math.round(cut[1] * pcm.length));
  const path = join(artifacts, `${name}.wav`);
  writeFloatWav(path, samples, RATE);
  return path;
}

let sound;
let app;
let ui;
before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

const receiveView = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]')?.dataset.view ?? null;`);
const showing = (wanted, timeoutMs = 60000) => until(async () => (await receiveView()) === wanted, `the receive panel to show ${wanted}`, timeoutMs);
const cardKind = () => app.session.execute(`return document.querySelector('[data-testid="takes-card"]')?.dataset.card ?? null;`);

/** Hands the WAV at `path` to "Open Transfer WAV", as the file chooser would. */
async function openWav(path) {
  const name = path.split("/").at(-1);
  await ui.waitFor("receive-file-input");
  await app.session.execute(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
     const input = document.querySelector('[data-testid="receive-file-input"]');
     const files = new DataTransfer();
     files.items.add(new File([bytes], arguments[0], { type: "audio/wav" }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [name, readFileSync(path).toString("base64")],
  );
  // A result that wasn't kept is only replaced once the user agrees.
  if (await ui.waitFor("receive-question", 1000).then(() => true, () => false)) await confirm();
}

/** Answers the receive side's open question (discard, stop, load part) with its confirming choice. */
async function confirm() {
  await ui.click("receive-question-confirm");
  await until(async () => !(await ui.present("receive-question")), "the question to close");
}

/** Starts afresh, discarding whatever the panel holds. */
async function startOver() {
  const view = await receiveView();
  if (view === "takes") {
    await ui.click("takes-start-over");
    if (await ui.waitFor("receive-question", 2000).then(() => true, () => false)) await confirm();
    await showing("idle");
  }
}

/** The Studio's snapshot as its saved session holds it. */
function studioSnapshot() {
  return app.session.executeAsync(
    `const open = indexedDB.open("po-voltane");
     open.onsuccess = () => {
       const get = open.result.transaction("session").objectStore("session").get("studio");
       get.onsuccess = () => arguments[0](get.result?.snapshot ?? null);
       get.onerror = () => arguments[0](null);
     };
     open.onerror = () => arguments[0](null);`,
  );
}

const endOf = (snapshot, patch) => {
  const sound = snapshot.instruments.find((i) => i.instrument === patch.instrument);
  return patch.side === 1 ? sound.right : sound.left;
};
const sameEnd = (a, b) => PARAM_KEYS.every((key) => Math.abs(a[key] - b[key]) < 1e-6);
const endName = (patch) => `sound ${patch.instrument} ${patch.side ? "B" : "A"}`;

/** Where the Studio's sounds differ from the received sound ends; empty when every end is the Studio's, to the float. */
function soundDifferences(snapshot, decoded) {
  return decoded.patches.filter((patch) => !sameEnd(endOf(snapshot, patch), patch.params)).map(endName);
}

/**
 * Loads the shown result into the Studio and waits until the Studio's saved session holds the
 * sounds of `decoded` (it saves half a second after a change); back on the Transfer page after.
 */
async function loadInStudio(decoded, differencesOf = soundDifferences) {
  await ui.click("receive-load-studio");
  if (await ui.waitFor("receive-question", 1500).then(() => true, () => false)) await confirm();
  await ui.waitFor("page-studio");
  let differences = ["no saved session"];
  const snapshot = await until(async () => {
    const saved = await studioSnapshot();
    differences = saved ? differencesOf(saved, decoded) : ["no saved session"];
    return differences.length === 0 ? saved : null;
  }, "the Studio to hold the received sounds", 15000).catch(() => assert.fail(`the Studio's sounds are not the received ones: ${differences.slice(0, 5).join("; ")}`));
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
  return snapshot;
}

/** Keeps a picture with the receive panel's lower part (its card or result) in view. */
async function picture(name) {
  await app.session.execute(
    `const shown = document.querySelector('[data-testid="receive-result"], [data-testid="takes-card"], [data-testid="receive-capturing"], [data-testid="receive-section"]');
     shown?.scrollIntoView({ block: "end" });`,
  );
  await sleep(400);
  await ui.keepScreenshot(name);
}

let whole; // backup 1: its render and what the CLI decodes from it
function backup() {
  if (whole) return whole;
  const pcm = render(1);
  whole = { pcm, decoded: cliDecode(recording("receive-whole", pcm)) };
  return whole;
}

test("a rendered backup opened with Open Transfer WAV is ready and loads into the Studio as the same sounds", async () => {
  const { decoded } = backup();
  assert.equal(decoded.done, true);
  assert.equal(decoded.patches.length, 32);
  await openWav(join(artifacts, "receive-whole.wav"));
  await showing("done");
  assert.equal(await ui.textOf("receive-result-title"), "Backup Ready");
  assert.match(await ui.textOf("receive-result-summary"), /16 sounds, 3 patterns and the timing came through\./);
  assert.equal(await ui.textOf("receive-name"), "receive-whole");
  await picture("receive-done-default");

  const studio = await loadInStudio(decoded);
  assert.equal(studio.tempo, 119);
  assert.deepEqual(studio.patternChain, [0, 1, 2, 1]);
  // Loaded results are kept: the page can be left without a question.
  assert.equal(await receiveView(), "done");

  // Save Recording WAV writes the take as a 16-bit WAV that reads as the same backup.
  await ui.click("receive-save-wav");
  const downloads = join(app.root, "Downloads");
  const saved = await until(() => (existsSync(downloads) ? readdirSync(downloads).find((name) => /^po32-capture-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.wav$/.test(name)) : null), "the recording in Downloads", 20000);
  assert.match(await ui.text(), new RegExp(`Saved the recording to .*${saved}`));
  assert.deepEqual(cliDecode(join(downloads, saved)).patches, decoded.patches);
});

test("two recordings of one backup, cut in different places, come through as two takes", async () => {
  const { pcm, decoded } = backup();
  const endCut = recording("receive-take-end-cut", pcm, [0.65, 1]);
  const middleCut = recording("receive-take-middle-cut", pcm, [0.25, 0.35]);
  assert.equal(cliDecode(endCut, middleCut).outcome, "complete", "the CLI merges the two cut recordings whole");

  await openWav(endCut);
  await showing("takes");
  assert.equal(await cardKind(), "onePlayNeeded");
  assert.equal(await ui.textOf("takes-card-title"), "One More Play Needed");
  assert.match(await ui.textOf("takes-card-body"), /^Take 1 is kept, but the backup didn't come through in full: it breaks off at 0:\d\d\./);
  await picture("receive-takes-one-more-default");

  await openWav(middleCut);
  await showing("done");
  assert.equal(await ui.textOf("takes-card-title"), "Backup Recovered From 2 Takes");
  assert.equal(await ui.textOf("receive-result-title"), "Backup Ready");
  await picture("receive-takes-recovered-default");
  await loadInStudio(decoded);
});

test("a recording of another backup as the second take is refused", async () => {
  await startOver();
  const other = recording("receive-other-backup", render(2));
  await openWav(join(artifacts, "receive-take-end-cut.wav"));
  await showing("takes");
  await openWav(other);
  await until(async () => (await cardKind()) === "differentBackup", "the different-backup card", 60000);
  assert.equal(await ui.textOf("takes-card-title"), "Take 2 Is a Different Backup");
  assert.equal(
    await ui.textOf("takes-card-body"),
    "Nothing has been loaded or saved. Take 2 came through in full on its own, so you can use it as the backup the PO\u201132 holds now.",
  );
  await picture("receive-takes-different-default");
  await ui.click("takes-use-take");
  await showing("done");
  assert.equal(await ui.textOf("receive-result-title"), "Backup Ready");

  // The result wasn't saved or loaded: leaving asks, "Keep" stays, "Discard" leaves without it.
  await ui.click("nav-library");
  await ui.waitFor("receive-question");
  assert.match(await ui.textOf("receive-question"), /Discard[\s\S]*Keep|Keep[\s\S]*Discard/);
  await ui.click("receive-question-cancel");
  await until(async () => !(await ui.present("receive-question")), "the question to close");
  assert.equal(await receiveView(), "done");
  await ui.click("nav-library");
  await confirm();
  await ui.waitFor("page-library");
  await ui.click("nav-transfer");
  await showing("idle");
});

test("a backup played into the microphone is recorded, stops after the silence and loads", async () => {
  // Another backup than the one the Studio holds by now, so loading it changes every sound.
  const pcm = render(3);
  const played = recording("receive-played", pcm);
  const decoded = cliDecode(played);
  const capture = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]').dataset.capture;`);
  await ui.tap("receive-record");
  await until(async () => ["lead-in", "armed"].includes(await capture()), "the lead-in", 15000);
  await picture("receive-lead-in-default");
  await until(async () => (await capture()) === "armed", "the armed state", 15000);
  const playing = sound.playIntoApp(played);
  await until(async () => (await capture()) === "recording", "the take to start on the sound", 15000);
  await sleep(3000);
  await picture("receive-recording-default");
  await playing;
  // Nothing stops the take but the quiet after the backup.
  const view = await until(async () => {
    const shown = await receiveView();
    return (await capture()) === "idle" && ["done", "takes", "failed"].includes(shown) ? shown : null;
  }, "the take to end by itself and be read", 60000);
  // The shell records the input itself, sample for sample, so one play must read whole.
  assert.equal(view, "done", await ui.text());
  assert.equal(await ui.textOf("receive-result-title"), "Backup Ready");
  assert.match(await ui.textOf("receive-name"), /^PO-32 Backup \d{1,2} [A-Z][a-z]{2} \d{4}, \d\d:\d\d$/);
  await loadInStudio(decoded);
});

test("a recording made at 96 kHz reads as the same backup as the render it was made from", async () => {
  // Another backup than the Studio holds by now, so loading it changes every sound.
  const source = recording("receive-96k-source", render(4));
  const decoded = cliDecode(source);
  const fast = join(artifacts, "receive-96k.wav");
  execFileSync("sox", [source, "-r", "96000", fast]);
  assert.match(execFileSync("sox", ["--i", "-r", fast], { encoding: "utf8" }), /^96000/);
  await openWav(fast);
  await showing("done");
  assert.equal(await ui.textOf("receive-result-title"), "Backup Ready");
  await loadInStudio(decoded);
});

test("the receive panel and the takes card, light and dark", async () => {
  const { pcm } = backup();
  for (const theme of ["studio-daylight", "phosphor"]) {
    await startOver();
    await ui.click("nav-settings");
    // Leaving with a result that wasn't kept asks first.
    if (await ui.waitFor("receive-question", 1000).then(() => true, () => false)) await confirm();
    await ui.click(`theme-option-${theme}`);
    await ui.click("nav-transfer");
    await ui.waitFor("receive-section");
    await startOver();
    await openWav(join(artifacts, "receive-take-end-cut.wav"));
    await showing("takes");
    await picture(`receive-takes-${theme}`);
    await openWav(recording("receive-take-middle-cut", pcm, [0.25, 0.35]));
    await showing("done");
    await picture(`receive-done-${theme}`);
    await ui.click("receive-save-backup");
    await until(async () => /Saved the backup to the Library: all 16 sounds, 3 patterns, tempo and swing\./.test(await ui.text()), "the backup saved");
  }
});
