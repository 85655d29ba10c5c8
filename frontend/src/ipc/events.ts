import { invoke } from "./invoke";
import { hasShell } from "./transport";

export type EventHandler = (payload: unknown) => void;

const handlers = new Map<string, Set<EventHandler>>();

/**
 * Delivers event `name` to every page listener. The shell calls this as
 * window.__voltane.emit(name, payload); a throwing listener does not stop the others.
 */
export function emit(name: string, payload: unknown): void {
  for (const handler of [...(handlers.get(name) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`Listener of ${name} failed:`, error);
    }
  }
}

declare global {
  interface Window {
    __voltane?: { emit: (name: string, payload: unknown) => void };
  }
}

/** Installs window.__voltane so the shell can reach the page. Idempotent. */
export function installEventBridge(): void {
  if (typeof window !== "undefined") window.__voltane = { emit };
}

/**
 * Subscribes `handler` to shell event `name` and tells the shell someone listens (it sends an
 * event only while it has listeners). Resolves with a function that ends the subscription.
 * Without a shell the subscription is local only.
 */
export async function listen(name: string, handler: EventHandler): Promise<() => void> {
  installEventBridge();
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  set.add(handler);
  const remove = () => {
    handlers.get(name)?.delete(handler);
  };
  if (!hasShell()) return remove;
  try {
    const eventId = await invoke<number>("plugin:event|listen", { event: name });
    return () => {
      remove();
      invoke("plugin:event|unlisten", { event: name, eventId }).catch(() => undefined);
    };
  } catch (error) {
    remove();
    throw error;
  }
}
