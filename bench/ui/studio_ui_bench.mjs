// Responsiveness of the Studio in the real window (voltane under Xvfb, driven by WebKitWebDriver):
// step toggle to painted DOM over 200 toggles on a full pattern, the main-thread time of the
// autosaves, how soon the Studio is usable after the splash, and frame gaps while a parameter is
// dragged. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/studio_ui_bench.mjs
import { launchApp } from "../../tests/e2e/lib/app.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const summary = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p95 ${percentile(values, 95).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms (n=${values.length})`;

const app = await launchApp({ testPage: false });
try {
  const ui = uiDriver(app);
  await ui.completeFirstRun();
  await ui.waitFor("studio-grid");

  const interactive = await app.session.execute(`
    const splash = performance.getEntriesByName("splash-closed")[0];
    const studio = performance.getEntriesByName("studio-interactive")[0];
    return studio && splash ? studio.startTime - splash.startTime : null;`);
  console.log(`Studio interactive after the splash: ${interactive?.toFixed(1)} ms`);

  // Fill pattern 16 with every sound on every step of its lane's turn, so rows are full.
  await ui.click("pattern-16");
  await app.session.execute(`
    for (let sound = 1; sound <= 16; sound++)
      for (let step = 1; step <= 16; step++)
        if ((step - 1) % 4 === (sound - 1) % 4 || sound <= 4) document.querySelector('[data-testid="step-' + sound + '-' + step + '"]').click();`);

  // 200 toggles: click, then wait for the next frame after the DOM shows the change.
  const toggles = await app.session.executeAsync(`
    const done = arguments[0];
    const times = [];
    let i = 0;
    const next = () => {
      if (i === 200) return done(times);
      const sound = 1 + (i % 16), step = 1 + ((i * 7) % 16);
      const button = document.querySelector('[data-testid="step-' + sound + '-' + step + '"]');
      const before = button.getAttribute("aria-pressed");
      const start = performance.now();
      button.click();
      const waitPaint = () => {
        const now = document.querySelector('[data-testid="step-' + sound + '-' + step + '"]');
        if (now.getAttribute("aria-pressed") === before) return requestAnimationFrame(waitPaint);
        requestAnimationFrame(() => { times.push(performance.now() - start); i++; setTimeout(next, 5); });
      };
      requestAnimationFrame(waitPaint);
    };
    next();`);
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
  const rect = await app.session.execute(`const r = document.querySelector('[data-testid="param-level"]').getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`);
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
  await app.close();
}
