// The sequencer's heartbeat. Timers of a hidden or minimised page are slowed to once a second or
// worse, which would starve a 0.1 s look-ahead; a dedicated worker's timers keep their pace.

interface TickerScope {
  onmessage: ((event: MessageEvent<TickerCommand>) => void) | null;
  postMessage(message: "tick"): void;
}

export type TickerCommand = { readonly run: true; readonly intervalMs: number } | { readonly run: false };

const scope = self as unknown as TickerScope;
let timer: ReturnType<typeof setInterval> | null = null;

scope.onmessage = (event) => {
  if (timer !== null) clearInterval(timer);
  timer = null;
  const command = event.data;
  if (command.run) timer = setInterval(() => scope.postMessage("tick"), command.intervalMs);
};
