// The Recycle Bin as a user meets it: deleting from the Library with Undo, the bin's rows, Restore,
// pinning, Delete Permanently and Empty Bin, the bin as voltane-cli finds it with the app closed,
// names with slashes, a restore stopped by a crash, and items an older version left marked deleted.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until, binary } from "./lib/app.mjs";
import { uiDriver, sessionLog } from "./lib/ui.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const DAY = 86_400_000;

let app;
let ui;
after(async () => {
  await app?.close();
});

// voltane-cli on the app's own library, which it may open only once the closed app has let go of it.
const libraryRoot = () => join(app.dataDir, "library");

async function closeApp() {
  await app.close({ keepFolders: true });
  await until(() => {
    try {
      execFileSync(cli, ["--library-root", libraryRoot(), "call", "plugin:kestrel-library|status"], { stdio: "ignore" });
      return true;
    } catch {
      return false;
    }
  }, "the closed app to release its library");
}

async function relaunch(env = {}) {
  await closeApp();
  app = await launchApp({ testPage: false, root: app.root, env });
  ui = uiDriver(app);
  await ui.waitFor("page-studio");
}

const callCli = (command, args = {}) =>
  JSON.parse(execFileSync(cli, ["--library-root", libraryRoot(), "call", `plugin:kestrel-library|${command}`, "--args", JSON.stringify(args)], { encoding: "utf8" }));

function callSequence(calls) {
  const folder = mkdtempSync(join(tmpdir(), "voltane-bin-"));
  const file = join(folder, "calls.json");
  writeFileSync(file, JSON.stringify(calls));
  const lines = execFileSync(cli, ["--library-root", libraryRoot(), "call-seq", file], { encoding: "utf8", cwd: folder }).trim().split("\n").map((line) => JSON.parse(line));
  for (const [index, line] of lines.entries()) assert.ok(line.ok, `call ${index}: ${JSON.stringify(line.error)}`);
  return lines;
}

const bodyShows = (text, timeoutMs = 15000) => until(async () => (await ui.text()).includes(text), `the window to show ${text}`, timeoutMs);

// Clicks the visible element matching `selector` whose text is `label` (Mantine renders some in a portal).
async function choose(label, selector) {
  await until(
    () =>
      app.session.execute(
        `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.innerText.trim() === arguments[1]);
         if (!el) return false;
         el.click();
         return true;`,
        [selector, label],
      ),
    `${selector} ${label}`,
  );
}

const namesOf = (prefix) => app.session.execute(`return [...document.querySelectorAll('[data-testid^="${prefix}"]')].map((el) => el.innerText.trim());`);

async function placeOf(prefix, name) {
  return until(async () => {
    const place = (await namesOf(prefix)).indexOf(name);
    return place === -1 ? null : String(place);
  }, `${name} among ${prefix}*`);
}

async function openLibrary() {
  await ui.click("nav-library");
  await ui.waitFor("page-library");
}

async function saveItem(name, kind = "Kit") {
  await openLibrary();
  await ui.click("library-save-current");
  await choose(kind, '[data-testid="save-current-kind"] label');
  await ui.type("save-current-name", name);
  await ui.click("save-current-confirm");
  await placeOf("library-name-", name);
}

const closeToasts = () => app.session.execute(`document.querySelectorAll('.mantine-Notification-closeButton').forEach((b) => b.click());`);

// Deletes `name` from the Library and waits for the bin's Undo offer (the page's status line
// may still tell of an earlier deletion, so the fresh offer is what counts).
async function deleteFromLibrary(name) {
  await openLibrary();
  await closeToasts();
  await until(async () => !(await ui.present("toast-undo")), "earlier toasts to close");
  await ui.click(`library-menu-${await placeOf("library-name-", name)}`);
  await ui.click("library-delete");
  await ui.waitFor("toast-undo");
  await bodyShows(`Moved “${name}” to the Recycle Bin.`);
}

