// The shell's native capture and playback on a real sound server, idle and beside a busy loop on
// every core. Capture: a 60 s take while the device's speaker plays a minute of rendered kit
// transfers back to back; counted are the frames delivered against the elapsed clock × rate,
// and whether the played minute lies in the take sample for sample (a lost or repeated frame
// breaks it). Playback: 5 kit transfers played by the app, recorded from its output and decoded;
// counted are the ones that decode to what the render holds. Prints numbers; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env VOLTANE_BIN=build/default/src/shell/voltane node bench/audio/native_audio_bench.mjs
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until } from "../../tests/e2e/lib/app.mjs";
import { startSoundServer, SAMPLE_RATE } from "../../tests/e2e/lib/soundServer.mjs";
import { writeFloatWav } from "../../tests/e2e/lib/wavFile.mjs";
import { bestOffset, decodeTransfer, differingFrames, eventsNamed, floatsFromBase64, invokeFramed, invokeSamples, renderKit } from "../../tests/e2e/lib/nativeAudio.mjs";

const CAPTURE_SECONDS = 60;
const TRANSFERS = 5;
const PLAYBACK_RATE = 44100;
const load = () => `load average ${loadavg().map((n) => n.toFixed(1)).join(", ")}`;

// A busy loop per core, started and ended by PID.
function startBusyLoops() {
  const loops = Array.from({ length: availableParallelism() }, () => spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }));
  return async () => {
    for (const loop of loops) process.kill(loop.pid, "SIGTERM");
    await Promise.all(loops.map((loop) => (loop.exitCode !== null || loop.signalCode !== null ? null : new Promise((done) => loop.once("exit", done)))));
  };
}

async function measureCapture(app, sound, minute) {
  const started = await app.invoke("plugin:audio-in|start", { deviceId: null, channels: 1, maxFrames: (CAPTURE_SECONDS + 10) * SAMPLE_RATE });
  if (started.status !== 200) return console.log(`  capture did not start: ${JSON.stringify(started)}`);
  const from = performance.now();
  await sleep(200);
  await sound.playIntoApp(minute.wav);
  await sleep(300);
  const until_ = performance.now();
  await app.invoke("plugin:audio-in|stop", { takeId: started.json.takeId });
  const take = await invokeFramed(app, "plugin:audio-in|read", { takeId: started.json.takeId });
  const elapsed = (until_ - from) / 1000;
  const recorded = floatsFromBase64(take.body);
  const expected = elapsed * SAMPLE_RATE;
  const offset = bestOffset(recorded, minute.samples);
  const differing = offset < 0 ? null : differingFrames(recorded, minute.samples, offset).length;
  const ended = (await eventsNamed(app, "audio-in-ended")).filter((event) => event.takeId === started.json.takeId);
  console.log(`  capture: ${take.header.frames} frames in ${elapsed.toFixed(3)} s by the clock (${expected.toFixed(0)} expected, ` +
    `${(((take.header.frames - expected) / SAMPLE_RATE) * 1000).toFixed(1)} ms apart, start and stop latency included)`);
  console.log(`  capture: the played ${(minute.samples.length / SAMPLE_RATE).toFixed(1)} s ` +
    (offset < 0 ? "was not found whole in the take" : `found at frame ${offset}; ${differing} frames differ`) +
    (ended.length ? `; the take ended by itself: ${JSON.stringify(ended)}` : ""));
}

async function measurePlayback(app, sound, kit, reference) {
  const seconds = kit.samples.length / PLAYBACK_RATE;
  let whole = 0;
  const notes = [];
  for (let i = 0; i < TRANSFERS; i++) {
    const recording = await sound.recordAppOutput(seconds + 2);
    const playing = await invokeSamples(app, "plugin:audio-out|play", kit.samples, { "sample-rate": String(PLAYBACK_RATE), channels: "1" });
    if (playing.status !== 200) {
      notes.push(`play ${i + 1} refused: ${playing.text}`);
      continue;
    }
    const endOf = async () => (await eventsNamed(app, "audio-out-ended")).find((event) => event.playId === playing.json.playId);
    await until(endOf, "the playback to end", (seconds + 20) * 1000);
    const end = await endOf();
    const folder = mkdtempSync(join(tmpdir(), "voltane-audio-bench-"));
    const heard = join(folder, "heard.wav");
    writeFloatWav(heard, await recording.samples, SAMPLE_RATE);
    let decoded;
    try {
      decoded = decodeTransfer(heard);
    } catch (error) {
      decoded = { error: String(error.message).split("\n")[0] };
    }
    rmSync(folder, { recursive: true, force: true });
    if (JSON.stringify(decoded) === reference && end.reason === "done") whole++;
    else notes.push(`play ${i + 1}: ended ${end.reason}, decoded ${JSON.stringify(decoded).slice(0, 120)}`);
  }
  console.log(`  playback: ${whole} of ${TRANSFERS} transfers (${seconds.toFixed(1)} s each) decoded whole`);
  for (const note of notes) console.log(`    ${note}`);
}

const folder = mkdtempSync(join(tmpdir(), "voltane-audio-bench-"));
const sound = await startSoundServer();
const app = await launchApp({ soundServer: sound });
try {
  await app.session.execute(`window.e2e.listen("audio-in-ended"); window.e2e.listen("audio-out-ended");`);
  // A minute of kit transfers back to back, at the sound server's rate so nothing resamples it.
  const kit48 = renderKit(folder, SAMPLE_RATE, "kit-48k");
  const repeats = Math.ceil((CAPTURE_SECONDS * SAMPLE_RATE) / kit48.samples.length);
  const minute = { wav: join(folder, "minute.wav"), samples: new Float32Array(kit48.samples.length * repeats) };
  for (let i = 0; i < repeats; i++) minute.samples.set(kit48.samples, i * kit48.samples.length);
  writeFloatWav(minute.wav, minute.samples, SAMPLE_RATE);
  const kit44 = renderKit(folder, PLAYBACK_RATE, "kit-44k");
  const reference = JSON.stringify(decodeTransfer(kit44.wav));

  for (const busy of [false, true]) {
    const stopLoops = busy ? startBusyLoops() : null;
    await sleep(busy ? 2000 : 0);
    console.log(busy ? `With a busy loop on each of ${availableParallelism()} cores (${load()}):` : `Idle (${load()}):`);
    await measureCapture(app, sound, minute);
    await measurePlayback(app, sound, kit44, reference);
    console.log(`  (${load()} at the end)`);
    await stopLoops?.();
  }
} finally {
  await app.close();
  await sound.stop();
  rmSync(folder, { recursive: true, force: true });
}
