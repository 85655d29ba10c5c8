import { MantineProvider } from "@mantine/core";
import { Notifications, notifications } from "@mantine/notifications";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { offerUndo, showStickyToast } from "./toasts";

afterEach(() => {
  act(() => notifications.clean());
  cleanup();
  vi.useRealTimers();
});

function renderToasts() {
  render(
    <MantineProvider>
      <Notifications />
    </MantineProvider>,
  );
}

describe("toasts that wait for the user", () => {
  it("keeps a sticky toast up long after an ordinary one would have gone", async () => {
    vi.useFakeTimers();
    renderToasts();
    act(() => void showStickyToast({ title: "Couldn't save this setting", message: "Your choice applies until you close the app." }));
    await act(async () => vi.advanceTimersByTimeAsync(30_000));
    expect(screen.getByText("Couldn't save this setting")).toBeTruthy();
  });

  it("undoes once and closes itself when Undo is used", async () => {
    renderToasts();
    const onUndo = vi.fn();
    act(() => void offerUndo({ message: "Cleared pattern 3.", onUndo }));
    const button = await screen.findByTestId("toast-undo");
    expect(button.textContent).toBe("Undo");
    fireEvent.click(button);
    fireEvent.click(button);
    expect(onUndo).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.queryByText("Cleared pattern 3.")).toBeNull());
  });
});
