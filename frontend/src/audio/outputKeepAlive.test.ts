import { expect, it } from "vitest";
import { KEEP_ALIVE_LEVEL, keepOutputAwake } from "./outputKeepAlive";

function fakeContext() {
  const destination = {};
  const sources: { offset: { value: number }; target: unknown; started: boolean }[] = [];
  const context = {
    destination,
    createConstantSource: () => {
      const source = { offset: { value: 1 }, target: null as unknown, started: false, connect: (to: unknown) => void (source.target = to), start: () => void (source.started = true) };
      sources.push(source);
      return source;
    },
  };
  return { context: context as unknown as BaseAudioContext, destination, sources };
}

it("keeps each output awake with one running source far below hearing, however often Play wakes it", () => {
  const first = fakeContext();
  const second = fakeContext();
  keepOutputAwake(first.context);
  keepOutputAwake(first.context);
  keepOutputAwake(second.context);
  for (const { sources, destination } of [first, second]) {
    expect(sources).toHaveLength(1);
    expect(sources[0]).toMatchObject({ target: destination, started: true });
    expect(sources[0].offset.value).toBe(KEEP_ALIVE_LEVEL);
  }
  expect(20 * Math.log10(KEEP_ALIVE_LEVEL)).toBeLessThanOrEqual(-100);
  expect(KEEP_ALIVE_LEVEL).toBeGreaterThan(0);
});
