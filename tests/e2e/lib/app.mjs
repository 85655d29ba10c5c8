// Starts the real `voltane` for a test: a private session bus, XDG folders in a temporary
// directory, the end-to-end page served in place of the interface, and a WebDriver session.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { startDriver, Session } from "./webdriver.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const pageDir = resolve(here, "..", "page");
export const binary = process.env.VOLTANE_BIN;
export const artifacts = process.env.VOLTANE_E2E_ARTIFACTS || tmpdir();
if (!binary) throw new Error("VOLTANE_BIN must name the built voltane program");

// A session bus of our own, so single-instance checks never meet another app.
async function startBus(folder) {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1", `--address=unix:dir=${folder}`], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let address = "";
  for await (const chunk of daemon.stdout) {
    address += chunk;
    if (address.includes("\n")) break;
  }
  return { address: address.trim(), stop: () => daemon.kill() };
}

function homeFolders(root) {
  const folders = {
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_STATE_HOME: join(root, "state"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return folders;
}

const appId = "app.voltane.Voltane";

// Options: `bus` (default true; false points the app at a bus that does not exist), `testPage`
// (default true; false leaves the app its own embedded interface), `env` (extra variables,
// e.g. a small log rotation size) and `root` (the home and XDG folders of an earlier launch, to
// start the app again on the same profile; a fresh folder by default). `soundServer` (from
// lib/soundServer.mjs) gives the app real audio through that server; without it no sound server
// is reachable and the web view's audio falls back to a silent sink that keeps time.
export async function launchApp({ bus = true, testPage = true, env = {}, root = null, soundServer = null } = {}) {
  if (root === null) root = mkdtempSync(join(tmpdir(), "voltane-e2e-"));
  const busFolder = join(root, "bus");
  mkdirSync(busFolder, { recursive: true });
  const sessionBus = bus ? await startBus(busFolder) : null;
  const appEnv = {
    PATH: process.env.PATH,
    HOME: root,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY ?? "",
    NO_AT_BRIDGE: "1",
    LANG: "C.UTF-8",
    ...homeFolders(root),
    DBUS_SESSION_BUS_ADDRESS: sessionBus ? sessionBus.address : `unix:path=${join(busFolder, "nothing-here")}`,
    VOLTANE_E2E_COMMANDS: "1",
    ...(testPage ? { VOLTANE_UI_DIR: pageDir } : {}),
    // Without a server of the test's own, one that does not exist: the sound library would
    // otherwise start a server of its own for the app and leave it running.
    ...(soundServer ? soundServer.env : { PULSE_SERVER: `unix:${join(root, "no-sound-server")}` }),
    ...env,
  };
  const driver = await startDriver(appEnv);
  let session;
  try {
    session = await Session.create(driver, binary);
    await waitForPage(session, testPage ? "!!window.e2e" : "true");
  } catch (error) {
    driver.process.kill();
    sessionBus?.stop();
    throw new Error(`${error.message}\n--- driver output ---\n${driver.output()}`);
  }
  return {
    root,
    env: appEnv,
    session,
    dataDir: join(appEnv.XDG_DATA_HOME, appId),
    configDir: join(appEnv.XDG_CONFIG_HOME, appId),
    logDir: join(appEnv.XDG_STATE_HOME, appId, "logs"),
    invoke: (name, args) => session.executeAsync("window.e2e.invoke(arguments[0], arguments[1]).then(arguments[2], (e) => arguments[2]({ thrown: String(e) }));", [name, args ?? {}]),
    invokeRaw: (name, bytes, headers) =>
      session.executeAsync("window.e2e.invokeRaw(arguments[0], arguments[1], arguments[2]).then(arguments[3], (e) => arguments[3]({ thrown: String(e) }));", [name, bytes, headers ?? {}]),
    // Kills the app with SIGKILL, as a crash or a power cut would end it: no handler runs.
    async killHard() {
      const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(driver.process.pid)], { encoding: "utf8" });
      const pids = children.split("\n").map((line) => line.trim().split(/\s+/)).filter(([, comm]) => comm === "voltane").map(([pid]) => Number(pid));
      if (pids.length === 0) throw new Error(`no voltane process under the driver:\n${children}`);
      for (const pid of pids) process.kill(pid, "SIGKILL");
      await until(() => pids.every((pid) => !isAlive(pid)), "the killed app to end");
    },
    // Ends the session and the app; `keepFolders` leaves the profile for another launch.
    async close({ keepFolders = false } = {}) {
      await session.close();
      driver.process.kill();
      sessionBus?.stop();
      // The web view's helper processes may still be writing their storage as they end.
      if (!keepFolders) rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// Whether `pid` still runs (a zombie waiting for its parent counts as ended).
export function isAlive(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "")[0] !== "Z";
  } catch {
    return false;
  }
}

// The driver may attach before the page has run its script.
async function waitForPage(session, condition) {
  // Up to 30 s: a loaded CI machine can be slow to start the web process.
  for (let attempt = 0; attempt < 300; attempt++) {
    const ready = await session.execute(`return (${condition}) && document.readyState === 'complete';`).catch(() => false);
    if (ready) return;
    await sleep(100);
  }
  throw new Error("the end-to-end page did not load in the app");
}

// Runs the program once more, as a user would from a link, and waits for it to end.
export function launchAgain(app, args, cwd) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(binary, args, { env: app.env, cwd, stdio: "ignore" });
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("the second launch did not end within 20 s"));
    }, 20000);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal });
    });
  });
}

export async function until(check, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
