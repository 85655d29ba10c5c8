import { readStereoWav } from "../restore/stereoWav";
import { writeStereoWav24 } from "../shared";

// A WAV opened as another play of a backup joins takes recorded here. A joined recording can
// only be cut from takes of one format, so the file is kept in the recorded takes' form: 24-bit
// stereo at its own rate. A file that isn't a stereo WAV is passed on as it is, for the back end
// to say what is wrong with it.

export function asTakeWav(bytes: Uint8Array): Uint8Array {
  let recording;
  try {
    recording = readStereoWav(bytes);
  } catch {
    return bytes;
  }
  const left = new Float32Array(recording.frames);
  const right = new Float32Array(recording.frames);
  for (let i = 0; i < recording.frames; i++) {
    left[i] = recording.samples[2 * i];
    right[i] = recording.samples[2 * i + 1];
  }
  return writeStereoWav24(left, right, recording.sampleRate);
}
