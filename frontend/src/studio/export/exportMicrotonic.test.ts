import { notifications } from "@mantine/notifications";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport, transport } from "../../ipc/transport";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { statusLine } from "../../shell/status";
import { factoryDocument } from "../model/factory";
import { exportDrum, exportForMicrotonic } from "./exportMicrotonic";
import { kitPresetTexts } from "./kitPresets";
import { drumText } from "./microtonicText";

// The exports through the app's Downloads wrapper, against a shell that answers as the desktop's
// Downloads service does: a taken name for a new file is the coded error "exists".

const original = transport();
const decoder = new TextDecoder();
let downloads: Map<string, string>;
let failing: string | null;

function desktopShell() {
  setTransport(async (command, body, headers) => {
    const json = (status: number, value: unknown) => ({ status, contentType: "application/json", body: new TextEncoder().encode(JSON.stringify(value)).buffer });
    if (command === "plugin:downloads|remove") {
      downloads.delete(JSON.parse(body as string).name);
      return json(200, null);
    }
    const name = decodeURIComponent(headers.name);
    if (name === failing) return { status: 400, contentType: "text/plain", body: new TextEncoder().encode("No space left on device").buffer };
    if (downloads.has(name) && headers.replace !== "true") return json(400, { code: "exists", message: `Downloads already has a file named '${name}'` });
    downloads.set(name, decoder.decode(body as Uint8Array));
    return json(200, `/home/u/Downloads/${name}`);
  });
}

const toasts = () => vi.mocked(notifications.show).mock.calls.map(([toast]) => toast.message);
const day = new Date(2026, 4, 14, 10, 30);
const doc = factoryDocument();

beforeEach(() => {
  downloads = new Map();
  failing = null;
  desktopShell();
  vi.spyOn(notifications, "show").mockReturnValue("toast");
});
afterEach(() => setTransport(original));

describe("Export for Microtonic on the desktop", () => {
  it("saves the kit's presets, and a second export of the day as (2)", async () => {
    await exportForMicrotonic(doc, false, day);
    await exportForMicrotonic(doc, true, day);
    const [a1, a2, b1, b2] = kitPresetTexts(doc, true);
    expect(Object.fromEntries(downloads)).toEqual({
      "Kit 2026-05-14 1-8.mtpreset": a1,
      "Kit 2026-05-14 9-16.mtpreset": a2,
      "Kit 2026-05-14 (2) 1-8.mtpreset": a1,
      "Kit 2026-05-14 (2) 9-16.mtpreset": a2,
      "Kit 2026-05-14 (2) 1-8 B.mtpreset": b1,
      "Kit 2026-05-14 (2) 9-16 B.mtpreset": b2,
    });
    expect(toasts()).toEqual(["Saved 2 presets to /home/u/Downloads.", "Saved 4 presets to /home/u/Downloads, numbered (2) so earlier ones stay."]);
  });

  it("leaves no part of a set that failed and says so", async () => {
    failing = "Kit 2026-05-14 9-16.mtpreset";
    await exportForMicrotonic(doc, false, day);
    expect(downloads.size).toBe(0);
    expect(statusLine.getSnapshot()).toBe(FRIENDLY_MESSAGES.exportMicrotonic);
    expect(toasts()).toEqual([]);
  });
});

describe("Export .mtdrum", () => {
  it("saves end A of the sound under its name, replacing an earlier one", async () => {
    downloads.set("Snare.mtdrum", "old");
    await exportDrum(doc, 2);
    expect(downloads.get("Snare.mtdrum")).toBe(drumText(doc.kit[2].left));
    expect(toasts()).toEqual(["Saved /home/u/Downloads/Snare.mtdrum."]);
  });
});
