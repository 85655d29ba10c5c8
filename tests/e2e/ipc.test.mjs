import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp } from "./lib/app.mjs";

let app;
before(async () => {
  // A small rotation size, so a few lines of log are enough to see a rotation.
  app = await launchApp({ env: { VOLTANE_LOG_ROTATE_BYTES: "1500" } });
});
after(async () => {
  await app?.close();
});

test("a command answers JSON, raw bytes and plain-text errors", async () => {
  const json = await app.invoke("e2e_echo", { sampleRate: 44100, name: "kit", list: [1, 2] });
  assert.deepEqual(json, { ok: true, status: 200, type: "application/json", json: { sampleRate: 44100, name: "kit", list: [1, 2] } });

  const bytes = await app.invokeRaw("e2e_bytes", [0, 1, 2, 255]);
  assert.deepEqual(bytes, { ok: true, status: 200, type: "application/octet-stream", bytes: [255, 2, 1, 0] });

  const text = await app.invoke("e2e_text_error", { message: "I couldn't decode the recording" });
  assert.deepEqual(text, { ok: false, status: 400, type: "text/plain", text: "I couldn't decode the recording" });

  const structured = await app.invoke("e2e_json_error", { code: "not-found", message: "No such asset" });
  assert.deepEqual(structured, { ok: false, status: 400, type: "application/json", json: { code: "not-found", message: "No such asset" } });

  const unknown = await app.invoke("no_such_command", {});
  assert.equal(unknown.status, 400);
  assert.equal(unknown.text, "unknown command `no_such_command`");
});

test("an argument of the wrong range is refused with the field's name before the command runs", async () => {
  const refused = await app.invoke("e2e_pattern", { patternNumber: 300 });
  assert.deepEqual(refused, {
    ok: false,
    status: 400,
    type: "text/plain",
    text: "invalid value: integer `300`, expected u8 for `patternNumber`",
  });
  assert.deepEqual((await app.invoke("e2e_pattern", { patternNumber: 15 })).json, { patternNumber: 15 });
});

test("the real pattern renderer refuses patternNumber 300 the same way", async (t) => {
  const args = { steps: [], patternNumber: 300, tempo: 120, swingTimes12: 0, morph: null, sampleRate: 44100 };
  const refused = await app.invoke("po32_render_pattern", args);
  if (refused.text === "unknown command `po32_render_pattern`") return t.skip("po32_render_pattern is not in this build");
  assert.equal(refused.status, 400);
  assert.equal(refused.text, "invalid value: integer `300`, expected u8 for `patternNumber`");
});

test("a page of another origin cannot call commands", async () => {
  // A frame of another origin inside the app's own page.
  const framed = await app.session.executeAsync(`
    const done = arguments[0];
    window.addEventListener("message", (event) => done(event.data), { once: true });
    const frame = document.createElement("iframe");
    frame.src = "data:text/html," + encodeURIComponent(
      '<script>fetch("ipc://localhost/e2e_echo", {method: "POST", body: "{}"})' +
      '.then(async (r) => parent.postMessage({status: r.status, text: await r.text()}, "*"))' +
      '.catch((e) => parent.postMessage({error: String(e)}, "*"))<\\/script>');
    document.body.appendChild(frame);`);
  assert.deepEqual(framed, { status: 403, text: "command `e2e_echo` is not allowed from this page" });

  const log = readFileSync(join(app.logDir, "session.log"), "utf8");
  assert.match(log, /\[ipc\]\[WARN\] refused command `e2e_echo` from origin 'null'/);
});

test("the file service reaches only the backups and kits folders", async () => {
  const kits = join(app.dataDir, "po33-kits");
  writeFileSync(join(app.configDir, "secret.json"), "{}");
  mkdirSync(join(app.dataDir, "library"), { recursive: true });
  writeFileSync(join(app.dataDir, "library", "asset.json"), "{}");
  symlinkSync(app.configDir, join(kits, "linked-config"));

  const written = await app.invoke("plugin:fs|write_text_file", { path: "po33-kits/kit.json", baseDir: "appData", contents: "{\"slots\":16}" });
  assert.equal(written.status, 200);
  assert.equal(readFileSync(join(kits, "kit.json"), "utf8"), "{\"slots\":16}");
  assert.equal((await app.invoke("plugin:fs|read_text_file", { path: join(kits, "kit.json") })).json, "{\"slots\":16}");

  for (const args of [
    { path: join(app.configDir, "secret.json") },
    { path: join(app.dataDir, "library", "asset.json") },
    { path: "po33-kits/../library/asset.json", baseDir: "appData" },
    { path: join(kits, "linked-config", "secret.json") },
    { path: join(app.logDir, "session.log") },
  ]) {
    const refused = await app.invoke("plugin:fs|read_text_file", args);
    assert.equal(refused.status, 400, JSON.stringify(args));
    assert.match(refused.text, /is not allowed/);
  }
  const escape = await app.invoke("plugin:fs|write_text_file", { path: join(kits, "linked-config", "planted.json"), contents: "x" });
  assert.match(escape.text, /is not allowed/);
});

test("the session log has stamped lines and rotates, keeping the old files", async () => {
  for (let i = 0; i < 40; i++) {
    const answer = await app.invoke("plugin:log|log", { level: 4, message: `[Transfer] line ${i} ${"x".repeat(60)}`, location: "e2e" });
    assert.equal(answer.status, 200);
  }
  await app.invoke("plugin:log|log", { level: 2, message: "a debug line is dropped" });

  const files = readdirSync(app.logDir).sort();
  const rotated = files.filter((name) => /^session_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(_\d+)?\.log$/.test(name));
  assert.ok(files.includes("session.log"));
  assert.ok(rotated.length >= 2, `rotated files: ${files.join(", ")}`);

  const all = files.map((name) => readFileSync(join(app.logDir, name), "utf8")).join("");
  const lines = all.split("\n").filter(Boolean);
  for (const line of lines) assert.match(line, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[[^\]]+\]\[(INFO|WARN|ERROR)\] /);
  for (let i = 0; i < 40; i++) assert.ok(all.includes(`[webview:e2e][WARN] [Transfer] line ${i} `), `line ${i}`);
  assert.ok(!all.includes("a debug line is dropped"));

  // The interface may read the rotated files through the file service.
  const read = await app.invoke("plugin:fs|read_text_file", { path: rotated[0], baseDir: "appLog" });
  assert.equal(read.status, 200);
  assert.match(read.json, /\[WARN\]/);
});

test("the platform services answer the app's facts", async () => {
  assert.equal((await app.invoke("plugin:app|version")).json, "1.3.0");
  assert.equal((await app.invoke("plugin:app|identifier")).json, "app.voltane.Voltane");
  assert.equal((await app.invoke("plugin:os|platform")).json, "linux");
  assert.deepEqual((await app.invoke("plugin:kestrel-review|request_review")).json, { requested: false });
  assert.equal((await app.invoke("plugin:deep-link|get_current")).json, null);
  const refusedFetch = await app.invoke("plugin:http|fetch", { url: "https://example.com/" });
  assert.equal(refusedFetch.text, "the address 'https://example.com/' is not on the list I may fetch from");
  const microphone = await app.invoke("open_microphone_settings", {});
  assert.equal(microphone.text, "Opening microphone settings is currently supported on Windows only");
});
