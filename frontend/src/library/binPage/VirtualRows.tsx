import { useEffect, useRef, useState, type ReactNode } from "react";

// A scrolling list of equally tall rows of which only those in or near its visible part are in
// the page, so a bin of thousands of entries paints and scrolls as quickly as one of ten. The list
// scrolls in its own box: scrolling then repaints the list alone, not the whole window.

interface Props {
  count: number;
  rowHeight: number;
  /** Rows kept in the page above and below the visible ones. */
  overscan?: number;
  renderRow: (index: number) => ReactNode;
  /** A key that follows the row's content, so a row keeps its state when rows above it go. */
  rowKey: (index: number) => string;
  testId?: string;
}

interface Range {
  start: number;
  end: number;
}

function visibleRange(box: HTMLElement | null, count: number, rowHeight: number, overscan: number): Range {
  // Before the box has been laid out its height is unknown: the window's stands in for it.
  const height = box?.clientHeight || (typeof window === "undefined" ? 800 : window.innerHeight);
  const top = box?.scrollTop ?? 0;
  const first = Math.floor(top / rowHeight) - overscan;
  const last = Math.ceil((top + height) / rowHeight) + overscan;
  return { start: Math.max(0, Math.min(count, first)), end: Math.max(0, Math.min(count, last)) };
}

export function VirtualRows({ count, rowHeight, overscan = 4, renderRow, rowKey, testId }: Props) {
  const boxRef = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  const [range, setRange] = useState<Range>(() => visibleRange(null, count, rowHeight, overscan));

  const measure = () => {
    frame.current = 0;
    const next = visibleRange(boxRef.current, count, rowHeight, overscan);
    setRange((current) => (current.start === next.start && current.end === next.end ? current : next));
  };
  const schedule = () => {
    if (frame.current === 0) frame.current = requestAnimationFrame(measure);
  };

  useEffect(() => {
    measure();
    const box = boxRef.current;
    const resizes = typeof ResizeObserver === "undefined" || !box ? null : new ResizeObserver(schedule);
    if (box) resizes?.observe(box);
    return () => {
      resizes?.disconnect();
      if (frame.current !== 0) cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
    // Subscribed again whenever what the range depends on changes, so the observer measures with it.
  }, [count, rowHeight, overscan]);

  // The range was measured for the count of the last render; a shorter list must not reach past its end.
  const rows: ReactNode[] = [];
  for (let index = Math.min(range.start, count); index < Math.min(range.end, count); index++) {
    rows.push(
      <div key={rowKey(index)} role="listitem" style={{ position: "absolute", top: 0, left: 0, right: 0, height: rowHeight, transform: `translateY(${index * rowHeight}px)` }}>
        {renderRow(index)}
      </div>,
    );
  }
  return (
    <div ref={boxRef} onScroll={schedule} data-testid={testId} style={{ flex: 1, minHeight: 0, overflowY: "auto", contain: "strict" }}>
      <div role="list" style={{ position: "relative", height: count * rowHeight }}>
        {rows}
      </div>
    </div>
  );
}