async function openBin() {
  await ui.click("nav-recycle-bin");
  await ui.waitFor("page-recycle-bin");
  await until(async () => (await ui.present("bin-list")) || (await ui.present("bin-empty-state")), "the bin's list or its empty state");
}

const binRow = async (name) => placeOf("bin-name-", name);

async function rowTexts(place) {
  const texts = {};
  for (const part of ["name", "type", "from", "restores", "expiry"]) texts[part] = (await ui.textOf(`bin-${part}-${place}`)).trim();
  return texts;
}

test("Big KICK goes to the bin, comes back with Undo, and waits there with its origin and expiry", async () => {
  app = await launchApp({ testPage: false });
  ui = uiDriver(app);
  await ui.completeFirstRun();
  await saveItem("Big KICK");

  await deleteFromLibrary("Big KICK");
  const deletedAt = Date.now();
  await ui.click("toast-undo");
  await bodyShows("Restored “Big KICK”.");
  assert.ok(Date.now() - deletedAt < 8000, "undone within the offer's 8 seconds");
  await placeOf("library-name-", "Big KICK");
  await openBin();
  await ui.waitFor("bin-empty-state");
  assert.match(await ui.textOf("bin-empty-state"), /The Recycle Bin is empty\.\s+Items you delete appear here\./);

  await closeToasts();
  await deleteFromLibrary("Big KICK");
  await openBin();
  assert.deepEqual(await rowTexts(await binRow("Big KICK")), {
    name: "Big KICK", type: "Kit", from: "From Library", restores: "Restores to Library", expiry: "Expires in 30 days",
  });
  assert.match(await ui.textOf("bin-summary"), /^1 item, \d+(\.\d)? KB in total\.$/);
  assert.equal(await ui.textOf("bin-retention"), "Items are removed for good 30 days after deletion, unless pinned.");

  await closeToasts();
  await ui.click(`bin-restore-${await binRow("Big KICK")}`);
  await bodyShows("Restored “Big KICK”.");
  await bodyShows("It’s back in Library.");
  await ui.waitFor("bin-empty-state");
  await openLibrary();
  await placeOf("library-name-", "Big KICK");
});

test("with the app closed, voltane-cli lists the one entry as the bin stores it", async () => {
  await closeToasts();
  await deleteFromLibrary("Big KICK");
  await closeApp();
  const entries = callCli("recycle_list");
  assert.equal(entries.length, 1);
  const [entry] = entries;
  assert.equal(entry.kind, "po32.kit");
  assert.equal(entry.name, "Big KICK");
  assert.equal(entry.type, "app-item");
  assert.equal(entry.item.origin.appStore, "po32-library");
  assert.deepEqual(entry.item.metadata, { name: "Big KICK" });
  assert.deepEqual(entry.item.members.map(({ path, role }) => ({ path, role })), [{ path: "record.json", role: "record" }]);
  const folder = mkdtempSync(join(tmpdir(), "voltane-bin-"));
  execFileSync(cli, ["--library-root", libraryRoot(), "call", "plugin:kestrel-library|read_object", "--args", JSON.stringify({ hash: entry.item.members[0].hash }), "--out", join(folder, "record.json")]);
  const record = JSON.parse(readFileSync(join(folder, "record.json"), "utf8"));
  assert.equal(record.id, entry.item.origin.recordId);
  assert.equal(record.name, "Big KICK");
  assert.equal(record.type, "kit");
  assert.ok(!("deletedAt" in record) && !("restoredBy" in record), "the record is kept without the marks of deletion and restore");
});

