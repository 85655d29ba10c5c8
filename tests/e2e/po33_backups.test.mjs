// The PO-33 Backups page in the real app, on a stereo sound server of the test's own, with backup
// recordings made by the project's test transmitter: a WAV opened through the page shows the
// slot counts voltane-cli decodes from it, and a sound's WAV lands in Downloads as
// po33_export_sound gives it; a mono file and an MP3 are refused with their texts and a PO-32
// backup is handed to the Transfer page; a damaged first take recorded live asks for one more
// play, waits across a restart and is completed by a second take; a take of another backup is
// named as different. The page's states are kept as pictures in a light and a dark theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { artifacts, binary, launchApp, until } from "./lib/app.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { showPo33Pages } from "./lib/po33Pages.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { uiDriver } from "./lib/ui.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const transmitter = resolve(dirname(binary), "..", "po33", "po33_backup_wav");

/** A recording of backup `seed` (damaged at `damageAt` of its body when given) and its path. */
function backupWav(name, seed, damageAt = null) {
  const path = join(artifacts, `po33-backups-${name}.wav`);
  const damage = damageAt === null ? [] : ["--damage-at", String(damageAt)];
  execFileSync(transmitter, [path, "--seed", String(seed), "--rate", String(SAMPLE_RATE), "--sounds", "6", ...damage]);
  return path;
}

const cliDecode = (path) => JSON.parse(execFileSync(cli, ["po33", "decode", path], { encoding: "utf8" }));
const filled = (slots) => slots.filter((slot) => slot.bytes > 0).length;

let sound;
let app;
let ui;

const view = () => app.session.execute(`return document.querySelector('[data-testid="page-po33"]')?.dataset.view ?? null;`);
const showing = (wanted, timeoutMs = 60000) => until(async () => wanted.includes(await view()), `the page to show ${wanted}`, timeoutMs);
const capture = () => app.session.execute(`return document.querySelector('[data-testid="po33-record"]')?.dataset.capture ?? null;`);
const messageTitle = () => app.session.execute(`return document.querySelector('[data-testid="po33-takes"], [data-testid="po33-failed"]')?.querySelector('.mantine-Alert-title')?.innerText.trim() ?? null;`);

async function openPage() {
  await ui.click("nav-po33");
  await ui.waitFor("page-po33", 30000);
}

