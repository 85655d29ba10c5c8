import { useEffect, useRef, useState, type ReactNode } from "react";

// A list of equally tall rows of which only those near the visible part of the window are in
// the page, so a bin of thousands of entries paints and scrolls as quickly as one of ten.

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

function visibleRange(list: HTMLElement | null, count: number, rowHeight: number, overscan: number): Range {
  const viewport = typeof window === "undefined" ? 800 : window.innerHeight;
  const top = list?.getBoundingClientRect().top ?? 0;
  const first = Math.floor(-top / rowHeight);
  const last = Math.ceil((viewport - top) / rowHeight);
  return { start: Math.max(0, Math.min(count, first - overscan)), end: Math.max(0, Math.min(count, last + overscan)) };
}

export function VirtualRows({ count, rowHeight, overscan = 6, renderRow, rowKey, testId }: Props) {
  const listRef = useRef<HTMLDivElement>(null);
  const [range, setRange] = useState<Range>(() => visibleRange(null, count, rowHeight, overscan));

  useEffect(() => {
    let frame = 0;
    const measure = () => {
      frame = 0;
      const next = visibleRange(listRef.current, count, rowHeight, overscan);
      setRange((current) => (current.start === next.start && current.end === next.end ? current : next));
    };
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    // Whichever element scrolls the page, its scroll events reach the document in the capture phase.
    document.addEventListener("scroll", onScroll, { capture: true, passive: true });
    window.addEventListener("resize", onScroll);
    return () => {
      document.removeEventListener("scroll", onScroll, { capture: true });
      window.removeEventListener("resize", onScroll);
      if (frame !== 0) cancelAnimationFrame(frame);
    };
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
    <div ref={listRef} role="list" data-testid={testId} style={{ position: "relative", height: count * rowHeight }}>
      {rows}
    </div>
  );
}
