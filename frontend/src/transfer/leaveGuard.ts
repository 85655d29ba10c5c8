import { useEffect, useRef } from "react";

// The page frame moves between pages through its navigation links. While a page holds work that
// leaving would lose, a click on a link to another page is held back and `ask` decides; `go`
// then makes the move.

function linkTarget(event: MouseEvent): string | null {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return null;
  const anchor = (event.target as Element | null)?.closest?.("a[href]");
  if (!(anchor instanceof HTMLAnchorElement) || anchor.target === "_blank") return null;
  const url = new URL(anchor.href, location.href);
  if (url.origin !== location.origin || url.pathname === location.pathname) return null;
  return url.pathname + url.search;
}

/** Holds back link clicks to other pages while `holds()` says so, and hands the target path to `ask`. */
export function useLeaveGuard(holds: () => boolean, ask: (path: string) => void): void {
  const latest = useRef({ holds, ask });
  latest.current = { holds, ask };
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      const path = linkTarget(event);
      if (path === null || !latest.current.holds()) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current.ask(path);
    };
    document.addEventListener("click", onClick, true);
    return () => document.removeEventListener("click", onClick, true);
  }, []);
}
