// The one place that talks to the native side. Everything else goes through invoke/invokeRaw.

export interface Answer {
  status: number;
  contentType: string;
  body: ArrayBuffer;
}

/** Sends one command: its name, a body (JSON text or raw bytes) and the request headers. */
export type Transport = (name: string, body: BodyInit, headers: Record<string, string>) => Promise<Answer>;

const IPC_ORIGIN = "ipc://localhost/";

async function fetchTransport(name: string, body: BodyInit, headers: Record<string, string>): Promise<Answer> {
  const response = await fetch(IPC_ORIGIN + encodeURIComponent(name), { method: "POST", body, headers });
  return {
    status: response.status,
    contentType: response.headers.get("Content-Type") ?? "",
    body: await response.arrayBuffer(),
  };
}

let current: Transport = fetchTransport;

/** The transport in use: the web view's ipc scheme unless a development mock replaced it. */
export function transport(): Transport {
  return current;
}

/** Replaces the transport (development mocks and tests only). */
export function setTransport(next: Transport): void {
  current = next;
}

/** Whether commands can reach a native shell: the page came from it, or a mock stands in. */
export function hasShell(): boolean {
  return current !== fetchTransport || (typeof location !== "undefined" && location.protocol === "voltane:");
}
