// The PO-33 Backups page in the real window (voltane under Xvfb, driven by WebKitWebDriver, with a
// stereo sound server of its own), on backup recordings made by the project's test transmitter:
//  - a 270 s backup (the longest the page records) opened with Open Backup WAV: when the progress
//    bar first moves after the file is handed over, the longest wait between its moves, how long
//    the decode takes, and the frame gaps while it runs (beside the idle page's as a baseline);
//  - a 30 s backup played into the app's input and the take stopped by hand once it has ended:
//    from "Stop and Keep Take" to the painted result.
// Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/po33_backups_bench.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { binary, launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { showPo33Pages } from "../../tests/e2e/lib/po33Pages.mjs";
import { SAMPLE_RATE, startSoundServer } from "../../tests/e2e/lib/soundServer.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const LIVE_RUNS = Number(process.env.LIVE_RUNS ?? 2);
const CHUNK = 4 * 1024 * 1024;
const transmitter = resolve(dirname(binary), "..", "po33", "po33_backup_wav");
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;
const load = () => loadavg().map((l) => l.toFixed(1)).join(", ");

const folder = mkdtempSync(join(tmpdir(), "voltane-po33-bench-"));
const long = join(folder, "backup-270s.wav");
const short = join(folder, "backup-30s.wav");
execFileSync(transmitter, [long, "--seed", "9", "--bytes", "1050000", "--rate", String(SAMPLE_RATE)]);
execFileSync(transmitter, [short, "--seed", "4", "--bytes", "110000", "--rate", String(SAMPLE_RATE)]);
console.log(`Load average at the start: ${load()}`);

