// Responsiveness of the Library page with 10,000 kits in the real window (voltane under Xvfb,
// driven by WebKitWebDriver). The kits are written into the app's object database by a script in
// the page, as the setup. Measured: the first look at them (every kit read once to build the
// page's listing), navigation to the page painted (from memory, and after a restart from the
// stored listing), a search keystroke to the painted result with the frame gaps while typing,
// a page flip, and a change of order. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/library_ui_bench.mjs
import { loadavg } from "node:os";
import { launchApp } from "../../tests/e2e/lib/app.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const KITS = 10_000;
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;

// Puts KITS kits of 16 sounds (both ends, every parameter) into the "library" store, 500 to a
// transaction; some are tagged and some favourites, their times spread over a year.
const SEED = `
  const [count, done] = arguments;
  const keys = ["oscWave","oscFreq","oscAtk","oscDcy","modMode","modRate","modAmt","nfilMod","nfilFrq","nfilQ","nenvMod","nenvAtk","nenvDcy","mix","distAmt","eqFreq","eqGain","level","oscVel","nVel","modVel"];
  const params = () => Object.fromEntries(keys.map((k) => [k, Math.random()]));
  const kit = (i) => {
    const at = Date.now() - (i * 3_155_000);
    return {
      id: "bench-kit-" + String(i).padStart(5, "0"), name: "Kit " + String(i).padStart(5, "0"), type: "kit",
      tags: [i % 7 === 0 ? "kicks" : null, i % 11 === 0 ? "dark" : null].filter(Boolean), favorite: i % 13 === 0,
      createdAt: at, modifiedAt: at,
      data: { instruments: Array.from({ length: 16 }, (_, n) => ({ instrument: n + 1, left: params(), right: params() })), names: Array.from({ length: 16 }, (_, n) => "Sound " + (n + 1)) },
    };
  };
  const open = indexedDB.open("po-voltane");
  open.onerror = () => done("open failed");
  open.onsuccess = async () => {
    const db = open.result;
    for (let start = 0; start < count; start += 500) {
      await new Promise((resolve, reject) => {
        const tx = db.transaction("library", "readwrite");
        for (let i = start; i < Math.min(count, start + 500); i++) tx.objectStore("library").put(kit(i));
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    }
    db.close();
    done("ok");
  };`;

