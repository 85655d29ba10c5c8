// The real interface in the real app: first launch (with the clean-up of old session logs),
// choosing a device, the pages, a theme that survives a restart, a hidden window that a second
// launch brings back, and the licences dialog.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, launchAgain, until } from "./lib/app.mjs";
import { uiDriver, sessionLog } from "./lib/ui.mjs";

let app;
let ui;
after(async () => {
  await app?.close();
});

// The colour scheme Mantine applies and the page's background colour.
const shownTheme = () =>
  app.session.execute("return [document.documentElement.getAttribute('data-mantine-color-scheme'), getComputedStyle(document.body).backgroundColor];");
const PHOSPHOR = ["dark", "rgb(5, 10, 7)"];

// A rotated log's name for `date`, as the shell writes it (local time).
function rotatedLogName(date) {
  const two = (n) => String(n).padStart(2, "0");
  return `session_${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}_${two(date.getHours())}-${two(date.getMinutes())}-${two(date.getSeconds())}.log`;
}

test("first launch asks for the device, then opens the Studio, and old session logs go", async () => {
  // Session logs of earlier runs: two over a week old, one of yesterday.
  const root = mkdtempSync(join(tmpdir(), "voltane-e2e-"));
  const logs = join(root, "state", "app.voltane.Voltane", "logs");
  mkdirSync(logs, { recursive: true });
  const recent = rotatedLogName(new Date(Date.now() - 24 * 3600 * 1000));
  for (const name of ["session_2020-01-01_00-00-00.log", "session.log.2020-01-02", recent]) writeFileSync(join(logs, name), "old run");

  app = await launchApp({ testPage: false, root });
  ui = uiDriver(app);
  await ui.waitFor("device-picker");
  await ui.keepScreenshot("ui-device-picker");
  await ui.completeFirstRun();
  assert.match(await app.session.execute("return location.pathname;"), /\/studio$/);
  await ui.keepScreenshot("ui-studio");

  await until(() => !existsSync(join(logs, "session_2020-01-01_00-00-00.log")) && !existsSync(join(logs, "session.log.2020-01-02")), "the old logs to be removed");
  assert.ok(existsSync(join(logs, recent)), "a log of yesterday is kept");
  assert.ok(existsSync(join(logs, "session.log")));
});

test("every page of the navigation opens", async () => {
  for (const page of ["transfer", "library", "recycle-bin", "settings", "studio"]) {
    await ui.click(`nav-${page}`);
    await ui.waitFor(`page-${page}`);
    await sleep(300); // let the page settle before its picture is taken
    await ui.keepScreenshot(`ui-${page}`);
  }
});

test("a theme chosen in Settings is still applied after the app is closed and opened again", async () => {
  await ui.click("nav-settings");
  await ui.click("theme-option-phosphor");
  await until(async () => JSON.stringify(await shownTheme()) === JSON.stringify(PHOSPHOR), "the Phosphor theme");
  await ui.keepScreenshot("ui-settings-phosphor");

  // The user closes the window, which ends the app; then starts it again on the same profile.
  const stops = () => sessionLog(app).split("Voltane stopped").length - 1;
  const before = stops();
  await ui.shell("plugin:window|close", {}, { detach: true });
  await until(() => stops() > before, "the app to end", 20000);
  const root = app.root;
  await app.close({ keepFolders: true });
  app = await launchApp({ testPage: false, root });
  ui = uiDriver(app);

  // No first-run dialog this time: the Studio opens at once, in the chosen theme.
  await ui.waitFor("page-studio");
  assert.equal(await ui.present("device-picker"), false);
  assert.deepEqual(await shownTheme(), PHOSPHOR);
  await ui.click("nav-settings");
  await ui.waitFor("theme-option-phosphor");
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="theme-option-phosphor"]').getAttribute('aria-checked');`), "true");
});

test("a second launch brings back a window the tray had hidden", async () => {
  const visible = async () => JSON.parse(await ui.shell("plugin:window|is_visible"));
  await ui.shell("e2e_window_hide");
  assert.equal(await visible(), false);
  assert.deepEqual(await launchAgain(app, [], app.root), { code: 0, signal: null });
  await until(visible, "the window to show again");
});

test("the licences dialog lists packages", async () => {
  await ui.click("nav-settings");
  await ui.waitFor("page-settings");
  await ui.click("settings-section-about");
  await ui.click("open-licences");
  await ui.waitFor("licences-dialog");
  const entries = await until(
    async () => (await app.session.execute(`return document.querySelectorAll('[data-testid="licence-entry"]').length;`)) || 0,
    "licence entries",
  );
  assert.ok(entries > 10, `only ${entries} licence entries`);
  assert.ok(await app.session.execute("return document.body.innerText.includes('react');"));
  await sleep(1000); // the dialog fades in
  await ui.keepScreenshot("ui-licences");
});
