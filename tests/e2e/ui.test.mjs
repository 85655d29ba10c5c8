// The real interface in the real app: first launch, choosing a device, the pages, a theme that
// survives a restart, and the licences dialog.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp, until, artifacts } from "./lib/app.mjs";

let app;
after(async () => {
  await app?.close();
});

const present = (id) => app.session.execute(`return !!document.querySelector('[data-testid="${id}"]');`);
const waitFor = (id, timeoutMs = 20000) => until(() => present(id), `[data-testid=${id}]`, timeoutMs);

// Clicks an element by test id; for a checkbox-like wrapper, its input.
async function click(id) {
  await waitFor(id);
  const done = await app.session.execute(
    `const el = document.querySelector('[data-testid="${arguments[0] ?? id}"]');
     const target = el.matches('input,button,a') ? el : (el.querySelector('input,button') ?? el);
     target.click();
     return true;`.replace("arguments[0] ?? id", JSON.stringify(id)),
  );
  assert.equal(done, true);
}

// The real interface has no test helpers, so the window's picture is asked for directly.
async function keepScreenshot(name) {
  const bytes = await app.session.executeAsync(
    `fetch("ipc://localhost/e2e_window_png", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
       .then((r) => r.arrayBuffer())
       .then((b) => arguments[0](Array.from(new Uint8Array(b))), () => arguments[0](null));`,
  );
  if (bytes) writeFileSync(join(artifacts, `${name}.png`), Buffer.from(bytes));
}

test("first launch asks for the device, then opens the Studio", async () => {
  app = await launchApp({ testPage: false });
  await waitFor("device-picker");
  await keepScreenshot("ui-device-picker");
  await click("device-choice-po32");
  await click("device-picker-continue");
  for (const id of ["first-run-unofficial", "first-run-terms"]) await click(id);
  await click("first-run-accept");
  if (await waitFor("analytics-dialog", 5000).then(() => true, () => false)) await click("analytics-no");
  await waitFor("page-studio");
  assert.match(await app.session.execute("return location.pathname;"), /\/studio$/);
  await keepScreenshot("ui-studio");
});

test("every page of the navigation opens", async () => {
  for (const page of ["transfer", "library", "recycle-bin", "settings", "studio"]) {
    await click(`nav-${page}`);
    await waitFor(`page-${page}`);
  }
});

test("the licences dialog lists packages", async () => {
  await click("nav-settings");
  await waitFor("page-settings");
  await click("settings-section-about");
  await click("open-licences");
  await waitFor("licences-dialog");
  const entries = await until(
    async () => (await app.session.execute(`return document.querySelectorAll('[data-testid="licence-entry"]').length;`)) || 0,
    "licence entries",
  );
  assert.ok(entries > 10, `only ${entries} licence entries`);
  assert.ok(await app.session.execute("return document.body.innerText.includes('react');"));
});
