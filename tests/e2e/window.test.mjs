import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync, readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { launchApp, artifacts, until } from "./lib/app.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

test("the window opens at 1200 × 700 and cannot be made smaller", async () => {
  const opened = await app.session.windowRect();
  assert.deepEqual([opened.width, opened.height], [1200, 700]);

  const shrunk = await app.session.setWindowRect({ width: 800, height: 600 });
  assert.deepEqual([shrunk.width, shrunk.height], [1200, 700]);

  const grown = await app.session.setWindowRect({ width: 1300, height: 760 });
  assert.deepEqual([grown.width, grown.height], [1300, 760]);
  const shrunkAgain = await app.session.setWindowRect({ width: 1000, height: 500 });
  assert.deepEqual([shrunkAgain.width, shrunkAgain.height], [1200, 700]);

  const inner = await app.invoke("plugin:window|inner_size");
  assert.deepEqual(inner.json, { width: 1200, height: 700 });
  assert.equal((await app.invoke("plugin:window|title")).json, "Voltane");
});

test("the page comes from the voltane scheme with the content rules", async () => {
  const location = await app.session.execute("return location.href;");
  assert.equal(location, "voltane://localhost/index.html");
  // The content rules forbid connections to any host not on the list.
  const blocked = await app.session.executeAsync(
    "fetch('https://example.com/').then(() => arguments[0]('fetched'), (e) => arguments[0]('blocked'));",
  );
  assert.equal(blocked, "blocked");
  // A secure context: the microphone and Web Crypto are available.
  assert.equal(await app.session.execute("return window.isSecureContext && !!navigator.mediaDevices;"), true);
});

test("a screenshot of the window is kept for inspection", async () => {
  const answer = await app.invoke("e2e_window_png");
  assert.equal(answer.type, "application/octet-stream");
  const png = Buffer.from(answer.bytes);
  assert.deepEqual([...png.subarray(1, 4)], [0x50, 0x4e, 0x47]); // "PNG"
  writeFileSync(join(artifacts, "window.png"), png);
});

test("the window's place is remembered when it closes", async () => {
  await app.session.setWindowRect({ width: 1250, height: 720 });
  // The page goes away with the window, so the call is not awaited.
  await app.session.execute("setTimeout(() => window.e2e.invoke('plugin:window|close'), 300); return true;");
  const stateFile = join(app.configDir, ".window-state.json");
  const saved = await until(() => (existsSync(stateFile) ? JSON.parse(readFileSync(stateFile, "utf8")) : null), "the window-state file");
  assert.equal(saved.main.width, 1250);
  assert.equal(saved.main.height, 720);
});
