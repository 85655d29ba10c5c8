// Bouncing a long chain in the real window (voltane under Xvfb, driven by WebKitWebDriver): a
// 16-entry chain of the House patterns at 60 BPM, from the click to "Bounce done.", as a
// multiple of real time, with the time spent rendering hits and the longest stall of the page's
// main thread while it runs. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/bounce_bench.mjs
import { launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";

const app = await launchApp({ testPage: false });
try {
  const ui = uiDriver(app);
  await app.session.call("POST", "/timeouts", { script: 600000 });
  await ui.completeFirstRun();
  await ui.waitFor("studio-grid");

  // The four House patterns at 60 BPM (from 124, one step of the tempo field per key press).
  for (const pattern of [1, 2, 3, 4]) {
    await ui.click(`pattern-${pattern}`);
    await ui.type("tempo-input", "\uE015".repeat(64), { replace: false });
    await until(async () => (await ui.textOf("tempo-input")) === "60", `pattern ${pattern} at 60 BPM`);
  }
  await ui.click("studio-tab-chain");
  await ui.click("chain-clear");
  for (let i = 0; i < 16; i++) await ui.click(`chain-add-${(i % 4) + 1}`);
  const audioSeconds = 16 * 16 * (60 / 60 / 4);

  for (const run of ["first", "second"]) {
    const result = await app.session.executeAsync(`
      const done = arguments[0];
      const status = () => document.querySelector('[data-testid="status-line"]').innerText;
      let lastRender = 0;
      const fetch = window.fetch;
      window.fetch = (url, options) => {
        const answer = fetch(url, options);
        if (String(url).includes("po32_synth_hit")) answer.then(() => (lastRender = performance.now()));
        return answer;
      };
      // The page's longest stall: the largest gap between ticks of a 5 ms timer.
      let longest = 0;
      let last = performance.now();
      const timer = setInterval(() => {
        const now = performance.now();
        longest = Math.max(longest, now - last - 5);
        last = now;
      }, 5);
      const start = performance.now();
      document.querySelector('[data-testid="studio-bounce"]').click();
      const poll = setInterval(() => {
        const text = status();
        if (text !== "Bounce done." && !text.startsWith("I couldn't")) return;
        const end = performance.now();
        clearInterval(poll);
        clearInterval(timer);
        window.fetch = fetch;
        done({ text, total: end - start, rendering: lastRender ? lastRender - start : 0, longest });
      }, 2);`);
    if (result.text !== "Bounce done.") throw new Error(`the bounce failed: ${result.text}`);
    console.log(
      `Bounce (${run}) of ${audioSeconds} s of audio: ${result.total.toFixed(0)} ms (${((audioSeconds * 1000) / result.total).toFixed(0)}x real time), ` +
        `rendering hits ${result.rendering.toFixed(0)} ms, longest main-thread stall ${result.longest.toFixed(1)} ms`,
    );
    // Let the toast of the first run go before the second starts.
    await new Promise((resolve) => setTimeout(resolve, 1500));
  }
} finally {
  await app.close();
}
