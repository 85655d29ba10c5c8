import { Box, Progress, Stack, Text, Title } from "@mantine/core";
import { useEffect, useState } from "react";
import { FADE_MS, PROGRESS_INTERVAL_MS, progressAfter, splashDurationMs } from "../startup/splash";

interface Props {
  version: string;
  onClosed: () => void;
}

/** The start-up splash: name, version and a filling bar, then a short fade. */
export function Splash({ version, onClosed }: Props) {
  const [ticks, setTicks] = useState(0);
  const [closing, setClosing] = useState(false);
  useEffect(() => {
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
    const timer = setInterval(() => setTicks((t) => t + 1), PROGRESS_INTERVAL_MS);
    const close = setTimeout(() => setClosing(true), splashDurationMs(reduced));
    const closed = setTimeout(onClosed, splashDurationMs(reduced) + FADE_MS);
    return () => {
      clearInterval(timer);
      clearTimeout(close);
      clearTimeout(closed);
    };
  }, [onClosed]);
  return (
    <Box
      data-testid="splash"
      pos="fixed"
      inset={0}
      style={{ display: "grid", placeItems: "center", zIndex: 1000, background: "var(--mantine-color-body)", transition: `opacity ${FADE_MS}ms`, opacity: closing ? 0 : 1 }}
    >
      <Stack align="center" gap="sm" w={280}>
        <Title order={1} style={{ letterSpacing: "0.08em" }}>VOLTANE</Title>
        <Text size="sm" c="dimmed" data-testid="splash-version">Version {version}</Text>
        <Progress value={progressAfter(ticks)} w="100%" size="sm" data-testid="splash-progress" transitionDuration={100} />
      </Stack>
    </Box>
  );
}
