// Saved PO-33 backups in the real app, on a stereo sound server of the test's own: a backup
// recording made by the project's test transmitter is opened with Open Backup WAV and saved to
// the library with the same raw body voltane-cli reads, "Restore to PO-33" plays it to the
// app's output, where the server records it and voltane-cli decodes the recording to the same
// body; "Check the Restore" hears the same backup played into the app as a match and another
// backup as a mismatch; deleting a saved backup hands it to the Recycle Bin with its record, raw
// body and recording, restoring it from the bin brings the same bytes back, and Undo takes a
// deletion back at once. The dialogs and the saved list are kept as pictures in a light and a
// dark theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { artifacts, binary, until } from "./lib/app.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { showPo33Pages } from "./lib/po33Pages.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const transmitter = resolve(dirname(binary), "..", "po33", "po33_backup_wav");

/** A backup recording of `seed` at the sound server's rate, and what voltane-cli decodes from it. */
function backupRecording(seed) {
  const wav = join(artifacts, `po33-restore-backup-${seed}.wav`);
  const body = join(artifacts, `po33-restore-backup-${seed}.bin`);
  execFileSync(transmitter, [wav, "--seed", String(seed), "--rate", String(SAMPLE_RATE)]);
  const header = JSON.parse(execFileSync(cli, ["po33", "decode", wav, "--body-out", body], { encoding: "utf8" }));
  return { wav, body: readFileSync(body), header, seconds: header.report.frames / header.report.sampleRate };
}

/** What voltane-cli decodes from a recording: its raw body, or null when it holds no backup. */
function cliBody(wav, name) {
  const out = join(artifacts, `${name}.bin`);
  try {
    execFileSync(cli, ["po33", "decode", wav, "--body-out", out], { stdio: ["ignore", "ignore", "pipe"] });
  } catch {
    return null;
  }
  return readFileSync(out);
}

let sound;
let app;
let ui;
let first;
let second;

const bodyShows = (text, timeoutMs = 15000) => until(async () => (await ui.text()).includes(text), `the window to show ${text}`, timeoutMs);
const closeToasts = () => app.session.execute(`document.querySelectorAll('.mantine-Notification-closeButton').forEach((b) => b.click());`);
const attribute = (id, name) => app.session.execute(`return document.querySelector('[data-testid="${id}"]')?.getAttribute(arguments[0]) ?? null;`, [name]);
const untilAttribute = (id, name, wanted, timeoutMs = 30000) =>
  until(async () => wanted.includes(await attribute(id, name)), `${id} ${name} in ${wanted.join("/")}`, timeoutMs);

/** Shows the PO-33 pages, as Settings would, and opens PO-33 Backups. */
async function openBackupsPage() {
  await showPo33Pages(app, ui);
  await ui.click("nav-po33");
  await ui.waitFor("po33-saved-backups", 30000);
}

/** The saved backups' records, as the page keeps them. */
function storedRecords() {
  return app.session.executeAsync(
    `const done = arguments[0];
     const open = indexedDB.open("po-voltane");
     open.onerror = () => done({ failed: String(open.error) });
     open.onsuccess = () => {
       const read = open.result.transaction("po33-backups").objectStore("po33-backups").getAll();
       read.onsuccess = () => { open.result.close(); done(read.result); };
       read.onerror = () => done({ failed: String(read.error) });
     };`,
  );
}

