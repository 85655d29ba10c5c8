import { MantineProvider } from "@mantine/core";
import { Notifications, notifications } from "@mantine/notifications";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { factoryDocument, factoryView } from "./model/factory";
import { RestoreDemoKitSetting } from "./RestoreDemoKitSetting";
import { SAVE_FAILED } from "./restoreDemo";
import { StudioStore } from "./state/studioStore";

const studio = vi.hoisted(() => ({ store: null as unknown as StudioStore, save: vi.fn() }));
vi.mock("./studioApp", () => ({ studioReady: () => Promise.resolve({ store: studio.store }) }));
vi.mock("./studioActions", () => ({ studioEvents: {} }));
vi.mock("../library/items", async (actual) => ({ ...(await actual<typeof import("../library/items")>()), saveLibraryItem: studio.save }));

async function renderSetting() {
  studio.store = new StudioStore({ doc: { ...factoryDocument(), chain: [9] }, view: factoryView() });
  render(
    <MantineProvider>
      <Notifications />
      <RestoreDemoKitSetting />
    </MantineProvider>,
  );
  fireEvent.click(screen.getByTestId("restore-demo-kit"));
  await screen.findByTestId("restore-demo-confirm");
}

afterEach(() => {
  act(() => notifications.clean());
  cleanup();
});

describe("the Restore Demo Kit setting", () => {
  it("keeps the dialog open and the Studio as it was when the save fails, then restores without saving", async () => {
    studio.save.mockRejectedValueOnce(new Error("disk full"));
    await renderSetting();
    expect(screen.getByText("Restore Demo Kit?")).toBeTruthy();
    fireEvent.click(screen.getByTestId("restore-demo-save-first"));
    expect((await screen.findByTestId("restore-demo-failure")).textContent).toBe(SAVE_FAILED);
    expect(studio.store.getState().doc.chain).toEqual([9]);

    fireEvent.click(screen.getByTestId("restore-demo-plain"));
    await waitFor(() => expect(screen.queryByText("Restore Demo Kit?")).toBeNull());
    expect(studio.store.getState().doc.chain).toEqual(factoryDocument().chain);
    expect(studio.save).toHaveBeenCalledTimes(1);
  });

  it("says what it saved when the save comes first", async () => {
    studio.save.mockResolvedValueOnce(undefined);
    await renderSetting();
    fireEvent.click(screen.getByTestId("restore-demo-save-first"));
    expect(await screen.findByText(/^Saved “Before Demo Kit .+” to the Library and restored the House Kit\.$/)).toBeTruthy();
    expect(studio.store.getState().doc.chain).toEqual(factoryDocument().chain);
  });
});
