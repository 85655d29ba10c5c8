import { MantineProvider } from "@mantine/core";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import { StudioStore } from "../state/studioStore";
import type { StudioApp } from "../studioApp";
import { StudioContext } from "../useStudio";
import { ExportMicrotonicButton } from "./ExportMicrotonicButton";
import { exportForMicrotonic } from "./exportMicrotonic";

vi.mock("./exportMicrotonic", async (original) => ({ ...(await original<typeof import("./exportMicrotonic")>()), exportForMicrotonic: vi.fn() }));

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the Export for Microtonic dialog", () => {
  it("lists the files the kit becomes, with the B ends when asked, then exports", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 0, 2, 12));
    const store = new StudioStore({ doc: factoryDocument(), view: factoryView() }, {});
    render(
      <MantineProvider>
        <StudioContext.Provider value={{ store } as unknown as StudioApp}>
          <ExportMicrotonicButton />
        </StudioContext.Provider>
      </MantineProvider>,
    );
    fireEvent.click(screen.getByText("Export for Microtonic…"));
    await screen.findByText("Microtonic has 8 drum channels, so the 16 sounds save as two presets: 1 to 8 and 9 to 16.");
    const files = () => Array.from(screen.getByTestId("export-microtonic-files").querySelectorAll("li"), (li) => li.textContent);
    expect(files()).toEqual(["Kit 2026-01-02 1-8.mtpreset", "Kit 2026-01-02 9-16.mtpreset"]);

    fireEvent.click(screen.getByLabelText("Also Export Morph B"));
    expect(files()).toEqual(["Kit 2026-01-02 1-8.mtpreset", "Kit 2026-01-02 9-16.mtpreset", "Kit 2026-01-02 1-8 B.mtpreset", "Kit 2026-01-02 9-16 B.mtpreset"]);

    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    expect(exportForMicrotonic).toHaveBeenCalledWith(store.getState().doc, true);
  });
});
