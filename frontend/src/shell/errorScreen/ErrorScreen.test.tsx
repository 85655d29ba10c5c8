import { MantineProvider } from "@mantine/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppModal } from "../frame/AppModal";
import { useGlobalKeys } from "../shortcuts/useGlobalKeys";
import { sessionLog } from "../log";
import { ErrorScreen } from "./ErrorScreen";

afterEach(cleanup);

let failing = true;
function Fragile() {
  if (failing) throw new RangeError("bad step");
  return <p>page works</p>;
}

describe("ErrorScreen", () => {
  it("replaces a failed page, logs it and re-renders it in place on Reload", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    failing = true;
    render(
      <MantineProvider>
        <ErrorScreen version="1.3.0" view="/studio">
          <Fragile />
        </ErrorScreen>
      </MantineProvider>,
    );
    expect(screen.getByText("Something Went Wrong")).toBeTruthy();
    expect(sessionLog.list().some((e) => e.message === "ErrorBoundary caught: RangeError: bad step (view=/studio)")).toBe(true);
    failing = false;
    fireEvent.click(screen.getByTestId("error-reload"));
    expect(screen.getByText("page works")).toBeTruthy();
  });
});

function TwoDialogs({ onCloseLower, onCloseUpper }: { onCloseLower: () => void; onCloseUpper: () => void }) {
  const [lower, setLower] = useState(true);
  const [upper, setUpper] = useState(true);
  useGlobalKeys(false);
  return (
    <>
      <AppModal opened={lower} onClose={() => (setLower(false), onCloseLower())} title="Lower" transitionProps={{ duration: 0 }}>lower</AppModal>
      <AppModal opened={upper} onClose={() => (setUpper(false), onCloseUpper())} title="Upper" transitionProps={{ duration: 0 }}>upper</AppModal>
    </>
  );
}

describe("Esc with stacked dialogs", () => {
  it("closes only the top one, and a held key closes no more", () => {
    const lower = vi.fn();
    const upper = vi.fn();
    render(
      <MantineProvider>
        <TwoDialogs onCloseLower={lower} onCloseUpper={upper} />
      </MantineProvider>,
    );
    act(() => {
      fireEvent.keyDown(window, { key: "Escape" });
      fireEvent.keyDown(window, { key: "Escape", repeat: true });
    });
    expect([lower.mock.calls.length, upper.mock.calls.length]).toEqual([0, 1]);
    act(() => {
      fireEvent.keyUp(window, { key: "Escape" });
      fireEvent.keyDown(window, { key: "Escape" });
    });
    expect(lower).toHaveBeenCalledTimes(1);
  });
});
