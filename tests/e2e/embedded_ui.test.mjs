import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "./lib/app.mjs";

let app;
before(async () => {
  app = await launchApp({ testPage: false });
});
after(async () => {
  await app?.close();
});

test("without a test folder the app shows its own embedded interface", async () => {
  // The interface's router may already have moved on from index.html to its first page.
  assert.match(await app.session.execute("return location.href;"), /^voltane:\/\/localhost\//);
  assert.equal(await app.session.title(), "Voltane");
  const text = await app.session.execute("return document.body.innerText;");
  // The interface may style the name in capitals.
  assert.match(text, /voltane/i);
  assert.ok(!text.includes("end-to-end"), "the product must never show the test page");
});