const GAPS = `
  window.__gaps = [];
  window.__stopGaps = false;
  let last = performance.now();
  window.__gapEnds = [];
  const tick = (now) => { window.__gaps.push(now - last); window.__gapEnds.push({ at: now, gap: now - last }); last = now; if (!window.__stopGaps) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;
const stopGaps = "window.__stopGaps = true; return window.__gaps.slice(1);";

const sound = await startSoundServer({ channels: 2 });
const app = await launchApp({ testPage: false, soundServer: sound });
const view = () => app.session.execute(`return document.querySelector('[data-testid="page-po33"]')?.dataset.view ?? null;`);
const capture = () => app.session.execute(`return document.querySelector('[data-testid="po33-record"]')?.dataset.capture ?? null;`);
try {
  const ui = uiDriver(app);
  await ui.completeFirstRun();
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await showPo33Pages(app, ui);
  await ui.click("nav-po33");
  await ui.waitFor("po33-file-input");
  await app.session.execute(GAPS);
  await sleep(5000);
  const idleGaps = await app.session.execute(stopGaps);

  // The long recording crosses into the page in pieces, then is handed to the file input.
  const bytes = readFileSync(long);
  await app.session.execute("window.__parts = [];");
  for (let at = 0; at < bytes.length; at += CHUNK) {
    await app.session.execute("window.__parts.push(Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)));", [bytes.subarray(at, at + CHUNK).toString("base64")]);
  }
  await app.session.execute(`window.__file = new File(window.__parts, "backup-270s.wav", { type: "audio/wav" }); window.__parts = [];`);
  await app.session.execute(GAPS);
  await app.session.execute(`
    const run = (window.__run = { moves: [], total: null, start: 0 });
    const watch = new MutationObserver(() => {
      const bar = document.querySelector('[data-testid="po33-processing"]');
      const fraction = bar?.dataset.fraction;
      if (fraction && fraction !== (run.moves.at(-1)?.fraction ?? "")) run.moves.push({ t: performance.now() - run.start, fraction, label: document.querySelector('[data-testid="po33-processing-label"]')?.innerText });
      if (document.querySelector('[data-testid="po33-result"], [data-testid="po33-failed"]')) {
        watch.disconnect();
        requestAnimationFrame(() => setTimeout(() => (run.total = performance.now() - run.start), 0));
      }
    });
    watch.observe(document.querySelector('[data-testid="page-po33"]'), { subtree: true, attributes: true, childList: true });
    const input = document.querySelector('[data-testid="po33-file-input"]');
    const files = new DataTransfer();
    files.items.add(window.__file);
    input.files = files.files;
    run.start = performance.now();
    input.dispatchEvent(new Event("change", { bubbles: true }));`);
  const run = await until(() => app.session.execute("return window.__run.total === null ? null : window.__run;"), "the 270 s backup's result", 300000);
  const decodeGaps = await app.session.execute(stopGaps);
  const longGaps = await app.session.execute("return window.__gapEnds.filter((g) => g.gap > 50).map((g) => [Math.round(g.at - window.__run.start), Math.round(g.gap)]);");
  const times = run.moves.map((move) => move.t);
  const waits = times.slice(1).map((t, i) => t - times[i]);
  const stages = [...new Set(run.moves.map((move) => move.label))];
  const longest = waits.indexOf(Math.max(...waits));
  console.log(`270 s backup opened (${(bytes.length / 1048576).toFixed(1)} MiB): result painted after ${(run.total / 1000).toFixed(1)} s, view ${await view()}`);
  console.log(`  progress bar: first move ${times[0]?.toFixed(0)} ms after the file was handed over, ${times.length} moves, longest wait between moves ${Math.max(...waits).toFixed(0)} ms (after ${run.moves[longest]?.fraction} at ${times[longest]?.toFixed(0)} ms), last at ${run.moves.at(-1)?.fraction}`);
  console.log(`  waits of over a second between moves: ${waits.filter((w) => w > 1000).length}`);
  console.log(`  stages shown: ${stages.join(" | ")}`);
  console.log(`  frame gaps during the decode: ${summary(decodeGaps)}; over 50 ms, [ms after the hand-over, gap]: ${JSON.stringify(longGaps)}`);
  console.log(`Frame gaps on the idle page (baseline): ${summary(idleGaps)}`);

  const stopToResult = [];
  for (let take = 0; take < LIVE_RUNS; take++) {
    if ((await view()) === "done") {
      await ui.click("po33-new-backup");
      if (await ui.waitFor("receive-question", 1500).then(() => true, () => false)) await ui.click("receive-question-confirm");
      await until(async () => (await view()) === "idle", "the recorder back");
    }
    await ui.tap("po33-record-button");
    await until(async () => (await capture()) === "armed", "the armed state", 30000);
    const playing = sound.playIntoApp(short);
    await until(async () => (await capture()) === "recording", "the take to start", 20000);
    await playing;
    await sleep(500);
    await ui.click("po33-stop");
    await ui.waitFor("receive-question");
    await app.session.execute(`
      const timing = (window.__stop = { start: performance.now(), elapsed: null });
      document.querySelector('[data-testid="receive-question-confirm"]').click();
      const look = () => {
        if (document.querySelector('[data-testid="po33-result"]')) return requestAnimationFrame(() => setTimeout(() => (timing.elapsed = performance.now() - timing.start), 0));
        if (document.querySelector('[data-testid="po33-failed"], [data-testid="po33-takes"]')) return (timing.elapsed = -1);
        requestAnimationFrame(look);
      };
      look();`);
    const elapsed = await until(() => app.session.execute("return window.__stop.elapsed;"), "the live take's result", 180000);
    console.log(`live take ${take + 1}: stop to result ${elapsed.toFixed(0)} ms${elapsed < 0 ? ` (no result: ${await ui.text()})` : ""}`);
    if (elapsed >= 0) stopToResult.push(elapsed);
  }
  if (stopToResult.length > 0) console.log(`Stop to painted result (30 s backup, live): ${summary(stopToResult)}`);
  console.log(`End: load average ${load()}`);
} finally {
  await app.close();
  await sound.stop();
  rmSync(folder, { recursive: true, force: true });
}
