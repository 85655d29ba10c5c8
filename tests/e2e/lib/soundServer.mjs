// A PulseAudio server of a test's own, so the app plays and records real audio without a sound
// card: what the app plays goes to the null sink "app_output" (the default sink), recorded through
// its monitor; what the test plays into the null sink "device_speaker" reaches the app as its
// default source, the microphone. Every process is started and stopped by its PID.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, openSync, closeSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { isAlive, until } from "./app.mjs";

export const SAMPLE_RATE = 48000;
const sampleFormat = (channels) => ["--format=float32le", `--rate=${SAMPLE_RATE}`, `--channels=${channels}`];

// Mono by default; a stereo server (for PO-33 backups, which carry data on both channels) keeps
// left and right apart from the test's player through the app and back.
const channelMap = (channels) => (channels === 2 ? "front-left,front-right" : "mono");

// The null sinks skip rewinds, which would smear scheduled onsets by a few milliseconds.
const config = (socket, channels) =>
  [
    `load-module module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    `load-module module-null-sink sink_name=device_speaker norewinds=1 format=float32le rate=${SAMPLE_RATE} channels=${channels} channel_map=${channelMap(channels)}`,
    `load-module module-remap-source source_name=device_microphone master=device_speaker.monitor channels=${channels} channel_map=${channelMap(channels)} master_channel_map=${channelMap(channels)}`,
    "set-default-source device_microphone",
    `load-module module-null-sink sink_name=app_output norewinds=1 format=float32le rate=${SAMPLE_RATE} channels=${channels} channel_map=${channelMap(channels)}`,
    "set-default-sink app_output",
    "",
  ].join("\n");

async function waitForEnd(child, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (child.exitCode === null && child.signalCode === null && isAlive(child.pid)) {
    if (Date.now() > end) return false;
    await sleep(20);
  }
  return true;
}

/** Starts a sound server in a fresh folder and waits until it answers; `channels` 2 makes it stereo throughout. */
export async function startSoundServer({ channels = 1 } = {}) {
  const SAMPLE_FORMAT = sampleFormat(channels);
  const folder = mkdtempSync(join(tmpdir(), "voltane-sound-"));
  const socket = join(folder, "native");
  for (const sub of ["home", "state"]) mkdirSync(join(folder, sub), { mode: 0o700 });
  writeFileSync(join(folder, "server.pa"), config(socket, channels));
  // The server and its clients see only this folder; a bus address that leads nowhere keeps the
  // server from starting a bus of its own through the X display.
  const env = {
    PATH: process.env.PATH,
    HOME: join(folder, "home"),
    XDG_RUNTIME_DIR: folder,
    PULSE_RUNTIME_PATH: folder,
    PULSE_STATE_PATH: join(folder, "state"),
    PULSE_SERVER: `unix:${socket}`,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(folder, "no-bus")}`,
  };
  const processes = new Set();
  let log = "";
  // Each process is told to end with the test's process, should that die before `stop`.
  const run = (command, args, stdio = ["ignore", "ignore", "pipe"]) => {
    const child = spawn("setpriv", ["--pdeathsig", "TERM", "--", command, ...args], { env, stdio });
    processes.add(child);
    child.stderr?.on("data", (chunk) => (log += chunk));
    child.on("exit", () => processes.delete(child));
    return child;
  };

  const daemon = run("pulseaudio", ["--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--realtime=no", "--log-target=stderr", "-n", "-F", join(folder, "server.pa")]);
  const server = {
    folder,
    /** What the app's environment needs to play and record through this server. */
    env: { PULSE_SERVER: env.PULSE_SERVER },
    log: () => log,

    /**
     * Starts recording what the app plays; resolves once samples flow. `samples` resolves to the
     * first `seconds` of float samples at 48 kHz from then on (interleaved on a stereo server).
     */
    async recordAppOutput(seconds) {
      const wanted = Math.round(seconds * SAMPLE_RATE) * 4 * channels;
      const recorder = run("parecord", ["--device=app_output.monitor", ...SAMPLE_FORMAT, "--raw", "--latency-msec=20"], ["ignore", "pipe", "pipe"]);
      const chunks = [];
      let received = 0;
      let flowing;
      const started = new Promise((resolve) => (flowing = resolve));
      const samples = new Promise((resolve, reject) => {
        recorder.stdout.on("data", (chunk) => {
          if (received >= wanted) return;
          chunks.push(chunk);
          received += chunk.length;
          flowing();
          if (received >= wanted) {
            recorder.kill();
            const bytes = Buffer.concat(chunks).subarray(0, wanted);
            resolve(new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)));
          }
        });
        recorder.on("exit", (code, signal) => {
          if (received < wanted) reject(new Error(`parecord ended early (${code ?? signal}) after ${received} of ${wanted} bytes\n${log}`));
        });
      });
      samples.catch(() => {}); // a caller that stops early need not wait for it
      await Promise.race([started, samples, sleep(10000).then(() => Promise.reject(new Error(`no samples from app_output.monitor\n${log}`)))]);
      return { samples };
    },

    /** Plays the WAV file `path` into the device's speaker, which the app hears as its microphone. */
    playIntoApp(path) {
      const player = run("paplay", ["--device=device_speaker", path]);
      return new Promise((resolve, reject) =>
        player.on("exit", (code, signal) => (code === 0 ? resolve() : reject(new Error(`paplay ended with ${code ?? signal}\n${log}`)))),
      );
    },

    /** Ends every process of the server, the server last, and removes its folder. */
    async stop() {
      const children = [...processes].filter((child) => child !== daemon);
      for (const child of [...children, daemon]) {
        child.kill();
        if (!(await waitForEnd(child, 3000))) {
          child.kill("SIGKILL");
          await waitForEnd(child, 3000);
        }
      }
      const left = [...children, daemon].filter((child) => isAlive(child.pid)).map((child) => child.pid);
      rmSync(folder, { recursive: true, force: true });
      if (left.length > 0) throw new Error(`sound server processes still running: ${left.join(", ")}`);
    },
  };

  try {
    await until(() => existsSync(socket) && pactlAnswers(env), "the sound server to answer");
    // An idle null sink drops the first second or so of a new stream: keep silence playing on both.
    for (const sink of ["app_output", "device_speaker"]) {
      const zero = openSync("/dev/zero", "r");
      run("pacat", ["--playback", `--device=${sink}`, ...SAMPLE_FORMAT, "--raw"], [zero, "ignore", "pipe"]);
      closeSync(zero);
    }
    await sleep(300);
  } catch (error) {
    await server.stop();
    throw new Error(`${error.message}\n${log}`);
  }
  return server;
}

function pactlAnswers(env) {
  try {
    execFileSync("pactl", ["info"], { env, stdio: "ignore", timeout: 5000 });
    return true;
  } catch {
    return false;
  }
}
