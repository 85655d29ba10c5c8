import { Box } from "@mantine/core";
import { useElementSize } from "@mantine/hooks";
import { useEffect, useRef } from "react";
import type { FrameRange } from "../kit/slot";
import { waveformPeaks } from "./waveformPeaks";

interface Props {
  samples: Float32Array;
  /** What the trim keeps; the rest is drawn faint. */
  range: FrameRange;
  /** A drum slot's slices, marked where each starts. */
  slices: readonly FrameRange[] | null;
}

const HEIGHT = 72;

const cssColour = (element: Element, name: string) => getComputedStyle(element).getPropertyValue(name).trim() || "gray";

/** The source sound, with the trim and a drum slot's slices over it. */
export function Waveform({ samples, range, slices }: Props) {
  const { ref, width } = useElementSize();
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext("2d");
    if (!element || !context || width === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const columns = Math.floor(width);
    element.width = columns * ratio;
    element.height = HEIGHT * ratio;
    context.scale(ratio, ratio);
    context.clearRect(0, 0, columns, HEIGHT);
    const { low, high } = waveformPeaks(samples, columns);
    const kept = cssColour(element, "--mantine-primary-color-filled");
    const cut = cssColour(element, "--mantine-color-dimmed");
    const frameAt = (x: number) => (x * samples.length) / columns;
    const middle = HEIGHT / 2;
    for (let x = 0; x < columns; x++) {
      const frame = frameAt(x);
      context.fillStyle = frame >= range.start && frame < range.end ? kept : cut;
      const top = middle - high[x] * (middle - 2);
      const bottom = middle - low[x] * (middle - 2);
      context.fillRect(x, top, 1, Math.max(1, bottom - top));
    }
    context.fillStyle = cssColour(element, "--mantine-color-orange-filled");
    for (const slice of slices ?? []) context.fillRect(Math.floor((slice.start / Math.max(1, samples.length)) * columns), 0, 1, HEIGHT);
  }, [samples, range, slices, width]);
  return (
    <Box ref={ref} h={HEIGHT} data-testid="po33-waveform" style={{ borderRadius: "var(--mantine-radius-sm)", background: "var(--mantine-color-default-hover)" }}>
      <canvas ref={canvas} style={{ width: "100%", height: HEIGHT, display: "block" }} aria-label="Waveform of the sound, with the trim and slices" role="img" />
    </Box>
  );
}
