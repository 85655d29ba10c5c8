// Recording a transfer through a real sound server: the capture controller of a PO-32 take, with
// its input picker, meter, history and texts, runs in the real web view on a small page of its
// own (built here from the front end's capture module and served in place of the interface).
// The test plays a tone into the app's microphone after the lead-in and sees the take start on
// the sound, stop by itself after five quiet seconds and come back trimmed to the tone with half
// a second around it — once on a quiet input and once on one humming above −45 dBFS.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until } from "./lib/app.mjs";
import { uiDriver } from "./lib/ui.mjs";
import { startSoundServer, SAMPLE_RATE } from "./lib/soundServer.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "frontend");
const TONE_S = 6;
const TONE_AT_S = 0.5;
const TONE_AMPLITUDE = 0.5;
// A 100 Hz hum at −34 dBFS reads level 0.43: above the 0.25 a fixed quiet level would need.
const HUM_AMPLITUDE = 0.02;

// The page: the controller of a PO-32 take and the components the receive panels show. It tells
// the test what happened through window.e2e: the phases with their times and a summary of the take.
const harness = `
import "@mantine/core/styles.css";
import { Button, Group, MantineProvider, Paper, Stack } from "@mantine/core";
import { createRoot } from "react-dom/client";
import {
  CaptureStatus, InputDevicePicker, InputLevelMeter, InputStore, LevelHistory, PO32_CAPTURE,
  createCaptureController, useCaptureSnapshot,
} from "${frontend}/src/capture/index.ts";

const warnings = [];
const warn = console.warn.bind(console);
console.warn = (...args) => { warnings.push(args.map(String).join(" ")); warn(...args); };

const inputs = new InputStore();
const controller = createCaptureController(PO32_CAPTURE);
const phases = [];
let outcome = null;
let startError = null;
controller.subscribe(() => {
  const phase = controller.getSnapshot().phase;
  if (phases.at(-1)?.phase !== phase) phases.push({ phase, at: performance.now() });
});
controller.onOutcome((result) => {
  if (result.kind !== "take") { outcome = { kind: result.kind, error: String(result.error ?? "") }; return; }
  const { left, sampleRate, startedBy, endedBy } = result.take;
  let first = -1, last = -1, sum = 0;
  for (let i = 0; i < left.length; i++) {
    if (Math.abs(left[i]) >= 0.1) { if (first < 0) first = i; last = i; }
  }
  for (let i = first; i <= last; i++) sum += left[i] * left[i];
  outcome = { kind: "take", frames: left.length, sampleRate, startedBy, endedBy, first, last, rms: Math.sqrt(sum / Math.max(1, last - first + 1)) };
});

function Harness() {
  const snapshot = useCaptureSnapshot(controller);
  const record = () => {
    startError = null;
    controller.start(inputs.getSnapshot().chosenId).catch((error) => (startError = String(error)));
  };
  return (
    <Paper p="lg" m="lg" withBorder maw={560}>
      <Stack>
        <InputDevicePicker store={inputs} disabled={snapshot.phase !== "idle"} />
        <InputLevelMeter levels={snapshot.levels} />
        <CaptureStatus snapshot={snapshot} profile={PO32_CAPTURE} />
        <LevelHistory history={snapshot.history} />
        <Group>
          <Button data-testid="harness-record" onClick={record} disabled={snapshot.phase !== "idle"}>Record</Button>
          <Button variant="default" onClick={() => controller.recordNow()}>Record Now</Button>
          <Button variant="default" onClick={() => void controller.stop()}>Stop</Button>
        </Group>
      </Stack>
    </Paper>
  );
}

const scheme = new URLSearchParams(location.search).get("scheme") === "dark" ? "dark" : "light";
createRoot(document.getElementById("root")).render(
  <MantineProvider forceColorScheme={scheme}><Harness /></MantineProvider>,
);
inputs.watch();
void inputs.refresh();
window.e2e = {
  state: () => ({ phase: controller.getSnapshot().phase, threshold: controller.getSnapshot().threshold, phases, outcome, startError, warnings }),
  setScheme: (next) => { location.search = "?scheme=" + next; },
};
`;