/** Hands the file at `path` to "Open Backup WAV", as the file chooser would. */
async function openWav(path, type = "audio/wav") {
  await ui.waitFor("po33-file-input");
  await app.session.execute(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
     const input = document.querySelector('[data-testid="po33-file-input"]');
     const files = new DataTransfer();
     files.items.add(new File([bytes], arguments[0], { type: arguments[2] }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [path.split("/").at(-1), readFileSync(path).toString("base64"), type],
  );
}

async function answer(choice) {
  await ui.waitFor("receive-question", 5000);
  await ui.click(`receive-question-${choice}`);
  await until(async () => !(await ui.present("receive-question")), "the question to close");
}

/** Back to the recorder with nothing waiting, discarding a result that wasn't saved. */
async function startOver() {
  if ((await view()) === "done") {
    await ui.click("po33-new-backup");
    if (await ui.waitFor("receive-question", 1500).then(() => true, () => false)) await answer("confirm");
    await showing(["idle"]);
  } else if (await ui.present("po33-start-over")) {
    await ui.click("po33-start-over");
    await showing(["idle"]);
  }
  await ui.waitFor("po33-record-button");
}

async function picture(name, id = "page-po33") {
  await app.session.execute(`document.querySelector('[data-testid="${id}"]')?.scrollIntoView({ block: "start" });`);
  await sleep(400);
  await ui.keepScreenshot(name);
}

/** Records `path` played into the app's input: Record, the lead-in, the play, the quiet after it. */
async function recordLive(path) {
  await ui.tap((await ui.present("po33-record-take")) ? "po33-record-take" : "po33-record-button");
  await until(async () => (await capture()) === "armed", "the armed state", 20000);
  const playing = sound.playIntoApp(path);
  await until(async () => (await capture()) === "recording", "the take to start on the sound", 15000);
  await playing;
  await until(async () => (await capture()) === "idle" && ["done", "takes", "failed"].includes(await view()), "the take to end by itself and be read", 60000);
}

before(async () => {
  ({ sound, app, ui } = await launchWithSound({ channels: 2 }));
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await showPo33Pages(app, ui);
  await openPage();
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

test("a backup WAV opened through the page shows what voltane-cli decodes, and a sound's WAV in Downloads is po33_export_sound's", async () => {
  const path = backupWav("whole", 3);
  const decoded = cliDecode(path);
  await openWav(path);
  await showing(["done"]);
  assert.equal(await ui.textOf("po33-result-summary"), `${filled(decoded.inspection.patterns)} of 16 pattern slots and ${filled(decoded.inspection.sounds)} of 136 sound slots hold data.`);
  assert.equal(await ui.textOf("po33-result-duration"), `${(decoded.report.frames / decoded.report.sampleRate).toFixed(1)} s at ${SAMPLE_RATE} Hz.`);
  await picture("po33-backups-result-default");

  const sound4 = decoded.inspection.sounds.find((slot) => slot.index === 4);
  assert.ok(sound4 && sound4.bytes > 0);
  await ui.click("po33-slot-sound-4");
  await ui.click("po33-slot-wav");
  const downloads = join(app.root, "Downloads");
  const expectedName = "po33-backups-whole-sound-004-provisional.wav";
  await until(() => existsSync(join(downloads, expectedName)), "the sound's WAV in Downloads", 20000);
  const body = join(artifacts, "po33-backups-whole.bin");
  execFileSync(cli, ["po33", "decode", path, "--body-out", body]);
  const exported = join(artifacts, "po33-backups-sound-4.wav");
  execFileSync(cli, ["call", "po33_export_sound", "--body", body, "--header", "po33-selector=4", "--out", exported]);
  assert.deepEqual(readFileSync(join(downloads, expectedName)), readFileSync(exported));
});

test("Open Backup WAV refuses a mono file and an MP3 with their texts, and hands a PO-32 backup to Transfer", async () => {
  await startOver();
  const mono = join(artifacts, "po33-backups-mono.wav");
  writeFloatWav(mono, Float32Array.from({ length: SAMPLE_RATE }, (_, i) => 0.4 * Math.sin(i / 7)), SAMPLE_RATE);
  await openWav(mono);
  await showing(["failed"]);
  assert.equal(await messageTitle(), "Can't Read This File");
  assert.match(await ui.textOf("po33-message"), /^This recording has one channel, and a PO\u201133 backup needs both\./);
  await picture("po33-backups-mono-default");

  const mp3 = join(artifacts, "po33-backups-song.mp3");
  writeFileSync(mp3, Buffer.concat([Buffer.from("ID3\u0004\u0000\u0000\u0000\u0000\u0000\u0000", "latin1"), Buffer.alloc(256, 0x55)]));
  await openWav(mp3, "audio/mpeg");
  await until(async () => /^This is a compressed MP3 recording, and a PO\u201133 backup can only be read from a WAV\./.test(await ui.textOf("po33-message")), "the MP3 refusal");
  assert.equal(await messageTitle(), "Can't Read This File");

  const args = join(artifacts, "po33-backups-po32.json");
  const params = Object.fromEntries(["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"].map((key, i) => [key, (i % 7) / 6]));
  writeFileSync(args, JSON.stringify({ instrument: 3, left: params, right: params, morph: 0, sampleRate: 44100 }));
  const po32 = join(artifacts, "po33-backups-po32.wav");
  execFileSync(cli, ["po32", "render", "instrument", args, "-o", po32]);
  await openWav(po32);
  await showing(["po32"]);
  assert.match(await ui.text(), /This recording is a PO-32 backup, not a PO-33 one\. Open it in Transfer & Import to load its sounds and patterns\./);
  await picture("po33-backups-po32-default");
  await ui.click("po33-open-transfer");
  await ui.waitFor("receive-section", 20000);
  const transferView = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]')?.dataset.view ?? null;`);
  await until(async () => ["done", "takes"].includes(await transferView()), "the Transfer page to read the handed file", 30000);
  await picture("po33-backups-handed-to-transfer-default", "receive-section");
  // The Transfer page holds what it read: leaving asks first.
  await ui.click("nav-po33");
  if (await ui.waitFor("receive-question", 2000).then(() => true, () => false)) await answer("confirm");
  await ui.waitFor("page-po33", 30000);
});

test("a take of another backup is named as different", async () => {
  await startOver();
  await recordLive(backupWav("a-damaged-early", 11, 0.3));
  assert.equal(await view(), "takes", await ui.text());
  assert.equal(await messageTitle(), "One More Play Needed");
  await openWav(backupWav("b-damaged", 12, 0.6));
  await until(async () => (await messageTitle()) === "Take 2 Is a Different Backup", "the different-backup card", 60000);
  await picture("po33-backups-different-default");
});

test("a damaged first take waits across a restart and a second take completes it", async () => {
  const first = backupWav("c-damaged-early", 21, 0.25);
  const second = backupWav("c-damaged-late", 21, 0.7);
  const whole = cliDecode(backupWav("c-whole", 21));
  await startOver();
  await recordLive(first);
  assert.equal(await messageTitle(), "One More Play Needed", await ui.text());
  await picture("po33-backups-one-more-default");

  const root = app.root;
  await app.close({ keepFolders: true });
  app = await launchApp({ root, testPage: false, soundServer: sound });
  ui = uiDriver(app);
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await ui.waitFor("nav-po33", 30000);
  await openPage();
  await until(async () => (await messageTitle()) === "Take 1 Is Waiting", "the waiting take after the restart", 30000);
  assert.match(await ui.textOf("po33-message"), /^You recorded take 1 today at \d{1,2}:\d\d\. It needs one more play of the same backup to finish\.$/);

  await openWav(second);
  await showing(["done"]);
  assert.equal(await ui.textOf("po33-result-summary"), `${filled(whole.inspection.patterns)} of 16 pattern slots and ${filled(whole.inspection.sounds)} of 136 sound slots hold data.`);
  // The two takes join into one body, and the recording joined from them (the later stretch's
  // carrier turned to run on from the take before) decodes back to exactly that body, so it can
  // restore the unit.
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="po33-result"]').dataset.restorable;`), "true");
  assert.equal(await ui.present("po33-result-cant-restore"), false);

  // The result isn't saved: leaving asks, Keep stays and Discard leaves without it.
  await ui.click("nav-settings");
  await answer("cancel");
  assert.equal(await view(), "done");
  await picture("po33-backups-merged-default");
});

test("the page's main states, light and dark", async () => {
  const path = join(artifacts, "po33-backups-whole.wav");
  for (const theme of ["studio-daylight", "phosphor"]) {
    await ui.click("nav-settings");
    if (await ui.waitFor("receive-question", 1500).then(() => true, () => false)) await answer("confirm");
    await ui.click(`theme-option-${theme}`);
    await openPage();
    await startOver();
    await picture(`po33-backups-idle-${theme}`);
    await openWav(path);
    await showing(["done"]);
    await ui.click("po33-slot-sound-2");
    await picture(`po33-backups-result-${theme}`);
    await startOver();
    await openWav(join(artifacts, "po33-backups-mono.wav"));
    await showing(["failed"]);
    await picture(`po33-backups-failed-${theme}`);
  }
});
