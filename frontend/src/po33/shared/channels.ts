// Whether a take carries a usable stereo backup: both channels present and different. A mono
// input or cable gives two equal channels; a half-pushed plug gives one silent one.

export type ChannelClass = "silent" | "one-channel-silent" | "same-channels" | "stereo";

const SILENCE_RMS = 0.00001;
const RELATIVE = 0.01;
const SAME_CORRELATION = 0.999;

/** Classifies the two channels over the whole take (the shorter one's length). */
export function classifyChannels(left: Float32Array, right: Float32Array): ChannelClass {
  const frames = Math.min(left.length, right.length);
  let ll = 0;
  let rr = 0;
  let lr = 0;
  let dd = 0;
  for (let i = 0; i < frames; i++) {
    const l = left[i];
    const r = right[i];
    ll += l * l;
    rr += r * r;
    lr += l * r;
    dd += (l - r) * (l - r);
  }
  if (frames === 0) return "silent";
  const leftRms = Math.sqrt(ll / frames);
  const rightRms = Math.sqrt(rr / frames);
  const louder = Math.max(leftRms, rightRms);
  if (louder < SILENCE_RMS) return "silent";
  if (Math.min(leftRms, rightRms) < RELATIVE * louder) return "one-channel-silent";
  const correlation = lr / Math.sqrt(ll * rr);
  if (Math.sqrt(dd / frames) < RELATIVE * louder || correlation > SAME_CORRELATION) return "same-channels";
  return "stereo";
}

/** The error code a non-stereo take is shown with (a silent one as "no-signal"). */
export function channelErrorCode(kind: Exclude<ChannelClass, "stereo">): string {
  return kind === "silent" ? "no-signal" : kind;
}
