// Time to export a full PO-33 kit in the real window (voltane under Xvfb, driven by
// WebKitWebDriver): 16 WAVs of 2.5 s at 44.1 kHz are imported into the 16 slots as the setup,
// then Export Kit is pressed and timed until its toast says the ZIP is in Downloads. Prints
// the numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/ui/po33_zip_window_bench.mjs
import { loadavg } from "node:os";
import { launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { showPo33Pages } from "../../tests/e2e/lib/po33Pages.mjs";
import { uiDriver } from "../../tests/e2e/lib/ui.mjs";
import { toneWav } from "../../tests/e2e/lib/wavFile.mjs";

const RATE = 44100;
const RUNS = 3;


const app = await launchApp({ testPage: false });
try {
  const ui = uiDriver(app);
  await ui.completeFirstRun();
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await showPo33Pages(app, ui);
  await ui.click("nav-po33-samples");
  await ui.waitFor("page-po33-samples");
  for (let slot = 1; slot <= 16; slot++) {
    await ui.click(`po33-slot-${slot}`);
    await app.session.execute(
      `const input = document.querySelector('[data-testid="po33-import-input"]');
       const files = new DataTransfer();
       files.items.add(new File([new Uint8Array(arguments[1])], arguments[0], { type: "audio/wav" }));
       input.files = files.files;
       input.dispatchEvent(new Event("change", { bubbles: true }));`,
      [`Sound ${slot}.wav`, [...toneWav(2.5, 110 + slot * 30, RATE, { amplitude: 12000, decaySeconds: 1 })]],
    );
    await until(async () => (await ui.textOf(`po33-slot-${slot}`)).includes(`Sound ${slot}`), `slot ${slot}`, 20000);
  }
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    await app.session.execute(`document.querySelectorAll('.mantine-Notification-closeButton').forEach((b) => b.click());`);
    await until(async () => !(await ui.text()).includes("Saved 16 sounds"), "the last toast to close");
    // Timed inside the page, from the click to the toast, so the driver's polling adds nothing.
    const ms = await app.session.executeAsync(
      `const done = arguments[0];
       const started = performance.now();
       const observer = new MutationObserver(() => {
         if (!document.body.innerText.includes("Saved 16 sounds to")) return;
         observer.disconnect();
         done(performance.now() - started);
       });
       observer.observe(document.body, { childList: true, subtree: true, characterData: true });
       document.querySelector('[data-testid="po33-export-kit"]').click();`,
    );
    times.push(Math.round(ms));
  }
  console.log(`Export Kit in the window, 16 × 2.5 s into Downloads: ${times.map((t) => `${t} ms`).join(", ")} (load average ${loadavg().map((n) => n.toFixed(1)).join(", ")})`);
} finally {
  await app.close();
}