/** Opens `backup`'s recording with Open Backup WAV, names the result `name` and saves it to the library. */
async function saveThroughPage(name, backup) {
  if (await ui.present("po33-new-backup")) await ui.click("po33-new-backup");
  await ui.waitFor("po33-file-input");
  await app.session.execute(
    `const input = document.querySelector('[data-testid="po33-file-input"]');
     const files = new DataTransfer();
     files.items.add(new File([new Uint8Array(arguments[1])], arguments[0], { type: "audio/wav" }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [basename(backup.wav), [...readFileSync(backup.wav)]],
  );
  await ui.waitFor("po33-result", 60000);
  await ui.type("po33-result-name", name);
  await ui.click("po33-save-backup");
  await untilAttribute("po33-save-backup", "data-saved", ["true"]);
  await savedRow(name);
  const records = (await storedRecords()).filter((record) => record.name === name);
  assert.equal(records.length, 1, `one saved record named ${name}`);
  return records[0];
}

/** The place of the saved row named `name` in the list. */
async function savedRow(name) {
  return until(async () => {
    const names = await app.session.execute(`return [...document.querySelectorAll('[data-testid="po33-saved-row"]')].map((row) => row.dataset.name);`);
    const place = names.indexOf(name);
    return place === -1 ? null : { place };
  }, `${name} in Saved Backups`).then(({ place }) => place);
}

/** Clicks the button `id` in the saved row named `name`. */
async function clickInRow(name, id) {
  const place = await savedRow(name);
  await app.session.execute(`document.querySelectorAll('[data-testid="po33-saved-row"]')[arguments[0]].querySelector(arguments[1]).click();`, [place, `[data-testid="${id}"]`]);
}

before(async () => {
  first = backupRecording(1);
  second = backupRecording(2);
  assert.notDeepEqual(first.body, second.body, "the two test backups differ");
  ({ sound, app, ui } = await launchWithSound({ channels: 2 }));
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await openBackupsPage();
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

test("Save to Library keeps the record, a raw body equal to voltane-cli's and the opened WAV as the recording", async () => {
  for (const [name, backup] of [["Monday Backup", first], ["Tuesday Backup", second]]) {
    const record = await saveThroughPage(name, backup);
    assert.equal(record.source, "file");
    assert.equal(record.restore, true);
    assert.match(record.dataDir, /^po33-backups\/backup-/);
    assert.deepEqual(record.inspection, backup.header.inspection);
    assert.equal(record.report.frames, backup.header.report.frames);
    assert.ok(readFileSync(join(app.dataDir, record.dataDir, "raw-body.bin")).equals(backup.body), `${name}: the raw body is voltane-cli's`);
    assert.ok(readFileSync(join(app.dataDir, record.dataDir, "recording.wav")).equals(readFileSync(backup.wav)), `${name}: the recording is the opened WAV`);
  }
});

test("Open shows a saved backup's result again", async () => {
  await clickInRow("Monday Backup", "po33-saved-open");
  await until(async () => (await ui.textOf("po33-result-name")) === "Monday Backup", "Monday Backup's result");
  const { patterns, sounds } = first.header.inspection;
  assert.equal(await ui.textOf("po33-result-summary"), `${patterns.filter((p) => p.bytes > 0).length} of 16 pattern slots and ${sounds.filter((s) => s.bytes > 0).length} of 136 sound slots hold data.`);
});

test("Restore to PO-33 plays the saved recording to the output, which decodes to the same body", async () => {
  await clickInRow("Monday Backup", "po33-saved-restore");
  await untilAttribute("restore-dialog", "data-step", ["instructions"]);
  await ui.keepScreenshot("po33-restore-dialog");
  await ui.click("restore-play");
  await untilAttribute("restore-dialog", "data-step", ["confirm-erase"]);
  await ui.keepScreenshot("po33-restore-erase");

  const recording = await sound.recordAppOutput(first.seconds + 3);
  await ui.tap("restore-erase");
  await untilAttribute("restore-dialog", "data-step", ["finished", "stopped", "play-failed", "load-failed"], (first.seconds + 20) * 1000);
  assert.equal(await attribute("restore-dialog", "data-step"), "finished");
  assert.match(await ui.textOf("restore-ended"), /^Finished\. Check a few patterns and sounds on the PO-33/);
  await ui.keepScreenshot("po33-restore-finished");

  const samples = await recording.samples;
  const path = join(artifacts, "live-po33-restore.wav");
  writeFloatWav(path, samples, SAMPLE_RATE, 2);
  const decoded = cliBody(path, "live-po33-restore-body");
  assert.ok(decoded, "the recorded output holds a backup");
  assert.ok(decoded.equals(first.body), "the played backup decodes to the saved body");
});

test("Stop ends a restore part way and says the unit may be partly restored", async () => {
  await ui.click("restore-again");
  await untilAttribute("restore-dialog", "data-step", ["instructions"]);
  await ui.click("restore-play");
  await ui.tap("restore-erase");
  await untilAttribute("restore-dialog", "data-step", ["playing"]);
  await ui.click("restore-stop");
  await untilAttribute("restore-dialog", "data-step", ["stopped", "finished"]);
  assert.equal(await attribute("restore-dialog", "data-step"), "stopped");
  assert.equal((await ui.textOf("restore-ended")).trim(), "Stopped before the end. The PO-33 may be partly restored: play the whole backup again.");
  await ui.keepScreenshot("po33-restore-stopped");
  await ui.click("restore-again");
  await untilAttribute("restore-dialog", "data-step", ["instructions"]);
  await app.session.execute(`document.querySelector('.mantine-Modal-close')?.click();`);
});

async function checkWith(backup, picture) {
  await untilAttribute("check-dialog", "data-phase", ["check-ready"]);
  await ui.tap("check-record");
  await until(async () => (await attribute("capture-status", "data-phase")) === "armed", "the check take to wait for sound", 20000);
  await ui.keepScreenshot(`${picture}-armed`);
  await sound.playIntoApp(backup.wav);
  await untilAttribute("check-dialog", "data-phase", ["checked", "differs", "check-failed"], 40000);
  await ui.keepScreenshot(picture);
  return { phase: await attribute("check-dialog", "data-phase"), text: await ui.textOf("check-result") };
}

