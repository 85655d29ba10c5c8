// Time to export a full PO-33 kit: 16 slots of 2.5 s sounds at 44.1 kHz prepared (trim, fades,
// slicing, normalising, resampling to 48 kHz), written as WAVs and streamed into one ZIP, with
// the pieces gathered in memory instead of Downloads. Runs the interface's own modules in Node
// through Vite. Prints the numbers; asserts nothing. The same export in the real window, into
// Downloads, is timed by po33_zip_window_bench.mjs.
//
//   node bench/ui/po33_zip_bench.mjs
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "../../frontend/node_modules/vite/dist/node/index.js";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "frontend");
const RATE = 44100;
const RUNS = 5;

const server = await createServer({ root: frontend, configFile: false, logLevel: "error", server: { middlewareMode: true, hmr: false } });
try {
  const { exportKit } = await server.ssrLoadModule("/src/po33/samples/export/exportKit.ts");
  const { applyKitAction } = await server.ssrLoadModule("/src/po33/samples/kit/kitActions.ts");
  const { emptyKit } = await server.ssrLoadModule("/src/po33/samples/kit/slot.ts");

  let kit = emptyKit();
  for (let slot = 1; slot <= 16; slot++) {
    const samples = Float32Array.from({ length: 2.5 * RATE }, (_, i) => 0.4 * Math.sin((2 * Math.PI * (110 + slot * 30) * i) / RATE) * Math.exp(-i / RATE));
    kit = applyKitAction(kit, { type: "put-sound", slot, source: { id: `bench-${slot}`, name: `Sound ${slot}`, samples, sampleRate: RATE } }, 1);
  }

  const times = [];
  let bytes = 0;
  for (let run = 0; run < RUNS; run++) {
    bytes = 0;
    const started = performance.now();
    await exportKit(kit, async (name, pieces) => {
      for await (const piece of pieces) bytes += piece.length;
      return { saved: true, path: name };
    });
    times.push(performance.now() - started);
  }
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`Export Kit, 16 × 2.5 s at ${RATE} Hz → ${(bytes / 1e6).toFixed(1)} MB ZIP: median ${sorted[Math.floor(RUNS / 2)].toFixed(0)} ms, best ${sorted[0].toFixed(0)} ms, worst ${sorted.at(-1).toFixed(0)} ms (${RUNS} runs)`);
} finally {
  await server.close();
}
