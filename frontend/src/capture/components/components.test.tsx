import { MantineProvider } from "@mantine/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { CaptureSnapshot } from "../controller/captureController";
import { InputStore } from "../inputs/inputStore";
import type { InputSource } from "../inputs/inputSource";
import { PO32_CAPTURE } from "../profile";
import { emptyHistory } from "../rules/levelHistory";
import { CaptureStatus } from "./CaptureStatus";
import { InputDevicePicker } from "./InputDevicePicker";
import { InputLevelMeter } from "./InputLevelMeter";

afterEach(cleanup);

const base: CaptureSnapshot = {
  phase: "idle",
  leadInSecondsLeft: 0,
  startedBy: null,
  levels: [0, 0],
  inputName: null,
  elapsedS: 0,
  history: emptyHistory(),
  armedWaitS: 75,
  threshold: 0.25,
  outcome: null,
  take: 1,
};

const inMantine = (node: React.ReactNode) => render(<MantineProvider>{node}</MantineProvider>);

describe("capture status", () => {
  it.each([
    [{ phase: "lead-in", leadInSecondsLeft: 4 }, ["Stabilising Input", "Don't press anything on the PO\u201132 yet.", "4 seconds until you start the backup"]],
    [{ phase: "armed" }, ["Waiting for Sound", "Waits up to 1 min 15 s. If your input is quiet, press Record Now to start without waiting."]],
    [{ phase: "recording", elapsedS: 72.6 }, ["1:12", "Stops by itself after 5 seconds of silence."]],
  ] as const)("%o shows its texts", (changes, texts) => {
    inMantine(<CaptureStatus snapshot={{ ...base, ...changes }} profile={PO32_CAPTURE} />);
    const status = screen.getByTestId("capture-status");
    for (const text of texts) expect(status.textContent).toContain(text);
  });
});

describe("input level meter", () => {
  it("shows both channels", () => {
    inMantine(<InputLevelMeter levels={[0.5, 1.2]} />);
    expect(screen.getByTestId("input-level-left").getAttribute("aria-valuenow")).toBe("50");
    expect(screen.getByTestId("input-level-right").getAttribute("aria-valuenow")).toBe("100");
  });
});

describe("input device picker", () => {
  it("rescans on request and tells of a vanished input", async () => {
    let inputs = [{ id: "a", label: "USB Mic" }, { id: "b", label: "Line In" }];
    const source: InputSource = { list: async () => inputs, watch: () => () => undefined, permissionDenied: async () => false };
    const store = new InputStore(source);
    await store.rescan();
    store.choose("a");
    inMantine(<InputDevicePicker store={store} />);
    expect((screen.getByTestId("input-device-select") as HTMLInputElement).value).toBe("USB Mic");
    inputs = [{ id: "b", label: "Line In" }];
    await act(async () => fireEvent.click(screen.getByTestId("input-device-rescan")));
    expect((screen.getByTestId("input-device-select") as HTMLInputElement).value).toBe("Line In");
    expect(screen.getByTestId("input-device-notice").textContent).toContain("Audio Input Disconnected");
  });
});