// Records the gap between animation frames from now on in window.__gaps.
const START_GAPS = `
  window.__gaps = []; window.__stopGaps = false;
  let last = performance.now();
  const tick = (now) => { window.__gaps.push(now - last); last = now; if (!window.__stopGaps) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;
const STOP_GAPS = `window.__stopGaps = true; return window.__gaps.slice(1);`;

// Clicks the navigation link to the Library and answers with the time until a painted frame
// shows its tenth row and the whole count (`expected` items), with how long reading the stored
// listing took and whether that happened before the click (at start-up).
const NAVIGATE = `
  const [expected, done] = arguments;
  const start = performance.now();
  document.querySelector('[data-testid="nav-library"]').click();
  const check = () => {
    const count = document.querySelector('[data-testid="library-count"]')?.innerText ?? "";
    if (document.querySelector('[data-testid="library-row-9"]') && count.includes(expected)) {
      requestAnimationFrame(() => setTimeout(() => {
        const read = performance.getEntriesByName("library-listing-read")[0];
        done({ painted: performance.now() - start, listingRead: read?.duration, listingReadBefore: read ? read.startTime < start : undefined });
      }, 0));
    } else if (performance.now() - start > 120000) done(-1);
    else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);`;

const total = (n) => n.toLocaleString("en-GB");
// The machine's load, printed with the numbers: on a shared machine the window's timings follow it.
const load = () => `load average ${loadavg().map((n) => n.toFixed(1)).join(", ")}`;

async function navigateAway(app, ui) {
  await ui.click("nav-settings");
  await ui.waitFor("nav-library");
  await app.session.execute("return true;");
}

let app = await launchApp({ testPage: false });
try {
  let ui = uiDriver(app);
  await app.session.call("POST", "/timeouts", { script: 600000 });
  await ui.completeFirstRun();
  await ui.click("nav-library");
  await ui.waitFor("library-row-0");

  console.log(`Start: ${load()}`);
  const seedStart = Date.now();
  const seeded = await app.session.executeAsync(SEED, [KITS]);
  if (seeded !== "ok") throw new Error(`seeding failed: ${seeded}`);
  console.log(`Setup: ${total(KITS)} kits written in ${((Date.now() - seedStart) / 1000).toFixed(1)} s`);
  const expected = total(KITS + 1);

  // First look: the page meets 10,000 ids its listing lacks and reads each kit once.
  await navigateAway(app, ui);
  await app.session.execute(START_GAPS);
  const firstLookStart = Date.now();
  const firstLook = await app.session.executeAsync(NAVIGATE, [expected]);
  if (firstLook.painted < 0) throw new Error("the first look did not list every kit within 2 minutes");
  const firstLookMs = Date.now() - firstLookStart;
  await ui.waitFor("library-row-0");
  for (;;) {
    if (!(await ui.present("library-reading"))) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const firstLookGaps = await app.session.execute(STOP_GAPS);
  console.log(`First look at ${total(KITS)} new kits (each read once for the listing): all listed after ${(firstLookMs / 1000).toFixed(1)} s; frame gaps meanwhile ${summary(firstLookGaps)}`);
  await new Promise((resolve) => setTimeout(resolve, 2000)); // the listing is stored

  const fromMemory = [];
  for (let i = 0; i < 5; i++) {
    await navigateAway(app, ui);
    fromMemory.push((await app.session.executeAsync(NAVIGATE, [expected])).painted);
  }
  console.log(`Navigation to the Library painted, list in memory: ${summary(fromMemory)}`);

  const afterRestart = [];
  for (let i = 0; i < 3; i++) {
    const root = app.root;
    await app.close({ keepFolders: true });
    app = await launchApp({ testPage: false, root });
    ui = uiDriver(app);
    await app.session.call("POST", "/timeouts", { script: 600000 });
    await ui.waitFor("page-studio");
    await new Promise((resolve) => setTimeout(resolve, 1500)); // start-up settles
    afterRestart.push(await app.session.executeAsync(NAVIGATE, [expected]));
  }
  console.log(`Navigation to the Library painted, first after a restart: ${summary(afterRestart.map((run) => run.painted))}`);
  const early = afterRestart.filter((run) => run.listingReadBefore).length;
  console.log(`  the stored listing was read in ${summary(afterRestart.map((run) => run.listingRead))}, ${early} of ${afterRestart.length} times at start-up before the navigation`);

  // Typing a search, one key every 150 ms: each input event to the next painted frame, and the
  // gaps between frames meanwhile.
  await app.session.execute(`
    window.__keys = [];
    const field = document.querySelector('[data-testid="library-search"]');
    field.addEventListener("input", () => {
      const start = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__keys.push(performance.now() - start), 0));
    });
    field.focus();`);
  await app.session.execute(START_GAPS);
  const typed = "kit 012";
  const keys = [];
  for (const key of `${typed}${"\uE003".repeat(typed.length)}${typed}`) keys.push({ type: "keyDown", value: key }, { type: "keyUp", value: key }, { type: "pause", duration: 150 });
  await app.session.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: keys }] });
  await app.session.call("DELETE", "/actions");
  await new Promise((resolve) => setTimeout(resolve, 300));
  const typingGaps = await app.session.execute(STOP_GAPS);
  const keystrokes = await app.session.execute("return window.__keys;");
  const resultInfo = await ui.textOf("library-page-info");
  console.log(`Search keystroke to painted result: ${summary(keystrokes)} ("${typed}" shows ${resultInfo})`);
  console.log(`Frame gaps while typing: ${summary(typingGaps)}`);

  // Page flips through the whole list: the click on "next" to a painted frame with new rows.
  await ui.click("library-clear-filters").catch(() => undefined);
  await app.session.execute(`const field = document.querySelector('[data-testid="library-search"]'); field.focus(); field.select();`);
  await app.session.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE003" }, { type: "keyUp", value: "\uE003" }] }] });
  await ui.waitFor("library-row-9");
  const flips = await app.session.executeAsync(`
    const done = arguments[0];
    const times = [];
    const next = () => {
      if (times.length === 40) return done(times);
      const before = document.querySelector('[data-testid="library-row-0"]').dataset.itemId;
      const start = performance.now();
      document.querySelector('[data-testid="library-page-next"]').click();
      requestAnimationFrame(() => setTimeout(() => {
        if (document.querySelector('[data-testid="library-row-0"]').dataset.itemId === before) return done("the page did not change");
        times.push(performance.now() - start);
        setTimeout(next, 30);
      }, 0));
    };
    next();`);
  if (!Array.isArray(flips)) throw new Error(flips);
  console.log(`Page flip to painted rows: ${summary(flips)}`);

  const reorders = [];
  for (const label of ["Name A to Z", "Name Z to A", "Oldest First", "Newest First"]) {
    await ui.click("library-sort");
    reorders.push(await app.session.executeAsync(`
      const [label, done] = arguments;
      const option = [...document.querySelectorAll('[role="option"]')].find((e) => e.innerText.trim() === label);
      const start = performance.now();
      option.click();
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));`, [label]));
  }
  console.log(`Change of order over ${total(KITS + 1)} items to painted rows: ${summary(reorders)}`);
  console.log(`End: ${load()}`);
} finally {
  await app.close();
}
