// A knob's value under a drag or a key press: snapped to its step and kept within its range.

export interface KnobRange {
  readonly min: number;
  readonly max: number;
  readonly step: number;
}

/** Dragging this far (in pixels) turns a knob across its whole range. */
export const DRAG_PIXELS = 200;

/** The knob's sweep, in degrees either side of straight up. */
export const SWEEP_DEGREES = 135;

export function snapped(value: number, { min, max, step }: KnobRange): number {
  const steps = Math.round((value - min) / step);
  return Math.min(max, Math.max(min, min + steps * step));
}

/** The value after dragging `pixelsUp` from where the drag began at `start`. */
export function dragged(start: number, pixelsUp: number, range: KnobRange): number {
  return snapped(start + (pixelsUp / DRAG_PIXELS) * (range.max - range.min), range);
}

/** The value after `key`, or null when the key does not turn knobs. */
export function keyed(key: string, value: number, range: KnobRange): number | null {
  const page = Math.max(range.step, (range.max - range.min) / 10);
  switch (key) {
    case "ArrowUp":
    case "ArrowRight":
      return snapped(value + range.step, range);
    case "ArrowDown":
    case "ArrowLeft":
      return snapped(value - range.step, range);
    case "PageUp":
      return snapped(value + page, range);
    case "PageDown":
      return snapped(value - page, range);
    case "Home":
      return range.min;
    case "End":
      return range.max;
    default:
      return null;
  }
}

/** Where the knob's pointer stands, in degrees from straight up. */
export function knobAngle(value: number, { min, max }: KnobRange): number {
  const share = max > min ? (Math.min(max, Math.max(min, value)) - min) / (max - min) : 0;
  return -SWEEP_DEGREES + share * 2 * SWEEP_DEGREES;
}
