// Responsiveness of the Recycle Bin page with 1,000 entries in the real window (voltane under
// Xvfb, driven by WebKitWebDriver). The entries are put into the app's own library by voltane-cli
// while the app is closed, as the setup. Measured: navigation to the page painted (its first
// opening loads the page's code), and the frame gaps while the whole list is scrolled through,
// a step per frame. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/bin_ui_bench.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { launchApp, binary } from "../../tests/e2e/lib/app.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const ENTRIES = 1000;
const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;
const load = () => `load average ${loadavg().map((n) => n.toFixed(1)).join(", ")}`;

// ENTRIES app items of the four PO-32 kinds, as the Library would hand them over, put in one
// voltane-cli process: each record staged, then put into the bin.
function seedBin(libraryRoot) {
  const folder = mkdtempSync(join(tmpdir(), "voltane-bin-bench-"));
  const kinds = [["po32.kit", "Kit", "kit"], ["po32.sound", "Sound", "voice"], ["po32.pattern", "Pattern", "pattern"], ["po32.backup", "Backup", "snapshot"]];
  const calls = [{ command: "plugin:kestrel-library|register_kinds", args: { kinds: kinds.map(([id, label]) => ({ id, label, relocation: "keep-both" })) } }];
  for (let i = 0; i < ENTRIES; i++) {
    const [kind, , type] = kinds[i % 4];
    const name = `Bin Item ${String(i).padStart(4, "0")}`;
    const record = join(folder, `record-${i}.json`);
    writeFileSync(record, JSON.stringify({ id: `bench-${i}`, name, type, tags: [], favorite: false, createdAt: i, modifiedAt: i, data: { filler: "x".repeat(200 + i) } }));
    calls.push({ command: "plugin:kestrel-library|stage_bytes", bodyFile: record });
    calls.push({
      command: "plugin:kestrel-library|recycle_put_app_item",
      args: { request: { kind, name, origin: { appStore: "po32-library", recordId: `bench-${i}` }, members: [{ path: "record.json", role: "record", source: { staged: `$${calls.length - 1}.id` } }], metadata: { name } } },
    });
  }
  const file = join(folder, "calls.json");
  writeFileSync(file, JSON.stringify(calls));
  const lines = execFileSync(cli, ["--library-root", libraryRoot, "call-seq", file], { encoding: "utf8", maxBuffer: 64 << 20 }).trim().split("\n");
  const failed = lines.filter((line) => !JSON.parse(line).ok);
  if (failed.length > 0) throw new Error(`seeding failed: ${failed[0]}`);
}

// Clicks the navigation link to the bin and answers with the time until a painted frame shows
// its tenth row and the count of every entry.
const NAVIGATE = `
  const [expected, done] = arguments;
  const start = performance.now();
  document.querySelector('[data-testid="nav-recycle-bin"]').click();
  const check = () => {
    const summary = document.querySelector('[data-testid="bin-summary"]')?.innerText ?? "";
    if (document.querySelector('[data-testid="bin-row-9"]') && summary.startsWith(expected)) {
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
    } else if (performance.now() - start > 60000) done(-1);
    else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);`;

// Scrolls the list from top to bottom by `step` pixels a frame; answers with the gaps between
// frames meanwhile and the last row that was shown.
const SCROLL = `
  const [step, done] = arguments;
  const scroller = document.querySelector('[data-testid="bin-list"]');
  scroller.scrollTop = 0;
  const gaps = [];
  let last = performance.now();
  const tick = (now) => {
    gaps.push(now - last);
    last = now;
    if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) {
      const rows = [...document.querySelectorAll('[data-testid^="bin-row-"]')].map((row) => Number(row.dataset.testid.slice(8)));
      return done({ gaps: gaps.slice(1), lastRow: Math.max(...rows) });
    }
    scroller.scrollTop += step;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

// The gaps between 120 frames while nothing happens: what this machine gives at its present load.
const IDLE = `
  const done = arguments[0];
  const gaps = [];
  let last = performance.now();
  const tick = (now) => { gaps.push(now - last); last = now; if (gaps.length > 120) done(gaps.slice(1)); else requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;

let app = await launchApp({ testPage: false });
try {
  let ui = uiDriver(app);
  await app.session.call("POST", "/timeouts", { script: 300000 });
  await ui.completeFirstRun();
  const root = app.root;
  const libraryRoot = join(app.dataDir, "library");
  await app.close({ keepFolders: true });
  await new Promise((resolve) => setTimeout(resolve, 1500)); // the closed app lets go of its library

  console.log(`Start: ${load()}`);
  const seedStart = Date.now();
  seedBin(libraryRoot);
  console.log(`Setup: ${ENTRIES} bin entries put in ${((Date.now() - seedStart) / 1000).toFixed(1)} s by voltane-cli`);

  app = await launchApp({ testPage: false, root });
  ui = uiDriver(app);
  await app.session.call("POST", "/timeouts", { script: 300000 });
  await ui.waitFor("page-studio");
  await new Promise((resolve) => setTimeout(resolve, 2000)); // start-up's reconciliation settles

  const expected = `${ENTRIES} items,`;
  const first = await app.session.executeAsync(NAVIGATE, [expected]);
  if (first < 0) throw new Error("the bin did not show its entries within a minute");
  console.log(`Navigation to the Recycle Bin painted, first opening (page code loaded): ${first.toFixed(1)} ms`);
  const again = [];
  for (let i = 0; i < 5; i++) {
    await ui.click("nav-settings");
    await ui.waitFor("nav-recycle-bin");
    again.push(await app.session.executeAsync(NAVIGATE, [expected]));
  }
  console.log(`Navigation to the Recycle Bin painted, later openings: ${summary(again)}`);

  // The part of it that is the library's: the list's round trip through the command channel.
  const trips = await app.session.executeAsync(`
    const done = arguments[0];
    const times = [];
    const once = () => {
      const start = performance.now();
      fetch("ipc://localhost/" + encodeURIComponent("plugin:kestrel-library|recycle_list"), { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
        .then((r) => r.json())
        .then((list) => {
          times.push(performance.now() - start);
          if (list.length !== ${ENTRIES}) return done("unexpected " + list.length);
          if (times.length < 5) once();
          else done(times);
        }, (e) => done(String(e)));
    };
    once();`);
  console.log(`  of which recycle_list's round trip, parsed: ${typeof trips === "string" ? trips : summary(trips)}`);

  await app.session.setWindowRect({ width: 1400, height: 950 });
  console.log(`Frame gaps with nothing to do, for comparison: ${summary(await app.session.executeAsync(IDLE))}`);
  for (const step of [120, 480]) {
    const { gaps, lastRow } = await app.session.executeAsync(SCROLL, [step]);
    console.log(`Scrolling through all ${ENTRIES} rows, ${step} px a frame (to row ${lastRow + 1}): frame gaps ${summary(gaps)}`);
  }

  console.log(`End: ${load()}`);
} finally {
  await app.close();
}