// Builds the page with the front end's own Vite and React plugin; bare imports of the page
// resolve as they would from the front end's sources.
async function buildHarness() {
  const root = mkdtempSync(join(tmpdir(), "voltane-capture-page-"));
  writeFileSync(join(root, "index.html"), `<!doctype html><html><head><meta charset="utf-8"></head><body><div id="root"></div><script type="module" src="/main.tsx"></script></body></html>`);
  writeFileSync(join(root, "main.tsx"), harness);
  const { build } = await import(pathToFileURL(join(frontend, "node_modules/vite/dist/node/index.js")).href);
  const { default: react } = await import(pathToFileURL(join(frontend, "node_modules/@vitejs/plugin-react/dist/index.js")).href);
  const anchor = join(frontend, "src", "main.tsx");
  const fromFrontend = {
    name: "resolve-from-frontend",
    enforce: "pre",
    async resolveId(source, importer) {
      if (!importer?.startsWith(root) || source.startsWith(".") || source.startsWith("/")) return null;
      return this.resolve(source, anchor, { skipSelf: true });
    },
  };
  await build({
    root,
    configFile: false,
    logLevel: "warn",
    base: "/",
    plugins: [fromFrontend, react()],
    build: { outDir: join(root, "dist"), emptyOutDir: true, target: "es2020", chunkSizeWarningLimit: 4096 },
  });
  return { root, dist: join(root, "dist") };
}

/** `seconds` of silence, then a 1 kHz tone of TONE_S, then a second of silence. */
function toneWav(path) {
  const samples = new Float32Array(Math.round((TONE_AT_S + TONE_S + 1) * SAMPLE_RATE));
  const from = Math.round(TONE_AT_S * SAMPLE_RATE);
  for (let i = 0; i < TONE_S * SAMPLE_RATE; i++) samples[from + i] = TONE_AMPLITUDE * Math.sin((2 * Math.PI * 1000 * i) / SAMPLE_RATE);
  writeFloatWav(path, samples, SAMPLE_RATE);
}

function humWav(path, seconds) {
  const samples = new Float32Array(seconds * SAMPLE_RATE);
  for (let i = 0; i < samples.length; i++) samples[i] = HUM_AMPLITUDE * Math.sin((2 * Math.PI * 100 * i) / SAMPLE_RATE);
  writeFloatWav(path, samples, SAMPLE_RATE);
}

let sound;
let app;
let ui;
let page;
const state = () => app.session.execute("return window.e2e.state();");
before(async () => {
  page = await buildHarness();
  sound = await startSoundServer();
  app = await launchApp({ soundServer: sound, env: { VOLTANE_UI_DIR: page.dist } });
  ui = uiDriver(app);
  toneWav(join(page.root, "tone.wav"));
  humWav(join(page.root, "hum.wav"), 28);
});
after(async () => {
  await app?.close();
  await sound?.stop();
  if (page) rmSync(page.root, { recursive: true, force: true });
});

/** Records one take: Record, wait out the lead-in, play the tone, wait for the take. */
async function recordTone(t, name) {
  await ui.tap("harness-record");
  await until(async () => (await state()).phase === "lead-in" || (await state()).startError, "the lead-in", 15000);
  const started = await state();
  assert.equal(started.startError, null, `the take didn't start: ${started.startError}`);
  await ui.keepScreenshot(`capture-${name}-lead-in`);
  await until(async () => (await state()).phase !== "lead-in", "the end of the lead-in", 10000);
  const armed = await state();
  assert.equal(armed.phase, "armed", `the lead-in ended in ${armed.phase}, θ ${armed.threshold}: ${JSON.stringify(armed.phases)}`);
  await ui.keepScreenshot(`capture-${name}-armed`);
  const playing = sound.playIntoApp(join(page.root, "tone.wav"));
  await until(async () => (await state()).phase === "recording", "the start on the sound", 10000);
  await sleep(2500);
  await ui.keepScreenshot(`capture-${name}-recording`);
  await playing;
  const done = await until(async () => ((await state()).outcome ? state() : null), "the take to end by itself", 20000);
  const native = !done.warnings.some((w) => w.startsWith("Native capture unavailable, using the WebView recorder: "));
  t.diagnostic(`${name}: ${native ? "native" : "web view"} recorder, θ ${done.threshold.toFixed(2)}, ${JSON.stringify(done.outcome)}`);
  return { ...done, native };
}

