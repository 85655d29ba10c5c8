import { setTransport, type Answer } from "../transport";

// A stand-in for the native shell, for looking at the interface in a plain browser. It is built
// only with VITE_VOLTANE_MOCK=1 and never ships. The query string sets it up:
//   mockPrefs=<JSON object>   local storage is cleared and these preference keys written before start-up
//   mockStores=<JSON object>  settings-store files, e.g. {"first-run.dat":{"po_first_run_ack":{"version":1}}}
//   mockUpdate=critical|recommended   the update service offers 1.4.0

const encoder = new TextEncoder();

function json(value: unknown): Answer {
  return { status: 200, contentType: "application/json", body: encoder.encode(JSON.stringify(value ?? null)).buffer };
}

function framed(header: unknown, body: string): Answer {
  const head = encoder.encode(JSON.stringify(header));
  const rest = encoder.encode(body);
  const bytes = new Uint8Array(4 + head.length + rest.length);
  new DataView(bytes.buffer).setUint32(0, head.length, true);
  bytes.set(head, 4);
  bytes.set(rest, 4 + head.length);
  return { status: 200, contentType: "application/octet-stream", body: bytes.buffer };
}

function parseParam(params: URLSearchParams, name: string): Record<string, unknown> {
  try {
    return JSON.parse(params.get(name) ?? "{}") as Record<string, unknown>;
  } catch {
    return {};
  }
}

export function installMockShell(): void {
  const params = new URLSearchParams(location.search);
  if (params.has("mockPrefs")) localStorage.clear();
  for (const [key, value] of Object.entries(parseParam(params, "mockPrefs"))) {
    localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));
  }
  const stores = parseParam(params, "mockStores") as Record<string, Record<string, unknown>>;
  const update = params.get("mockUpdate");
  let nextEventId = 1;

  setTransport(async (name, body) => {
    const args = typeof body === "string" ? (JSON.parse(body) as Record<string, unknown>) : {};
    switch (name) {
      case "plugin:app|version": return json("1.3.0");
      case "plugin:os|platform": return json("linux");
      case "plugin:os|arch": return json("x86_64");
      case "plugin:event|listen": return json(nextEventId++);
      case "plugin:store|get": return json(stores[String(args.path)]?.[String(args.key)] ?? null);
      case "plugin:store|set":
        (stores[String(args.path)] ??= {})[String(args.key)] = args.value;
        return json(null);
      case "plugin:log-files|list": return json([]);
      case "plugin:downloads|write_file": return json("/home/you/Downloads/file");
      case "plugin:http|fetch":
        return framed({ status: 200, statusText: "OK", url: String(args.url), headers: [] }, JSON.stringify({
          updateAvailable: update !== null,
          latestVersion: update ? "1.4.0" : "1.3.0",
          currentVersion: "1.3.0",
          ...(update ? { severity: update, downloads: { linux: { x64: { url: "https://downloads.voltane.app/voltane-1.4.0.AppImage", sha256: "0".repeat(64), size: 93_000_000 } } } } : {}),
        }));
      default: return json(null);
    }
  });
}