test("Check the Restore finds the same backup checked and another one differing", async () => {
  await clickInRow("Monday Backup", "po33-saved-check");
  const same = await checkWith(first, "po33-check-checked");
  assert.equal(same.phase, "checked", same.text);
  assert.match(same.text, /Restore Checked\s+The PO\u201133 holds exactly what was sent\. Every part matches\./);

  await ui.click("check-again");
  const other = await checkWith(second, "po33-check-differs");
  assert.equal(other.phase, "differs", other.text);
  assert.match(other.text, /The Restore Doesn't Match\s+The check backup doesn't match what was sent from around 0:0\d\./);
  await app.session.execute(`document.querySelector('.mantine-Modal-close')?.click();`);
});

test("a deleted backup goes to the Recycle Bin whole and comes back with the same bytes", async () => {
  await closeToasts();
  const [monday] = (await storedRecords()).filter((record) => record.name === "Monday Backup");
  await clickInRow("Monday Backup", "po33-saved-delete");
  await bodyShows("Moved “Monday Backup” to the Recycle Bin.");
  await until(async () => !(await app.session.execute(`return [...document.querySelectorAll('[data-testid="po33-saved-row"]')].some((row) => row.dataset.name === "Monday Backup");`)), "the row to go");

  const entries = JSON.parse(await ui.shell("plugin:kestrel-library|recycle_list"));
  const entry = entries.find((e) => e.kind === "po33.backup" && e.item.origin.recordId === monday.id);
  assert.ok(entry, "a PO-33 backup entry for the deleted record");
  assert.equal(entry.name, "Monday Backup");
  assert.equal(entry.item.origin.appStore, "po33-backups");
  assert.deepEqual(entry.item.members.map((m) => [m.path, m.role]), [["backup.json", "record"], ["raw-body.bin", "raw-body"], ["recording.wav", "recording"]]);

  await closeToasts();
  await ui.click("nav-recycle-bin");
  await ui.waitFor("page-recycle-bin");
  const place = await until(async () => {
    const names = await app.session.execute(`return [...document.querySelectorAll('[data-testid^="bin-name-"]')].map((el) => el.innerText.trim());`);
    const at = names.indexOf("Monday Backup");
    return at === -1 ? null : String(at);
  }, "Monday Backup in the bin");
  assert.equal((await ui.textOf(`bin-type-${place}`)).trim(), "PO-33 Backup");
  await ui.click(`bin-restore-${place}`);
  await bodyShows("It’s back in PO-33 Backups.");

  const [back] = (await storedRecords()).filter((record) => record.name === "Monday Backup");
  assert.equal(back.id, monday.id);
  assert.notEqual(back.dataDir, monday.dataDir, "written into a new folder");
  assert.ok(readFileSync(join(app.dataDir, back.dataDir, "raw-body.bin")).equals(first.body));
  assert.ok(readFileSync(join(app.dataDir, back.dataDir, "recording.wav")).equals(readFileSync(first.wav)));
});

test("Undo brings a deleted backup straight back to the list", async () => {
  await closeToasts();
  await ui.click("nav-po33");
  await clickInRow("Tuesday Backup", "po33-saved-delete");
  await bodyShows("Moved “Tuesday Backup” to the Recycle Bin.");
  await ui.click("toast-undo");
  await bodyShows("It’s back in PO-33 Backups.");
  await savedRow("Tuesday Backup");
  const entries = JSON.parse(await ui.shell("plugin:kestrel-library|recycle_list"));
  assert.equal(entries.filter((e) => e.kind === "po33.backup").length, 0, "nothing of it left in the bin");
});

test("the saved list and the restore dialog in a light and a dark theme", async () => {
  for (const theme of ["studio-daylight", "phosphor"]) {
    await closeToasts();
    await ui.click("nav-settings");
    await ui.click(`theme-option-${theme}`);
    await ui.click("nav-po33");
    await savedRow("Monday Backup");
    await ui.keepScreenshot(`po33-saved-${theme}`);
    await clickInRow("Tuesday Backup", "po33-saved-restore");
    await untilAttribute("restore-dialog", "data-step", ["instructions"]);
    await ui.click("restore-play");
    await ui.keepScreenshot(`po33-restore-erase-${theme}`);
    await ui.click("restore-cancel");
    await app.session.execute(`document.querySelector('.mantine-Modal-close')?.click();`);
    await clickInRow("Tuesday Backup", "po33-saved-check");
    await untilAttribute("check-dialog", "data-phase", ["check-ready"]);
    await ui.keepScreenshot(`po33-check-ready-${theme}`);
    await app.session.execute(`document.querySelector('.mantine-Modal-close')?.click();`);
  }
});
