// Receiving a PO-32 backup in the real window (voltane under Xvfb, driven by WebKitWebDriver, with
// a sound server of its own): a full backup — 16 sounds, 16 patterns, a chain — is rendered by
// voltane-cli, played into the app's microphone while the Transfer page records it, and the take
// is stopped by hand once the sound has ended. Measured: from the "Stop and Keep Take" click to
// the painted result (the take cut and decoded where the shell keeps it, the result drawn), and
// the frame gaps while recording and while the take is read, beside those of the idle page as a
// baseline for how busy the machine is. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/receive_ui_bench.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { binary, launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { startSoundServer } from "../../tests/e2e/lib/soundServer.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";
import { writeFloatWav } from "../../tests/e2e/lib/wavFile.mjs";

const RATE = 44100;
const RUNS = 3;
const KEYS = ["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"];
const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;

// The longest backup there is: every pattern holds a step on every sixteenth.
const folder = mkdtempSync(join(tmpdir(), "voltane-receive-bench-"));
const params = (n) => Object.fromEntries(KEYS.map((key, i) => [key, ((n * 7 + i * 5) % 23) / 22]));
const args = {
  instruments: Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: params(i), right: params(i + 40), morph: 0 })),
  patterns: Array.from({ length: 16 }, (_, patternNumber) => ({
    patternNumber,
    steps: Array.from({ length: 16 }, (_, step) => ({ step, instrument: 1 + ((step + patternNumber) % 16), fillRate: 1, accent: step % 4 === 0 })),
  })),
  tempo: 120,
  swingTimes12: 0,
  patternChain: Array.from({ length: 16 }, (_, i) => i),
  sampleRate: RATE,
};
const argsFile = join(folder, "backup.json");
execFileSync("sh", ["-c", `cat > ${argsFile}`], { input: JSON.stringify(args) });
const raw = join(folder, "backup.f32");
execFileSync(cli, ["call", "po32_render_snapshot", "--args-file", argsFile, "--out", raw]);
const bytes = readFileSync(raw);
const pcm = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
const recording = new Float32Array(pcm.length + RATE);
recording.set(pcm, RATE / 2);
const wav = join(folder, "backup.wav");
writeFloatWav(wav, recording, RATE);
console.log(`A full backup of ${(pcm.length / RATE).toFixed(1)} s; load average ${loadavg().map((l) => l.toFixed(1)).join(", ")}`);

const sound = await startSoundServer();
const app = await launchApp({ testPage: false, soundServer: sound });
const capture = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]')?.dataset.capture ?? null;`);
const GAPS = `
  window.__gaps = [];
  window.__stopGaps = false;
  let last = performance.now();
  const tick = (now) => { window.__gaps.push(now - last); last = now; if (!window.__stopGaps) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;
try {
  const ui = uiDriver(app);
  await ui.completeFirstRun();
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
  await app.session.execute(GAPS);
  await sleep(5000);
  const idleGaps = await app.session.execute("window.__stopGaps = true; return window.__gaps.slice(1);");
  const stopToResult = [];
  const recordingGaps = [];
  const readingGaps = [];
  for (let run = 0; run < RUNS; run++) {
    if (await ui.present("receive-result")) {
      await ui.click("receive-record");
      if (await ui.present("receive-question")) await ui.click("receive-question-confirm");
    } else await ui.tap("receive-record");
    await until(async () => (await capture()) === "armed", "the armed state", 30000);
    await app.session.execute(GAPS);
    const playing = sound.playIntoApp(wav);
    await until(async () => (await capture()) === "recording", "the take to start", 20000);
    await playing;
    await sleep(500);
    recordingGaps.push(...(await app.session.execute("window.__stopGaps = true; return window.__gaps.slice(1);")));
    await ui.click("receive-stop");
    await ui.waitFor("receive-question");
    await app.session.execute(GAPS);
    // From the click that keeps the take to the first painted frame that shows the result, with
    // the times the panel changed state on the way (the take stopping, being read, read).
    const { elapsed, steps } = await app.session.executeAsync(`
      const done = arguments[0];
      const section = document.querySelector('[data-testid="receive-section"]');
      const start = performance.now();
      const steps = [];
      const seen = new MutationObserver(() => steps.push(section.dataset.capture + "/" + section.dataset.view + " " + (performance.now() - start).toFixed(0)));
      seen.observe(section, { attributes: true, attributeFilter: ["data-capture", "data-view"] });
      document.querySelector('[data-testid="receive-question-confirm"]').click();
      const look = () => {
        if (document.querySelector('[data-testid="receive-result-title"]')) return requestAnimationFrame(() => setTimeout(() => { seen.disconnect(); done({ elapsed: performance.now() - start, steps }); }, 0));
        if (performance.now() - start > 60000) return done({ elapsed: -1, steps });
        requestAnimationFrame(look);
      };
      look();`);
    readingGaps.push(...(await app.session.execute("window.__stopGaps = true; return window.__gaps.slice(1);")));
    const title = await ui.textOf("receive-result-title");
    console.log(`run ${run + 1}: ${title}, stop to result ${elapsed.toFixed(0)} ms (${steps.join(", ")})`);
    stopToResult.push(elapsed);
  }
  console.log(`Stop to painted result (${(pcm.length / RATE).toFixed(1)} s backup): ${summary(stopToResult)}`);
  console.log(`Frame gaps on the idle page (baseline): ${summary(idleGaps)}`);
  console.log(`Frame gaps while recording: ${summary(recordingGaps)}`);
  console.log(`Frame gaps from the stop to the result: ${summary(readingGaps)}`);
  console.log(`End: load average ${loadavg().map((l) => l.toFixed(1)).join(", ")}`);
} finally {
  await app.close();
  await sound.stop();
  rmSync(folder, { recursive: true, force: true });
}
