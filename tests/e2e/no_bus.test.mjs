import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp } from "./lib/app.mjs";

let app;
before(async () => {
  app = await launchApp({ bus: false });
});
after(async () => {
  await app?.close();
});

test("the app starts and answers without a session bus", async () => {
  const rect = await app.session.windowRect();
  assert.deepEqual([rect.width, rect.height], [1200, 700]);
  assert.deepEqual((await app.invoke("e2e_echo", { bus: false })).json, { bus: false });
  assert.match(readFileSync(join(app.logDir, "session.log"), "utf8"), /\[app\]\[INFO\] Voltane 1\.3\.0 starting/);
});
