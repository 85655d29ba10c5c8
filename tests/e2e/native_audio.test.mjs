// The shell's native capture and playback through a real sound server. The device's speaker
// plays a rendered kit transfer into the app's microphone, and the take handed back holds it
// sample for sample; a transfer the app plays reaches its output whole and decodes to what the
// render holds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, until, artifacts } from "./lib/app.mjs";
import { startSoundServer, SAMPLE_RATE } from "./lib/soundServer.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";
import { bestOffset, decodeTransfer, differingFrames, eventsNamed, floatsFromBase64, invokeFramed, invokeSamples, renderKit } from "./lib/nativeAudio.mjs";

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

test("the inputs are listed and a take of the microphone holds the played kit sample for sample", async () => {
  const listed = await app.invoke("plugin:audio-in|list");
  assert.equal(listed.status, 200, JSON.stringify(listed));
  const microphone = listed.json.inputs.find((input) => input.id === "device_microphone");
  assert.ok(microphone?.isDefault, JSON.stringify(listed.json));
  assert.ok(listed.json.inputs.some((input) => input.id === "app_output.monitor" && !input.isDefault), "monitors are listed too");

  const kit = renderKit(folder, SAMPLE_RATE, "kit-48k");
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
  const stopped = await app.invoke("plugin:audio-in|stop", { takeId: started.json.takeId });
  assert.equal(stopped.status, 200, JSON.stringify(stopped));
  // The take stays in the shell: the page reads it, and the decoders read it there by its id.
  const take = await invokeFramed(app, "plugin:audio-in|read", { takeId: started.json.takeId });
  assert.equal(take.status, 200, JSON.stringify(take));
  const recorded = floatsFromBase64(take.body);
  assert.deepEqual(take.header, { sampleRate: SAMPLE_RATE, channels: 1, frames: recorded.length });
  assert.deepEqual(stopped.json, take.header);
  writeFloatWav(join(artifacts, "native-capture.wav"), recorded, SAMPLE_RATE);

  const offset = bestOffset(recorded, kit.samples);
  assert.ok(offset >= 0, `the kit lies whole in the take of ${recorded.length} frames`);
  const differing = differingFrames(recorded, kit.samples, offset);
  assert.equal(differing.length, 0, `${differing.length} frames differ from the render, first at ${differing.slice(0, 5)}`);
  assert.deepEqual(await eventsNamed(app, "audio-in-ended"), [], "the take did not stop by itself");

  const decoded = await app.invokeRaw("po32_decode_transfer", [], { "audio-take": `${started.json.takeId}:${offset}-${offset + kit.samples.length}` });
  assert.equal(decoded.status, 200, JSON.stringify(decoded).slice(0, 300));
  assert.deepEqual(decoded.json, decodeTransfer(kit.wav), "the kept take reads as the rendered kit");

  const gone = await app.invoke("plugin:audio-in|stop", { takeId: started.json.takeId });
  assert.equal(gone.text, "not recording");
  assert.equal((await app.invoke("plugin:audio-in|abort", { takeId: started.json.takeId })).status, 200);
  const dropped = await app.invokeRaw("po32_decode_transfer", [], { "audio-take": `${started.json.takeId}` });
  assert.match(dropped.text, /^audio take \d+ isn't kept any more/);
  const unplugged = await app.invoke("plugin:audio-in|start", { deviceId: "unplugged_microphone", channels: 1, maxFrames });
  assert.deepEqual([unplugged.status, unplugged.json?.code], [400, "no-input"], JSON.stringify(unplugged));
});

test("a transfer the app plays reaches its output whole and decodes to what the render holds", async () => {
  const kit = renderKit(folder, 44100, "kit-44k");
  const seconds = kit.samples.length / 44100;
  const recording = await sound.recordAppOutput(seconds + 2);
  const playing = await invokeSamples(app, "plugin:audio-out|play", kit.samples, { "sample-rate": "44100", channels: "1" });
  assert.equal(playing.status, 200, JSON.stringify(playing));
  assert.ok(Math.abs(playing.json.seconds - seconds) < 1e-6, JSON.stringify(playing.json));
  const { playId } = playing.json;

  await sleep(1000);
  const midway = await app.invoke("plugin:audio-out|position", { playId });
  assert.equal(midway.json.playing, true);
  assert.ok(midway.json.seconds > 0.3 && midway.json.seconds < seconds, JSON.stringify(midway.json));

  const endOf = async () => (await eventsNamed(app, "audio-out-ended")).find((event) => event.playId === playId);
  await until(endOf, "the playback to end", (seconds + 10) * 1000);
  assert.deepEqual(await endOf(), { playId, reason: "done" });
  const ended = await app.invoke("plugin:audio-out|position", { playId });
  assert.equal(ended.json.playing, false);
  assert.ok(Math.abs(ended.json.seconds - seconds) < 0.05, JSON.stringify(ended.json));

  const heard = join(artifacts, "native-playback.wav");
  writeFloatWav(heard, await recording.samples, SAMPLE_RATE);
  assert.deepEqual(decodeTransfer(heard), decodeTransfer(kit.wav));
});
