// A page that fails shows the error screen, and Reload brings it back, in the real app. The
// interface is the built one, served from a copy of frontend/dist (VOLTANE_UI_DIR) in which the
// Recycle Bin's page module can be taken away or made to throw while it renders, so the product
// itself needs no way to break on purpose.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, existsSync, mkdtempSync, readdirSync, renameSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchApp, until } from "./lib/app.mjs";
import { uiDriver, sessionLog } from "./lib/ui.mjs";

const dist = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "frontend", "dist");
const BREAK_FLAG = "voltaneE2eBreakRecycleBin";

let app;
let ui;
let chunk; // the Recycle Bin module's path in the served copy
let away; // where it goes while it is missing

before(async () => {
  assert.ok(existsSync(join(dist, "index.html")), `the interface is not built in ${dist}`);
  // The copy lives in the profile folder, which the app's closing removes.
  const root = mkdtempSync(join(tmpdir(), "voltane-e2e-"));
  const served = join(root, "ui");
  cpSync(dist, served, { recursive: true });
  const assets = join(served, "assets");
  const name = readdirSync(assets).find((n) => /^RecycleBinPage-.*\.js$/.test(n));
  assert.ok(name, "no Recycle Bin module in the built interface");
  chunk = join(assets, name);
  away = `${chunk}.away`;
  // The page's own module, wrapped so that it throws while the flag is set.
  const original = name.replace(/\.js$/, ".original.js");
  renameSync(chunk, join(assets, original));
  writeFileSync(
    chunk,
    `import Page from "./${original}";
export default function RecycleBinPageUnderTest(props) {
  if (globalThis.${BREAK_FLAG}) throw new Error("the Recycle Bin broke on purpose");
  return Page(props);
}
`,
  );
  app = await launchApp({ testPage: false, root, env: { VOLTANE_UI_DIR: served } });
  ui = uiDriver(app);
  await ui.completeFirstRun();
});
after(async () => {
  await app?.close();
});

// Marks the current document, to tell a re-render in place from a reload of the whole view.
const markDocument = () => app.session.execute("window.__sameDocument = true; return true;");
const sameDocument = () => app.session.execute("return window.__sameDocument === true;");

test("a page module that fails to load shows the error screen, and Reload reloads the view", async () => {
  renameSync(chunk, away);
  await markDocument();
  await ui.click("nav-recycle-bin");
  await ui.waitFor("error-screen");
  const text = await ui.text();
  assert.match(text, /Something Went Wrong/);
  assert.match(text, /This screen stopped working\. Your kits, patterns and Library save as you work/);
  // The frame around the page still works.
  assert.equal(await ui.present("navigation"), true);

  renameSync(away, chunk);
  await ui.click("error-reload");
  await ui.waitFor("page-recycle-bin");
  assert.equal(await sameDocument(), false, "a module that failed to load needs the whole view reloaded");
});

test("a page that throws while rendering shows the error screen, and Reload re-renders it in place", async () => {
  await ui.click("nav-studio");
  await ui.waitFor("page-studio");
  await markDocument();
  await app.session.execute(`globalThis.${BREAK_FLAG} = true; return true;`);
  await ui.click("nav-recycle-bin");
  await ui.waitFor("error-screen");
  await ui.click("error-details-toggle");
  // Shown once the block has unfolded.
  const details = await until(() => app.session.execute(`return document.querySelector('[data-testid="error-details"]').innerText;`), "the error details");
  assert.match(details, /^Voltane 1\.3\.0\nPage: \/recycle-bin\nBrowser: .+\n\n/);
  assert.match(details, /the Recycle Bin broke on purpose/);
  await sleep(300); // the last of the unfolding
  await ui.keepScreenshot("ui-error-screen");
  // The error reaches the shell's session log through the interface's log.
  await until(() => sessionLog(app).includes("ErrorBoundary caught: Error: the Recycle Bin broke on purpose (view=/recycle-bin)"), "the caught error in the session log");

  await app.session.execute(`globalThis.${BREAK_FLAG} = false; return true;`);
  await ui.click("error-reload");
  await ui.waitFor("page-recycle-bin");
  assert.equal(await ui.present("error-screen"), false);
  assert.equal(await sameDocument(), true, "a page that only threw is re-rendered without reloading the view");
});
