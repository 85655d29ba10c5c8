import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp, launchAgain, until } from "./lib/app.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

test("a second launch with a deep link ends and the first instance hears newInstance", async () => {
  assert.equal((await app.invoke("plugin:event|listen", { event: "newInstance" })).status, 200);
  const cwd = mkdtempSync(join(tmpdir(), "voltane-cwd-"));
  const link = "po-voltane://auth/callback?code=abc123";

  const second = await launchAgain(app, [link], cwd);
  assert.deepEqual(second, { code: 0, signal: null });

  const events = await until(
    () => app.session.execute("return window.e2e.received.filter((e) => e.name === 'newInstance');"),
    "the newInstance event",
  );
  assert.equal(events.length, 1);
  assert.ok(events[0].payload.args.includes(link), JSON.stringify(events[0].payload));
  assert.equal(events[0].payload.cwd, cwd);

  // The first instance carries on.
  assert.equal((await app.invoke("e2e_echo", { still: "here" })).status, 200);
});
