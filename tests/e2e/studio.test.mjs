// The Studio as a musician meets it: the House Kit on a fresh profile, edits that survive a
// restart and a killed app, an unusable saved session put aside, a Microtonic import that gives
// what the back end's parser gives, and the P key previewing only when it should.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until, binary } from "./lib/app.mjs";
import { uiDriver } from "./lib/ui.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const fixtures = resolve(dirname(new URL(import.meta.url).pathname), "..", "..", "frontend", "src", "studio", "import", "fixtures");

let app;
let ui;
after(async () => {
  await app?.close();
});

// Starts the app again on the same profile and waits for the Studio.
async function relaunch({ kill = false } = {}) {
  const root = app.root;
  if (kill) await app.killHard();
  await app.close({ keepFolders: true });
  app = await launchApp({ testPage: false, root });
  ui = uiDriver(app);
  await ui.waitFor("page-studio");
}

// The Studio session as the app saved it in its object database.
const savedSession = () =>
  app.session.executeAsync(`
    const open = indexedDB.open("po-voltane");
    open.onsuccess = () => {
      const request = open.result.transaction("session").objectStore("session").get("studio");
      request.onsuccess = () => arguments[0](request.result ?? null);
      request.onerror = () => arguments[0]("read failed");
    };
    open.onerror = () => arguments[0]("open failed");`);

const sessionKeys = () =>
  app.session.executeAsync(`
    const open = indexedDB.open("po-voltane");
    open.onsuccess = () => {
      const request = open.result.transaction("session").objectStore("session").getAllKeys();
      request.onsuccess = () => arguments[0](request.result);
    };`);

const HOUSE_KIT = ["Kick", "Kick Short", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Ride", "Low Tom", "Mid Tom", "High Tom", "Crash", "Cowbell", "Shaker", "Clave", "Sub Boom"];

test("a fresh profile opens on the House Kit with its demo patterns and chain", async () => {
  app = await launchApp({ testPage: false });
  ui = uiDriver(app);
  await ui.completeFirstRun();
  await ui.waitFor("studio-grid");
  for (const [index, name] of HOUSE_KIT.entries()) assert.match(await ui.textOf(`row-name-${index + 1}`), new RegExp(`${name}$`));
  assert.equal(await ui.textOf("tempo-input"), "124");
  const picker = await ui.textOf("pattern-picker");
  for (const label of ["HIP HOP", "DISCO", "TENCHO", "HALF-TIME", "DNB"]) assert.ok(picker.includes(label), `${label} in ${picker}`);
  // Pattern 1, "House": the kick on 1 5 9 13.
  const kickSteps = await app.session.execute(
    `return [...document.querySelectorAll('[data-testid^="step-1-"]')].filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.testid);`,
  );
  assert.deepEqual(kickSteps, ["step-1-1", "step-1-5", "step-1-9", "step-1-13"]);
  await ui.keepScreenshot("studio-grid-default");

  await ui.click("studio-tab-chain");
  await ui.waitFor("chain-view");
  const chain = [];
  for (let i = 0; (await ui.present(`chain-entry-${i}`)) && i < 20; i++) chain.push((await ui.textOf(`chain-entry-view-${i}`)).match(/PTN (\d+)/)[1]);
  assert.deepEqual(chain.map(Number), [1, 1, 2, 1, 3, 3, 1, 4]);
  await ui.keepScreenshot("studio-chain-default");
});

// Typed entries in every kind of unit, with what the editor then shows.
const TYPED = [
  ["oscDcy", "250 ms", "250 ms"],
  ["nenvDcy", "1.5 s", "1.50 s"],
  ["eqFreq", "2.5k", "2.50 kHz"],
  ["nfilFrq", "800 Hz", "800 Hz"],
  ["eqGain", "6 dB", "+6.0 dB"],
  ["distAmt", "35%", "35%"],
  ["modAmt", "-12 st", "-12 st"],
];

const DRUM = ["Name: \"Tin Can\"", "OscWave: Saw", "OscFreq: 220 Hz", "OscDcy: 120 ms", "NEnvDcy: 40 ms", "Mix: 40 %", "Level: -6 dB"].join("\n");

async function makeEdits() {
  await ui.click("studio-tab-grid");
  await ui.click("step-2-3");
  await ui.click("accent-4");
  await ui.click("studio-tab-synth");
  await ui.waitFor("synth-view");
  for (const [key, typed] of TYPED) {
    await ui.click(`param-${key}-value`);
    await ui.type(`param-${key}-value`, `${typed}\uE007`);
  }
  await ui.click("rename-sound");
  await ui.type("rename-sound-input", "Boomer");
  await ui.click("rename-sound-save");
  // Sound 2 end A receives the Microtonic drum.
  await ui.click("import-mtdrum");
  await ui.type("mtdrum-text", DRUM.replaceAll("\n", "\uE007")); // Enter starts a new line in the field
  await ui.click("import-mtdrum-apply");
}

async function checkEdits() {
  await ui.click("studio-tab-grid");
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="step-2-3"]').getAttribute('aria-pressed');`), "true");
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="accent-4"]').getAttribute('aria-pressed');`), "true");
  await ui.click("studio-tab-synth");
  assert.equal(await ui.textOf("sound-name"), "Tin Can");
}

