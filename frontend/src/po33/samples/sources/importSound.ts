import { outputContext } from "../../../audio/outputContext";
import { UserFacingError } from "../../../shell/actions/userFacingError";
import type { SlotSource } from "../kit/slot";
import { looksLikeAiff, readAiff, type DecodedSound } from "./aiffReader";

// Bringing a sound file into a slot. The web view's own audio engine decodes it (WAV, AIFF and
// MP3, as far as the system's decoders reach; AIFF is read here where they don't); the first
// channel is kept, at the rate the engine gives it.

export const IMPORT_ACCEPT = ".wav,.aif,.aiff,.mp3,audio/wav,audio/aiff,audio/mpeg";
/** A slot takes at most two minutes of sound before trimming. */
export const MAX_SOURCE_SECONDS = 120;
export const SOURCE_TOO_LONG = "That sound is longer than 2 minutes. Trim it first: the PO-33 holds 40 seconds in all.";
export const UNREADABLE_SOUND = "I couldn't read that sound. Check it's a WAV, AIFF or MP3 file and try again.";

export type DecodeAudio = (bytes: ArrayBuffer) => Promise<AudioBuffer>;

const engineDecode: DecodeAudio = (bytes) => outputContext().decodeAudioData(bytes);

/** The file's name without its extension, as the sound's name. */
export function soundNameOf(fileName: string): string {
  return fileName.replace(/\.[^.]*$/, "").trim();
}

/** A new sound for a slot from mono `samples` at `sampleRate`, refused past two minutes. */
export function newSource(name: string, samples: Float32Array, sampleRate: number): SlotSource {
  if (samples.length > MAX_SOURCE_SECONDS * sampleRate) throw new UserFacingError(SOURCE_TOO_LONG);
  return { id: crypto.randomUUID(), name, samples, sampleRate };
}

/** The first channel: the engine's decode, else, for an AIFF file the system can't decode, our own reading. */
async function decodeFirstChannel(bytes: Uint8Array, decode: DecodeAudio): Promise<DecodedSound> {
  try {
    // The engine may take the buffer it is given, so it gets a copy.
    const audio = await decode(bytes.slice().buffer);
    return { samples: audio.getChannelData(0).slice(), sampleRate: audio.sampleRate };
  } catch (error) {
    if (looksLikeAiff(bytes)) return readAiff(bytes);
    throw error;
  }
}

export async function importSound(file: File, decode: DecodeAudio = engineDecode): Promise<SlotSource> {
  let sound: DecodedSound;
  try {
    sound = await decodeFirstChannel(new Uint8Array(await file.arrayBuffer()), decode);
  } catch (error) {
    console.warn(`Decoding ${file.name} failed:`, error);
    throw new UserFacingError(UNREADABLE_SOUND);
  }
  return newSource(soundNameOf(file.name), sound.samples, sound.sampleRate);
}
