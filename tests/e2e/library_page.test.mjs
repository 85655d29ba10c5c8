// The Library page as a musician meets it: deleting and taking back an item, saving the Studio
// into it, finding items by name and tag, renaming, tagging, favouring and duplicating them and
// loading them back into the Studio, the chosen order kept across a restart, a PO-32 recording
// made by voltane-cli added as a kit, and pictures of the page full and empty in two themes.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { launchApp, until, binary } from "./lib/app.mjs";
import { uiDriver } from "./lib/ui.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");

let app;
let ui;
after(async () => {
  await app?.close();
});

// The names of the rows on the page shown, top to bottom.
const rowNames = () =>
  app.session.execute(`return [...document.querySelectorAll('[data-testid^="library-name-"]')].map((el) => el.innerText.trim());`);

// The page's row whose item is named `name` (its place on the page, 0 to 9).
async function rowOf(name) {
  const place = (await rowNames()).indexOf(name);
  assert.notEqual(place, -1, `a row named ${name} in ${await rowNames()}`);
  return place;
}

const statusIs = (text) => until(async () => (await ui.textOf("status-line")) === text, `the status line to read ${text}`, 15000);

// Clicks the visible option or segment labelled `label` (Mantine renders options in a portal).
async function choose(label, selector = '[role="option"], label') {
  await until(
    () =>
      app.session.execute(
        `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.innerText.trim() === arguments[1]);
         if (!el) return false;
         el.click();
         return true;`,
        [selector, label],
      ),
    `an option ${label}`,
  );
}

async function openLibrary() {
  await ui.click("nav-library");
  await ui.waitFor("page-library");
  await ui.waitFor("library-row-0");
}

async function saveCurrent(kind, name) {
  await ui.click("library-save-current");
  await ui.waitFor("save-current-kind");
  await choose(kind, '[data-testid="save-current-kind"] label');
  if (name) await ui.type("save-current-name", name);
  await ui.click("save-current-confirm");
}

async function itemAction(name, action) {
  await ui.click(`library-menu-${await rowOf(name)}`);
  await ui.click(action);
}

// Waits for the toasts to close, so a picture shows the page itself.
const noToasts = () => until(async () => !(await app.session.execute(`return !!document.querySelector(".mantine-Notification-root");`)), "the toasts to close", 15000);

test("deleting the only item leaves the Library empty until Undo brings it back", async () => {
  app = await launchApp({ testPage: false });
  ui = uiDriver(app);
  await ui.completeFirstRun();
  await openLibrary();
  assert.deepEqual(await rowNames(), ["House Kit"]);
  await itemAction("House Kit", "library-delete");
  await ui.waitFor("library-empty");
  await statusIs("Moved “House Kit” to the Recycle Bin.");
  await ui.keepScreenshot("library-empty-light");
  await ui.click("toast-undo");
  await ui.waitFor("library-row-0");
  assert.deepEqual(await rowNames(), ["House Kit"]);
});

test("Save Current keeps the Studio's kit, sound, pattern and backup, under a typed or a dated name", async () => {

  await saveCurrent("Kit", "Night Kit");
  await statusIs("Saved kit “Night Kit”.");
  await saveCurrent("Sound", "");
  const day = new Date();
  const dated = `Sound ${day.getDate()} ${day.toLocaleString("en-GB", { month: "short" })} ${day.getFullYear()}`;
  await statusIs(`Saved sound “${dated}”.`);
  await saveCurrent("Pattern", "Four on the Floor");
  await statusIs("Saved pattern “Four on the Floor”.");
  await saveCurrent("Backup", "Whole Studio");
  await statusIs("Saved backup “Whole Studio”.");

  // Newest first: the last saved on top.
  await until(async () => (await rowNames()).length === 5, "five rows");
  assert.deepEqual(await rowNames(), ["Whole Studio", "Four on the Floor", dated, "Night Kit", "House Kit"]);
  const types = await app.session.execute(`return [...document.querySelectorAll('[data-testid^="library-type-"]')].map((el) => el.innerText.trim().toLowerCase());`);
  assert.deepEqual(types, ["backup", "pattern", "sound", "kit", "kit"]);
  await noToasts();
  await ui.keepScreenshot("library-full-light");

  // The saved sound is "Kick", sound 1 of the House Kit: renamed here, it is called "Big KICK".
  await itemAction(dated, "library-rename");
  await ui.type("library-rename-input", "Big KICK");
  await ui.click("library-rename-save");
  await statusIs(`Renamed “${dated}” to “Big KICK”.`);
});

test("search finds an item by its name or its tags, whatever their case, with the type filters", async () => {
  await itemAction("Night Kit", "library-edit-tags");
  await ui.type("library-tags-input", "Kicks\uE007");
  await ui.type("library-tags-input", "dark\uE007");
  await ui.click("library-tags-save");
  await statusIs("Tagged “Night Kit”: Kicks, dark.");

  await ui.type("library-search", "kick");
  await until(async () => (await rowNames()).length === 2, "two rows for kick");
  assert.deepEqual((await rowNames()).sort(), ["Big KICK", "Night Kit"]);
  await ui.type("library-search", "KICKS");
  await until(async () => (await rowNames()).length === 1, "one row for KICKS");
  assert.deepEqual(await rowNames(), ["Night Kit"]);
  await ui.type("library-search", "Kit");
  await until(async () => (await rowNames()).length === 2, "two rows for Kit");
  await choose("Sounds", '[data-testid="library-filter-type"] label');
  await ui.waitFor("library-no-matches");
  await ui.click("library-clear-filters");
  await until(async () => (await rowNames()).length === 5, "every row again");
  assert.equal(await ui.textOf("library-search"), "");
});