test("grid edits, typed parameters, a rename and an import survive closing and a killed app", async () => {
  await ui.click("studio-tab-grid");
  await ui.click("row-name-2"); // select sound 2 (its name button)
  await makeEdits();
  // The import came after the typed entries, so check the typed ones on sound 3.
  await ui.click("studio-tab-grid");
  await ui.click("row-name-3");
  await ui.click("studio-tab-synth");
  for (const [key, typed, shown] of TYPED) {
    await ui.click(`param-${key}-value`);
    await ui.type(`param-${key}-value`, `${typed}\uE007`);
    assert.equal(await ui.textOf(`param-${key}-value`), shown, `${key} typed as ${typed}`);
  }
  await ui.keepScreenshot("studio-synth-default");

  await sleep(800); // the autosave runs 500 ms after the last change
  await relaunch();
  await ui.click("row-name-3");
  await ui.click("studio-tab-synth");
  for (const [key, , shown] of TYPED) assert.equal(await ui.textOf(`param-${key}-value`), shown, `${key} after a restart`);
  await ui.click("studio-tab-grid");
  await ui.click("row-name-2");
  await checkEdits();

  // One more edit, then the app is killed a second later: it must still be there.
  await ui.click("studio-tab-grid");
  await ui.click("step-5-16");
  await sleep(1000);
  await relaunch({ kill: true });
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="step-5-16"]').getAttribute('aria-pressed');`), "true");
});

test("the imported end equals what voltane-cli's parser gives for the same text", async () => {
  const record = await savedSession();
  const received = record.snapshot.instruments.find((sound) => sound.instrument === 2).left;
  const expected = JSON.parse(execFileSync(cli, ["call", "po32_parse_mtdrum", "--args", JSON.stringify({ text: DRUM.replace(/^Name: .*\n/, "") })], { encoding: "utf8" }));
  for (const [key, value] of Object.entries(expected)) assert.ok(Math.abs(received[key] - value) < 1e-9, `${key}: ${received[key]} vs ${value}`);
});

test("a .mtpreset from Microtonic loads eight sounds with their names", async () => {
  const text = readFileSync(join(fixtures, "chonk.mtpreset"), "utf8");
  await ui.click("studio-tab-synth");
  await ui.chooseFile("mtpreset-file-1-8", "chonk.mtpreset", text);
  await until(async () => /Loaded 8 sounds into sounds 1 to 8\.$/.test(await ui.textOf("status-line")), "the preset's status line");
  assert.doesNotMatch(await ui.textOf("status-line"), /Skipped/);
  await ui.click("studio-tab-grid");
  // Names are cut to the 16 characters a sound name holds.
  assert.deepEqual([await ui.textOf("row-name-1"), await ui.textOf("row-name-2"), await ui.textOf("row-name-9")], ["01 VT-MRK BD To Tom", "02 RD SnappySnare", "09 Low Tom"]);
});

test("P previews the edited sound; Shift+P, a held P and P in a text field do not", async () => {
  await app.session.execute(`
    window.__synthHits = 0;
    const original = window.fetch;
    window.fetch = (url, options) => {
      if (String(url).includes("po32_synth_hit")) window.__synthHits++;
      return original(url, options);
    };`);
  const hits = () => app.session.execute("return window.__synthHits;");
  await ui.click("studio-tab-grid");
  await app.session.execute("document.activeElement?.blur();");
  await ui.press("p");
  await until(async () => (await hits()) === 1, "one preview render");
  await ui.press("\uE008", "P");
  await app.session.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "p", repeat: true, bubbles: true }));`);
  await ui.type("tempo-input", "p", { replace: false });
  await sleep(500);
  assert.equal(await hits(), 1);
});

test("each view shows in a light and a dark theme", async () => {
  await app.session.setWindowRect({ width: 1400, height: 950 });
  for (const theme of ["studio-daylight", "phosphor"]) {
    await ui.click("nav-settings");
    await ui.click(`theme-option-${theme}`);
    await ui.click("nav-studio");
    for (const view of ["pads", "grid", "synth", "chain"]) {
      await ui.click(`studio-tab-${view}`);
      await ui.waitFor(view === "grid" ? "studio-grid" : `${view}-view`);
      await sleep(300); // let the view settle before its picture is taken
      await ui.keepScreenshot(`studio-${view}-${theme}`);
    }
  }
});

test("an unusable saved session opens the House Kit and is kept aside", async () => {
  await app.session.executeAsync(`
    const open = indexedDB.open("po-voltane");
    open.onsuccess = () => {
      const tx = open.result.transaction("session", "readwrite");
      tx.objectStore("session").put({ version: 7, snapshot: "broken" }, "studio");
      tx.oncomplete = () => arguments[0](true);
    };`);
  await relaunch({ kill: true });
  await ui.waitFor("studio-grid");
  assert.match(await ui.textOf("row-name-1"), /Kick$/);
  const keys = await sessionKeys();
  const kept = keys.filter((key) => String(key).startsWith("studio-unreadable-"));
  assert.equal(kept.length, 1, `keys: ${keys}`);
  // Another start keeps no second copy of the same record.
  await relaunch({ kill: true });
  assert.equal((await sessionKeys()).filter((key) => String(key).startsWith("studio-unreadable-")).length, 1);
});
