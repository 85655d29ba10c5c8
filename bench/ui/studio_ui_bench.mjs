// Responsiveness of the Studio in the real window (voltane under Xvfb, driven by WebKitWebDriver):
// step toggle to painted DOM over 200 toggles on a full pattern, the main-thread time of the
// autosaves, how soon the Studio is usable after the splash, and frame gaps while a parameter is
// dragged. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/studio_ui_bench.mjs
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { binary, launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;

const app = await launchApp({ testPage: false });
try {
  const ui = uiDriver(app);
  await app.session.call("POST", "/timeouts", { script: 300000 });
  await ui.completeFirstRun();
  await ui.waitFor("studio-grid");

  // In an automated run there is no splash: the frame starts at once, so this is the time from the
  // frame's start, the session read included (behind a real splash that read overlaps it).
  const [restored, interactive] = await app.session.execute(`
    const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
    return [at("studio-session-restored") - at("splash-closed"), at("studio-interactive") - at("splash-closed")];`);
  console.log(`Studio session restored ${restored.toFixed(1)} ms and interactive ${interactive.toFixed(1)} ms after the frame starts`);

  // A full pattern: every step of every lane holds a sound (sounds 1 to 4 on all 16 steps).
  await ui.click("pattern-16");
  await app.session.execute(`
    for (let sound = 1; sound <= 4; sound++)
      for (let step = 1; step <= 16; step++) document.querySelector('[data-testid="step-' + sound + '-' + step + '"]').click();`);

  // 200 toggles, in batches of 20, each turning a step of the full pattern off or back on: from
  // the click to just after the next frame has been painted (a frame callback, then a task).
  const toggles = [];
  for (let batch = 0; batch < 10; batch++) {
    toggles.push(...(await app.session.executeAsync(`
      const [first, done] = arguments;
      const times = [];
      let i = first;
      const next = () => {
        if (i === first + 20) return done(times);
        const id = 'step-' + (1 + (i % 4)) + '-' + (1 + ((i >> 3) % 16));
        const button = document.querySelector('[data-testid="' + id + '"]');
        const before = button.getAttribute("aria-pressed");
        const start = performance.now();
        button.click();
        requestAnimationFrame(() => setTimeout(() => {
          const after = document.querySelector('[data-testid="' + id + '"]').getAttribute("aria-pressed");
          if (after === before) return done("step " + id + " did not change");
          times.push(performance.now() - start);
          i++;
          setTimeout(next, 20);
        }, 0));
      };
      next();`, [batch * 20])));
  }
  console.log(`Step toggle to painted DOM: ${summary(toggles)}`);

  await new Promise((resolve) => setTimeout(resolve, 1000));
  const saves = await app.session.execute(`return performance.getEntriesByName("studio-autosave").map((e) => e.duration);`);
  console.log(`Autosave main-thread time: ${summary(saves)}`);

  // Drag the level slider of the synth view with the pointer while recording frame gaps.
  await ui.click("studio-tab-synth");
  await ui.waitFor("param-level");
  await app.session.execute(`
    window.__gaps = [];
    let last = performance.now();
    const tick = (now) => { window.__gaps.push(now - last); last = now; if (!window.__stopGaps) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);`);
  const rect = await app.session.execute(`document.querySelector('[data-testid="param-level"]').scrollIntoView({ block: "center" }); const r = document.querySelector('[data-testid="param-level"]').getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`);
  const [left, top, width, height] = rect;
  const y = Math.round(top + height / 2);
  const moves = [];
  for (let i = 0; i <= 60; i++) moves.push({ type: "pointerMove", duration: 16, x: Math.round(left + (width * (i % 30)) / 30), y, origin: "viewport" });
  await app.session.call("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, x: Math.round(left + 2), y, origin: "viewport" }, { type: "pointerDown", button: 0 }, ...moves, { type: "pointerUp", button: 0 }] }],
  });
  const gaps = await app.session.execute(`window.__stopGaps = true; return window.__gaps.slice(1);`);
  console.log(`Frame gaps while dragging a parameter: ${summary(gaps)}`);
} finally {
  await app.close({ keepFolders: true });
}

// A user's start: the app launched on its own (no web driver, so the splash shows), on the
// profile made above. The Studio logs once per run how long after the splash's end it could be
// used; each launch is ended by its PID once that line is there.
const logFile = join(app.logDir, "session.log");
const startupLines = () => (existsSync(logFile) ? [...readFileSync(logFile, "utf8").matchAll(/Studio interactive (\d+) ms after the splash(?:, its session read at (-?\d+) ms)?(?:, its editor shown at (-?\d+) ms)?/g)] : []);
const afterSplash = [];
const sessionRead = [];
const editorShown = [];
for (let run = 0; run < 5; run++) {
  const seen = startupLines().length;
  const child = spawn(binary, [], { env: app.env, stdio: "ignore" });
  try {
    await until(() => startupLines().length > seen, "the Studio's start-up line in the session log", 60000);
    const [, interactive, read, shown] = startupLines().at(-1);
    afterSplash.push(Number(interactive));
    if (read !== undefined) sessionRead.push(Number(read));
    if (shown !== undefined) editorShown.push(Number(shown));
  } finally {
    child.kill("SIGTERM");
    await new Promise((resolve) => child.once("exit", resolve));
  }
}
console.log(`Studio interactive after the splash ends, launched as a user would: ${summary(afterSplash)}`);
if (sessionRead.length > 0) console.log(`  its session read, counted from the splash's end (negative: before it): ${summary(sessionRead)}`);
if (editorShown.length > 0) console.log(`  its editor shown, counted from the splash's end (negative: before it): ${summary(editorShown)}`);
