// The shell's native capture and playback through a real sound server. The device's speaker
// plays a rendered kit transfer into the app's microphone, and the take handed back holds it
// sample for sample; a transfer the app plays reaches its output whole and decodes to what the
// render holds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until, binary, artifacts } from "./lib/app.mjs";
import { startSoundServer, SAMPLE_RATE } from "./lib/soundServer.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");

let sound;
let app;
let folder;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), "voltane-native-audio-"));
  sound = await startSoundServer();
  app = await launchApp({ soundServer: sound });
  await app.session.execute(`window.e2e.listen("audio-in-ended"); window.e2e.listen("audio-out-ended");`);
});
after(async () => {
  await app?.close();
  await sound?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// A kit transfer with every parameter of every sound set apart, rendered at `rate`; its samples
// as floats and the path of its WAV.
function renderKit(rate, name) {
  const keys = ["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"];
  const params = (seed) => Object.fromEntries(keys.map((key, k) => [key, ((k * 7 + seed * 13) % 100) / 100]));
  const instruments = Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: params(i), right: params(i + 3), morph: 0 }));
  const json = join(folder, `${name}.json`);
  const wav = join(folder, `${name}.wav`);
  writeFileSync(json, JSON.stringify({ instruments, sampleRate: rate }));
  execFileSync(cli, ["po32", "render", "kit", json, "-o", wav]);
  return { wav, samples: pcm16Samples(readFileSync(wav)) };
}

// The samples of a 16-bit mono WAV as floats, exactly as a float sink converts them.
function pcm16Samples(bytes) {
  let at = 12;
  while (bytes.toString("latin1", at, at + 4) !== "data") at += 8 + bytes.readUInt32LE(at + 4);
  const length = bytes.readUInt32LE(at + 4) / 2;
  const samples = new Float32Array(length);
  for (let i = 0; i < length; i++) samples[i] = bytes.readInt16LE(at + 8 + 2 * i) / 32768;
  return samples;
}

function decode(wav) {
  return JSON.parse(execFileSync(cli, ["po32", "decode", wav], { encoding: "utf8", maxBuffer: 1 << 26 }));
}

const floatsFromBase64 = (text) => {
  const bytes = Buffer.from(text, "base64");
  return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
};

// Calls a command whose answer is framed (header length, JSON header, body) and brings back the
// header and the body in Base64, as a page would read it with decodeFramed.
function invokeFramed(name, args) {
  return app.session.executeAsync(
    `const [name, args, done] = arguments;
     fetch("ipc://localhost/" + encodeURIComponent(name), { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args) })
       .then(async (response) => {
         if (!response.ok) return done({ status: response.status, text: await response.text() });
         const bytes = new Uint8Array(await response.arrayBuffer());
         const headerLength = new DataView(bytes.buffer).getUint32(0, true);
         const header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headerLength)));
         const body = bytes.subarray(4 + headerLength);
         let text = "";
         for (let i = 0; i < body.length; i += 0x8000) text += String.fromCharCode(...body.subarray(i, i + 0x8000));
         done({ status: response.status, header, body: btoa(text) });
       }, (error) => done({ thrown: String(error) }));`,
    [name, args],
  );
}

// Sends float samples as the raw body of `name`, carried to the page in Base64.
function invokeSamples(name, samples, headers) {
  const body = Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength).toString("base64");
  return app.session.executeAsync(
    `const [name, body, headers, done] = arguments;
     const bytes = Uint8Array.from(atob(body), (c) => c.charCodeAt(0));
     window.e2e.invokeRaw(name, bytes, headers).then(done, (error) => done({ thrown: String(error) }));`,
    [name, body, headers],
  );
}

const eventsNamed = (name) => app.session.execute(`return window.e2e.received.filter((event) => event.name === arguments[0]).map((event) => event.payload);`, [name]);

// Where the whole of `wanted` lies in `haystack`: the offset at which a stretch from the middle
// of `wanted` correlates best (normalised, so a louder passage does not win). The transfer opens
// with a periodic lead-in that matches at many offsets; its middle carries data and matches once.
function bestOffset(haystack, wanted, span = 8192) {
  const from = Math.floor(wanted.length / 2);
  let best = -1;
  let bestScore = -Infinity;
  for (let offset = 0; offset + wanted.length <= haystack.length; offset++) {
    let product = 0;
    let energy = 1e-12;
    for (let i = from; i < from + span; i += 2) {
      product += haystack[offset + i] * wanted[i];
      energy += haystack[offset + i] * haystack[offset + i];
    }
    const score = product / Math.sqrt(energy);
    if (score > bestScore) [best, bestScore] = [offset, score];
  }
  return best;
}

