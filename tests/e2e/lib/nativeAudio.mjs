// Helpers for the shell's native audio commands: rendered kit transfers to play, framed takes
// and raw sample bodies carried through the driver in Base64, and finding a played signal in a
// take.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { binary } from "./app.mjs";

export const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");

/**
 * Renders, into `folder`, a kit transfer with every parameter of every sound set apart, at
 * `rate`; gives the WAV's path and its samples as floats.
 */
export function renderKit(folder, rate, name) {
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

/** What `voltane-cli po32 decode` reads in the WAV at `path`. */
export function decodeTransfer(path) {
  return JSON.parse(execFileSync(cli, ["po32", "decode", path], { encoding: "utf8", maxBuffer: 1 << 26 }));
}

/** Float samples from the Base64 text of their little-endian bytes. */
export function floatsFromBase64(text) {
  const bytes = Buffer.from(text, "base64");
  return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

/**
 * Calls a command whose answer is framed (header length, JSON header, body) and brings back the
 * header and the body in Base64, as a page reads it with decodeFramed.
 */
export function invokeFramed(app, name, args) {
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

/** Sends float samples as the raw body of `name`, carried to the page in Base64. */
export function invokeSamples(app, name, samples, headers) {
  const body = Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength).toString("base64");
  return app.session.executeAsync(
    `const [name, body, headers, done] = arguments;
     const bytes = Uint8Array.from(atob(body), (c) => c.charCodeAt(0));
     window.e2e.invokeRaw(name, bytes, headers).then(done, (error) => done({ thrown: String(error) }));`,
    [name, body, headers],
  );
}

/** The payloads of the events named `name` the test page has received so far. */
export function eventsNamed(app, name) {
  return app.session.execute(`return window.e2e.received.filter((event) => event.name === arguments[0]).map((event) => event.payload);`, [name]);
}

/**
 * Where the whole of `wanted` lies in `haystack`: the offset at which a stretch from the middle
 * of `wanted` correlates best (normalised, so a louder passage does not win). A transfer opens
 * with a periodic lead-in that matches at many offsets; its middle carries data and matches once.
 */
export function bestOffset(haystack, wanted, span = 8192) {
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

/** The positions in `wanted` whose sample differs from `haystack` at `offset` on. */
export function differingFrames(haystack, wanted, offset) {
  const differing = [];
  for (let i = 0; i < wanted.length; i++) if (haystack[offset + i] !== wanted[i]) differing.push(i);
  return differing;
}