// The web view's input bridge repeats quanta and inserts a few of zeros on a busy machine, which
// stretches a take by up to a tenth of a second; the native service gives the samples as they came.
const slack = (done) => (done.native ? { edge: 0.02, length: 0.01 } : { edge: 0.05, length: 0.15 });

/** Checks the take: `lead` and `tail` seconds of input around the tone (`tail` at least, with `longTail`). */
function checkTake(done, { lead, tail, longTail = false }) {
  const take = done.outcome;
  assert.equal(take.kind, "take", JSON.stringify(take));
  assert.equal(take.startedBy, "sound");
  assert.equal(take.endedBy, "silence");
  const rate = take.sampleRate;
  const allowed = slack(done);
  // Measured at |x| ≥ 0.1, which cuts a few samples of the tone's first and last cycle.
  const before = take.first / rate;
  const length = (take.last - take.first) / rate;
  const after = (take.frames - take.last) / rate;
  assert.ok(Math.abs(before - lead) < allowed.edge, `lead before the tone ${before} s, wanted ${lead}`);
  assert.ok(Math.abs(length - TONE_S) < allowed.length, `tone length ${length} s`);
  if (longTail) assert.ok(after >= tail && after < tail + 1.5, `tail after the tone ${after} s, wanted ${tail} or a little more`);
  else assert.ok(Math.abs(after - tail) < allowed.edge, `tail after the tone ${after} s, wanted ${tail}`);
  assert.ok(Math.abs(take.rms - TONE_AMPLITUDE / Math.SQRT2) < 0.05, `tone level ${take.rms}`);
  // The take started a second into the tone and stopped after its end and five quiet seconds.
  const at = (phase) => done.phases.find((p) => p.phase === phase)?.at;
  const recorded = (at("stopping") - at("recording")) / 1000;
  assert.ok(recorded > TONE_S - 1 + 5 - 0.5 && recorded < TONE_S - 1 + 5 + 1.5, `recorded for ${recorded} s`);
}

test("a take starts on the sound, stops after five quiet seconds and keeps the tone with half a second around it", async (t) => {
  checkTake(await recordTone(t, "quiet-light"), { lead: 0.5, tail: 0.5 });
  // Once an input was opened the web view names its inputs, and the list is read again.
  await until(async () => !(await ui.present("input-device-hint")), "the inputs to have names after the take");
});

test("an input humming above −45 dBFS still goes quiet once the sound stops (dark theme)", async (t) => {
  await app.session.execute("window.e2e.setScheme('dark');");
  await sleep(500);
  await until(() => app.session.execute("return !!window.e2e && document.readyState === 'complete';").catch(() => false), "the page in the dark theme");
  const humming = sound.playIntoApp(join(page.root, "hum.wav"));
  await sleep(500);
  const done = await recordTone(t, "hum-dark");
  assert.ok(done.threshold > 0.5, `the lead-in learnt the hum: θ ${done.threshold}`);
  // The hum is above the trim's threshold everywhere, so the take is the kept part: from two
  // seconds before the start to the silence stop, five quiet seconds and a little after the tone.
  checkTake(done, { lead: 2, tail: 5, longTail: true });
  await humming.catch(() => undefined);
});
