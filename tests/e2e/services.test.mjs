// The platform services the interface uses for exports and for its log clean-up, in the real
// app: saving into the desktop's Downloads folder and removing old session logs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "./lib/app.mjs";

let app;
let downloads;
before(async () => {
  // The desktop names its Downloads folder in the XDG user folders; the app must follow it.
  const root = mkdtempSync(join(tmpdir(), "voltane-e2e-"));
  mkdirSync(join(root, "config"), { recursive: true });
  writeFileSync(join(root, "config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Saved Files"\n');
  downloads = join(root, "Saved Files");
  app = await launchApp({ root });
});
after(async () => {
  await app?.close();
});

const bytes = (text) => [...Buffer.from(text)];
const save = (name, text, headers = {}) => app.invokeRaw("plugin:downloads|write_file", bytes(text), { name: encodeURIComponent(name), ...headers });

test("an export is saved piece by piece into the desktop's Downloads folder", async () => {
  const path = join(downloads, "kit 1.wav");
  assert.deepEqual(await save("kit 1.wav", "RIFF", { replace: "true" }), { ok: true, status: 200, type: "application/json", json: path });
  assert.equal((await save("kit 1.wav", "data", { append: "true" })).json, path);
  assert.equal(readFileSync(path, "utf8"), "RIFFdata");

  // An existing file is replaced only when the save asks for it; a new file's taken name is
  // answered with a code, so an export can number its names.
  const refused = await save("kit 1.wav", "other");
  assert.equal(refused.status, 400);
  assert.deepEqual(refused.json, { code: "exists", message: "Downloads already has a file named 'kit 1.wav'" });
  assert.equal((await save("kit 1.wav", "new", { replace: "true" })).json, path);
  assert.equal(readFileSync(path, "utf8"), "new");

  // An abandoned save is removed.
  assert.equal((await app.invoke("plugin:downloads|remove", { name: "kit 1.wav" })).status, 200);
  assert.deepEqual(readdirSync(downloads), []);
});

test("a name that would leave the Downloads folder is refused", async () => {
  const refused = await save("../escape.wav", "x", { replace: "true" });
  assert.equal(refused.status, 400);
  assert.match(refused.text, /can't be used in Downloads: it has a folder part/);
  assert.equal(existsSync(join(app.root, "escape.wav")), false);
});

test("old session logs can be listed and removed, and nothing else in the log folder", async () => {
  for (const name of ["session_2020-01-01_00-00-00.log", "session.log.2020-01-02", "notes.txt"]) writeFileSync(join(app.logDir, name), "old");
  const listed = await app.invoke("plugin:log-files|list");
  assert.deepEqual(listed.json, ["session.log.2020-01-02", "session_2020-01-01_00-00-00.log"]);

  assert.equal((await app.invoke("plugin:log-files|remove", { name: "session_2020-01-01_00-00-00.log" })).status, 200);
  assert.equal(existsSync(join(app.logDir, "session_2020-01-01_00-00-00.log")), false);
  for (const name of ["session.log", "notes.txt"]) {
    const refused = await app.invoke("plugin:log-files|remove", { name });
    assert.equal(refused.status, 400, name);
    assert.ok(existsSync(join(app.logDir, name)), name);
  }
  // The general file service still only reads the log folder.
  const fsRemove = await app.invoke("plugin:fs|remove", { path: "session.log.2020-01-02", baseDir: "appLog" });
  assert.match(fsRemove.text, /is not allowed/);
  assert.ok(existsSync(join(app.logDir, "session.log.2020-01-02")));
});

test("the window can be shown again after it was hidden", async () => {
  const visible = async () => (await app.invoke("plugin:window|is_visible")).json;
  assert.equal((await app.invoke("e2e_window_hide")).status, 200);
  assert.equal(await visible(), false);
  assert.deepEqual(await app.invoke("plugin:window|show"), { ok: true, status: 200, type: "application/json", json: null });
  assert.equal(await visible(), true);
});