test("favourite, duplicate and Load in Studio: the copy of the renamed sound lands in the Studio", async () => {
  await ui.click(`library-favourite-${await rowOf("Big KICK")}`);
  await statusIs("Added “Big KICK” to your favourites.");
  await ui.click("library-favourites-only");
  await until(async () => (await rowNames()).join() === "Big KICK", "only the favourite");
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="library-favourite-0"]').getAttribute("aria-pressed");`), "true");
  await ui.click("library-favourites-only");

  await itemAction("Big KICK", "library-duplicate");
  await statusIs("Made “Big KICK copy”.");
  await until(async () => (await rowNames())[0] === "Big KICK copy", "the copy on top");

  // Sound 2 is selected in the Studio; the copy goes into it, with its name.
  await ui.click("nav-studio");
  await ui.click("row-name-2");
  await openLibrary();
  await ui.click(`library-load-${await rowOf("Big KICK copy")}`);
  await ui.waitFor("page-studio");
  await statusIs("Loaded “Big KICK copy” into sound 2.");
  assert.match(await ui.textOf("row-name-2"), /Big KICK copy$/);

  // A backup brings its whole state, the Studio saying what it held; a kit its 16 names.
  await openLibrary();
  await ui.click(`library-load-${await rowOf("House Kit")}`);
  await ui.waitFor("page-studio");
  await statusIs("Loaded the kit “House Kit”.");
  assert.match(await ui.textOf("row-name-2"), /Kick Short$/);
  await openLibrary();
  await ui.click(`library-load-${await rowOf("Whole Studio")}`);
  await ui.waitFor("page-studio");
  await statusIs("Loaded 16 sounds, 9 patterns");
});

test("the chosen order survives a restart", async () => {
  await openLibrary();
  await ui.click("library-sort");
  await choose("Name A to Z");
  const byName = ["Big KICK", "Big KICK copy", "Four on the Floor", "House Kit", "Night Kit", "Whole Studio"];
  await until(async () => (await rowNames()).join() === byName.join(), "rows in name order");

  // The next launch is in a dark theme, for its picture.
  await app.session.execute(`localStorage.setItem("po_voltane_theme", "oxide");`);
  const root = app.root;
  await app.close({ keepFolders: true });
  app = await launchApp({ testPage: false, root });
  ui = uiDriver(app);
  await ui.waitFor("page-studio");
  await openLibrary();
  assert.equal(await ui.textOf("library-sort"), "Name A to Z");
  assert.deepEqual(await rowNames(), byName);
  await noToasts();
  await ui.keepScreenshot("library-full-dark");
});

// Hands the file at `path` to the page's WAV picker, as the file chooser would.
async function pickRecording(path, name) {
  await ui.waitFor("library-add-wav-input");
  await app.session.execute(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
     const files = new DataTransfer();
     files.items.add(new File([bytes], arguments[2], { type: "audio/wav" }));
     const input = document.querySelector(arguments[0]);
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    ['[data-testid="library-add-wav-input"]', readFileSync(path).toString("base64"), name],
  );
}

test("a kit transfer rendered by voltane-cli is added as a kit; a silent WAV is refused", async () => {
  const folder = mkdtempSync(join(tmpdir(), "voltane-library-"));
  const keys = ["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"];
  const params = (value) => Object.fromEntries(keys.map((key) => [key, value]));
  const instruments = Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: params(0.25), right: params(0.5), morph: 0 }));
  writeFileSync(join(folder, "kit.json"), JSON.stringify({ instruments, sampleRate: 44100 }));
  execFileSync(cli, ["po32", "render", "kit", join(folder, "kit.json"), "-o", join(folder, "kit.wav")]);

  await pickRecording(join(folder, "kit.wav"), "Tape Kit.wav");
  await statusIs("Added “Tape Kit” as a kit: 16 sounds recovered.");
  await until(async () => (await rowNames()).includes("Tape Kit"), "the added kit");

  // One second of silence: a valid WAV holding no transfer.
  const silence = Buffer.alloc(44 + 88200);
  silence.write("RIFF", 0);
  silence.writeUInt32LE(36 + 88200, 4);
  silence.write("WAVEfmt ", 8);
  silence.writeUInt32LE(16, 16);
  silence.writeUInt16LE(1, 20);
  silence.writeUInt16LE(1, 22);
  silence.writeUInt32LE(44100, 24);
  silence.writeUInt32LE(88200, 28);
  silence.writeUInt16LE(2, 32);
  silence.writeUInt16LE(16, 34);
  silence.write("data", 36);
  silence.writeUInt32LE(88200, 40);
  writeFileSync(join(folder, "silence.wav"), silence);
  await pickRecording(join(folder, "silence.wav"), "silence.wav");
  await statusIs("I couldn't find a PO-32 transfer in that file. Check it's a transfer or backup recording and try again.");
});

test("an empty Library in a dark theme offers Save Current", async () => {
  await app.close();
  app = await launchApp({ testPage: false });
  ui = uiDriver(app);
  await app.session.execute(`localStorage.setItem("po_voltane_theme", "oxide");`);
  await ui.completeFirstRun();
  await openLibrary();
  await itemAction("House Kit", "library-delete");
  await ui.waitFor("library-empty");
  await noToasts();
  await ui.keepScreenshot("library-empty-dark");
});