test("Empty Bin deletes only the shown, unpinned entries; what the page never showed survives", async () => {
  // What the page never shows: a PO-33 backup while those pages are off, and a library asset.
  const bytes = join(mkdtempSync(join(tmpdir(), "voltane-bin-")), "bytes.bin");
  writeFileSync(bytes, "hidden");
  const kinds = [{ id: "po33.backup", label: "PO-33 Backup", relocation: "keep-both" }, { id: "test.asset", label: "Asset", relocation: "keep-both" }];
  callSequence([
    { command: "plugin:kestrel-library|register_kinds", args: { kinds } },
    { command: "plugin:kestrel-library|stage_bytes", bodyFile: bytes },
    { command: "plugin:kestrel-library|recycle_put_app_item", args: { request: { kind: "po33.backup", name: "Hidden Backup", origin: { appStore: "po33-backups", recordId: "b-1" }, members: [{ path: "backup.json", role: "record", source: { staged: "$1.id" } }] } } },
    { command: "plugin:kestrel-library|stage_bytes", bodyFile: bytes },
    { command: "plugin:kestrel-library|import", args: { request: { kind: "test.asset", name: "Hidden Asset", members: [{ path: "a.bin", role: "data", source: { staged: "$3.id" } }], provenance: { method: "created", appId: "test", appVersion: "1" } } } },
    { command: "plugin:kestrel-library|delete_asset", args: { id: "$4.asset.id" } },
  ]);
  app = await launchApp({ testPage: false, root: app.root });
  ui = uiDriver(app);
  await ui.waitFor("page-studio");
  await saveItem("Keeper");
  await deleteFromLibrary("Keeper");
  await openBin();
  assert.deepEqual((await namesOf("bin-name-")).sort(), ["Big KICK", "Keeper"]);
  await ui.click(`bin-pin-${await binRow("Keeper")}`);
  await until(async () => (await ui.textOf(`bin-expiry-${await binRow("Keeper")}`)) === "Pinned", "Keeper pinned");

  await ui.click("bin-empty-button");
  await ui.waitFor("bin-confirm");
  assert.deepEqual(await namesOf("bin-confirm-text"), ["Delete 1 item for good? This can’t be undone.", "1 pinned item stays in the bin."]);
  await bodyShows("Empty the Recycle Bin?");
  await ui.click("bin-confirm-ok");
  await bodyShows("Deleted 1 item for good.");
  await until(async () => (await namesOf("bin-name-")).join() === "Keeper", "only the pinned entry left");

  await closeApp();
  assert.deepEqual(callCli("recycle_list").map((entry) => entry.name).sort(), ["Hidden Asset", "Hidden Backup", "Keeper"]);
});

test("AC/DC Kit goes to the bin and comes back with its exact name", async () => {
  app = await launchApp({ testPage: false, root: app.root });
  ui = uiDriver(app);
  await ui.waitFor("page-studio");
  await saveItem("AC/DC Kit");
  await deleteFromLibrary("AC/DC Kit");
  await openBin();
  assert.equal((await rowTexts(await binRow("AC/DC Kit"))).from, "From Library");
  await closeToasts();
  await ui.click(`bin-restore-${await binRow("AC/DC Kit")}`);
  await bodyShows("Restored “AC/DC Kit”.");
  await openLibrary();
  await placeOf("library-name-", "AC/DC Kit");
});

async function useTheme(theme) {
  await ui.click("nav-settings");
  await ui.click(`theme-option-${theme}`);
  await openBin();
}

test("the bin, full and empty, in a light and a dark theme; Delete Permanently asks first", async () => {
  await app.session.setWindowRect({ width: 1400, height: 950 });
  const kinds = { "Night Drive": "Backup", "Sub Boom": "Sound", "Four Bars": "Pattern" };
  for (const [name, kind] of Object.entries(kinds)) {
    await saveItem(name, kind);
    await deleteFromLibrary(name);
  }
  await closeToasts();
  for (const theme of ["studio-daylight", "phosphor"]) {
    await useTheme(theme);
    await sleep(400); // let the page settle before its picture is taken
    await ui.keepScreenshot(`bin-full-${theme}`);
  }

  for (const name of [...Object.keys(kinds), "Keeper"]) {
    await ui.click(`bin-delete-${await binRow(name)}`);
    await ui.waitFor("bin-confirm");
    assert.deepEqual(await namesOf("bin-confirm-text"), [`Delete ${name} for good? This can’t be undone.`]);
    await bodyShows("Delete Permanently?");
    await ui.click("bin-confirm-ok");
    await bodyShows(`Deleted “${name}” for good.`);
  }
  await ui.waitFor("bin-empty-state");
  await closeToasts();
  for (const theme of ["phosphor", "studio-daylight"]) {
    await useTheme(theme);
    await sleep(400);
    await ui.keepScreenshot(`bin-empty-${theme}`);
  }
});

