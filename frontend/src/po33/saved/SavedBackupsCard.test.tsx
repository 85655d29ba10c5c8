import "fake-indexeddb/auto";
import { MantineProvider } from "@mantine/core";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { objectStoreFolders } from "./backupFolders";
import { saveBackup } from "./saveBackup";
import { SavedBackupsCard } from "./SavedBackupsCard";

afterEach(cleanup);

const inspection = { bodyBytes: 3, patterns: [{ index: 0, bytes: 40 }, { index: 1, bytes: 0 }], sounds: [{ index: 2, bytes: 9 }, { index: 5, bytes: 7 }] };

describe("the Saved Backups card", () => {
  it("lists saved backups newest first, and restores only the one with a recording that plays back exactly", async () => {
    await saveBackup({ name: "Older", source: "file", report: { sampleRate: 48000, frames: 480000 }, inspection, body: new Uint8Array(3) }, objectStoreFolders, 1);
    await saveBackup({ name: "Newer", source: "recording", report: { sampleRate: 48000, frames: 96000 }, inspection, body: new Uint8Array(3), recordingWav: new Uint8Array(3) }, objectStoreFolders, 2);
    render(
      <MantineProvider>
        <SavedBackupsCard onOpen={() => undefined} />
      </MantineProvider>,
    );
    const rows = await screen.findAllByTestId("po33-saved-row");
    expect(rows.map((row) => row.dataset.name)).toEqual(["Newer", "Older"]);
    expect(within(rows[0]).getByText("1 pattern and 2 sounds, recorded, 2 s.")).toBeTruthy();
    expect((within(rows[1]).getByTestId("po33-saved-restore") as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(within(rows[0]).getByTestId("po33-saved-restore"));
    expect(await screen.findByText("On the PO-33, press write + sound + record to enter receive mode.")).toBeTruthy();
    fireEvent.click(screen.getByTestId("restore-play"));
    expect(await screen.findByText("Erase This PO-33?")).toBeTruthy();
    expect(screen.getByTestId("restore-dialog").dataset.step).toBe("confirm-erase");
  });
});