test("the inputs are listed and a take of the microphone holds the played kit sample for sample", async () => {
  const listed = await app.invoke("plugin:audio-in|list");
  assert.equal(listed.status, 200, JSON.stringify(listed));
  const microphone = listed.json.inputs.find((input) => input.id === "device_microphone");
  assert.ok(microphone?.isDefault, JSON.stringify(listed.json));
  assert.ok(listed.json.inputs.some((input) => input.id === "app_output.monitor" && !input.isDefault), "monitors are listed too");

  const kit = renderKit(SAMPLE_RATE, "kit-48k");
  const played = join(folder, "kit-48k-float.wav");
  writeFloatWav(played, kit.samples, SAMPLE_RATE);
  const maxFrames = kit.samples.length + 3 * SAMPLE_RATE;

  const started = await app.invoke("plugin:audio-in|start", { deviceId: null, channels: 1, maxFrames });
  assert.equal(started.status, 200, JSON.stringify(started));
  assert.deepEqual(started.json, { takeId: started.json.takeId, sampleRate: SAMPLE_RATE, channels: 1, inputName: microphone.label });
  const again = await app.invoke("plugin:audio-in|start", { deviceId: null, channels: 1, maxFrames });
  assert.equal(again.text, "already recording");

  await sleep(300);
  await sound.playIntoApp(played);
  await sleep(500);
  const take = await invokeFramed("plugin:audio-in|stop", { takeId: started.json.takeId });
  assert.equal(take.status, 200, JSON.stringify(take));
  const recorded = floatsFromBase64(take.body);
  assert.deepEqual(take.header, { sampleRate: SAMPLE_RATE, channels: 1, frames: recorded.length });
  writeFloatWav(join(artifacts, "native-capture.wav"), recorded, SAMPLE_RATE);

  const offset = bestOffset(recorded, kit.samples);
  assert.ok(offset >= 0 && offset + kit.samples.length <= recorded.length, `the kit lies at ${offset} of ${recorded.length} frames`);
  const differing = [];
  for (let i = 0; i < kit.samples.length; i++) if (recorded[offset + i] !== kit.samples[i]) differing.push(i);
  assert.equal(differing.length, 0, `${differing.length} frames differ from the render, first at ${differing.slice(0, 5)}`);
  assert.deepEqual(await eventsNamed("audio-in-ended"), [], "the take did not stop by itself");

  const gone = await app.invoke("plugin:audio-in|stop", { takeId: started.json.takeId });
  assert.equal(gone.text, "not recording");
  const unplugged = await app.invoke("plugin:audio-in|start", { deviceId: "unplugged_microphone", channels: 1, maxFrames });
  assert.deepEqual([unplugged.status, unplugged.json?.code], [400, "no-input"], JSON.stringify(unplugged));
});

test("a transfer the app plays reaches its output whole and decodes to what the render holds", async () => {
  const kit = renderKit(44100, "kit-44k");
  const seconds = kit.samples.length / 44100;
  const recording = await sound.recordAppOutput(seconds + 2);
  const playing = await invokeSamples("plugin:audio-out|play", kit.samples, { "sample-rate": "44100", channels: "1" });
  assert.equal(playing.status, 200, JSON.stringify(playing));
  assert.ok(Math.abs(playing.json.seconds - seconds) < 1e-6, JSON.stringify(playing.json));
  const { playId } = playing.json;

  await sleep(1000);
  const midway = await app.invoke("plugin:audio-out|position", { playId });
  assert.equal(midway.json.playing, true);
  assert.ok(midway.json.seconds > 0.3 && midway.json.seconds < seconds, JSON.stringify(midway.json));

  await until(async () => (await eventsNamed("audio-out-ended")).some((event) => event.playId === playId), "the playback to end", (seconds + 10) * 1000);
  assert.deepEqual((await eventsNamed("audio-out-ended")).find((event) => event.playId === playId), { playId, reason: "done" });
  const ended = await app.invoke("plugin:audio-out|position", { playId });
  assert.equal(ended.json.playing, false);
  assert.ok(Math.abs(ended.json.seconds - seconds) < 0.05, JSON.stringify(ended.json));

  const heard = await recording.samples;
  const heardWav = join(artifacts, "native-playback.wav");
  writeFloatWav(heardWav, heard, SAMPLE_RATE);
  assert.deepEqual(decode(heardWav), decode(kit.wav));
});
