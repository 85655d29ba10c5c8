import { MantineProvider } from "@mantine/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MasterVolume } from "./masterVolume";
import { VolumeControl } from "./VolumeControl";
import { volumeText } from "./volumeText";

afterEach(cleanup);

describe("volume text", () => {
  it.each([
    [16, "0 dB"],
    [15, "\u22122.5 dB"],
    [14, "\u22125 dB"],
    [1, "\u221237.5 dB"],
  ])("step %i reads %s", (step, text) => expect(volumeText(step)).toBe(text));
});

describe("the volume control", () => {
  it("follows the shared volume and sets it from the keyboard", () => {
    const volume = new MasterVolume(16);
    render(
      <MantineProvider>
        <VolumeControl volume={volume} />
      </MantineProvider>,
    );
    const slider = screen.getByRole("slider", { name: "Volume" });
    const control = screen.getByTestId("master-volume");
    expect(control.textContent).toContain("0 dB");
    fireEvent.keyDown(slider, { key: "ArrowLeft" });
    expect(volume.getStep()).toBe(15);
    expect(control.textContent).toContain("\u22122.5 dB");
    act(() => volume.setStep(1));
    expect(slider.getAttribute("aria-valuetext")).toBe("\u221237.5 dB");
    expect(control.textContent).toContain("\u221237.5 dB");
  });
});