// The restore's last step is stopped by the library's fault injection at the removal of the
// entry, as a crash there would: the record is back in the Library, the bin still holds the entry.
test("a restore stopped after writing leaves the bin at the next launch, without a second copy", async () => {
  await relaunch({ KESTREL_FAULT: "drop-entry" });
  await saveItem("Crash Kit");
  await deleteFromLibrary("Crash Kit");
  await openBin();
  await closeToasts();
  await ui.click(`bin-restore-${await binRow("Crash Kit")}`);
  await bodyShows("I couldn’t restore “Crash Kit”.");
  await bodyShows("A restore of this item hasn’t finished. It finishes the next time Voltane opens.");
  const place = await binRow("Crash Kit");
  await until(async () => (await ui.textOf(`bin-expiry-${place}`)) === "Kept for an unfinished restore", "the entry kept for the restore");
  await ui.waitFor(`bin-unfinished-${place}`);
  await ui.keepScreenshot("bin-unfinished-restore");

  await relaunch();
  await until(() => sessionLog(app).includes("Recycle Bin: finished restoring “Crash Kit” to Library"), "the start-up to finish the restore", 20000);
  await openBin();
  await ui.waitFor("bin-empty-state");
  await openLibrary();
  await placeOf("library-name-", "Crash Kit");
  assert.equal((await namesOf("library-name-")).filter((name) => name === "Crash Kit").length, 1);
});

// An older version kept deleted items in the Library's store, marked with the time of deletion.
// Its profile never ran the bring-across, so the mark that it has finished is not there either.
test("items an older version marked deleted come across with their expiry, and the expired are purged", async () => {
  const now = Date.now();
  const olderItem = (name, daysAgo) => ({
    id: `legacy-${name.replaceAll(" ", "-")}`, name, type: "kit", tags: [], favorite: false, createdAt: now - 40 * DAY, modifiedAt: now - 40 * DAY,
    data: { instruments: [], names: [] }, deletedAt: now - daysAgo * DAY,
  });
  const items = [olderItem("Half Gone", 29.5), olderItem("Two Days Left", 28.2), olderItem("Long Gone", 31)];
  const written = await app.session.executeAsync(
    `const open = indexedDB.open("po-voltane");
     open.onsuccess = () => {
       const tx = open.result.transaction(["library", "library-meta"], "readwrite");
       for (const item of arguments[0]) tx.objectStore("library").put(item);
       tx.objectStore("library-meta").delete("recycleLegacyCleared");
       tx.oncomplete = () => arguments[1]("written");
       tx.onerror = () => arguments[1]("failed");
     };`,
    [items],
  );
  assert.equal(written, "written");
  await relaunch();
  await until(() => sessionLog(app).includes("Recycle Bin: removed 1 item(s) deleted over 30 days ago"), "the purge's log line", 20000);
  assert.ok(sessionLog(app).includes("Recycle Bin: brought across 3 item(s)"));
  await openBin();
  assert.equal((await rowTexts(await binRow("Half Gone"))).expiry, "Expires tomorrow");
  assert.equal((await rowTexts(await binRow("Two Days Left"))).expiry, "Expires in 2 days");
  assert.ok(!(await namesOf("bin-name-")).includes("Long Gone"));
  await ui.keepScreenshot("bin-expiring");
  await openLibrary();
  const left = await namesOf("library-name-");
  for (const name of ["Half Gone", "Two Days Left", "Long Gone"]) assert.ok(!left.includes(name), `${name} is no longer in the Library`);
});
