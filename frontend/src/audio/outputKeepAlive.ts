// The web view hands stretches of pure silence to GStreamer as gaps, and the sound server's
// stream then runs dry: when the next sound comes, the server drops its first milliseconds to
// catch up with the clock, so a hit after a rest lost up to 47 ms of its start (a closed hat
// is 50 ms long). A constant offset far below hearing (−120 dBFS) keeps the output a continuous
// stream from the user's first gesture on (and from the first Play, should that come first).

export const KEEP_ALIVE_LEVEL = 1e-6;

const awake = new WeakSet<BaseAudioContext>();

/** Starts the context's never-ending near-silent source, once per context. */
export function keepOutputAwake(context: BaseAudioContext): void {
  if (awake.has(context)) return;
  awake.add(context);
  const source = context.createConstantSource();
  source.offset.value = KEEP_ALIVE_LEVEL;
  source.connect(context.destination);
  source.start();
}
