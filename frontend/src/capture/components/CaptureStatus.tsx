import { Stack, Text, Title } from "@mantine/core";
import type { CaptureSnapshot } from "../controller/captureController";
import { mmss } from "../../shell/format/clock";
import { waitWords, type CaptureProfile } from "../profile";


/** What a running take says in its phase, in the profile's words; nothing when idle. */
export function CaptureStatus({ snapshot, profile }: { snapshot: CaptureSnapshot<unknown>; profile: CaptureProfile }) {
  const texts = profile.texts;
  switch (snapshot.phase) {
    case "lead-in":
      return (
        <Stack gap={4} data-testid="capture-status" data-phase="lead-in">
          <Title order={4}>{texts.leadInTitle}</Title>
          <Text size="sm">{texts.leadInBody}</Text>
          <Text size="sm" c="dimmed">
            <Text span fw={700} data-testid="capture-lead-in-seconds">
              {snapshot.leadInSecondsLeft}
            </Text>{" "}
            {texts.leadInUnit}
          </Text>
        </Stack>
      );
    case "armed":
      return (
        <Stack gap={4} data-testid="capture-status" data-phase="armed">
          <Title order={4}>{texts.armedTitle}</Title>
          <Text size="sm">{texts.armedBody}</Text>
          <Text size="sm" c="dimmed">
            {texts.waitNote(waitWords(snapshot.armedWaitS))}
          </Text>
        </Stack>
      );
    case "recording":
      return (
        <Stack gap={4} data-testid="capture-status" data-phase="recording">
          <Title order={4} data-testid="capture-elapsed">
            {mmss(snapshot.elapsedS)}
          </Title>
          <Text size="sm" c="dimmed">
            {texts.silenceNote}
          </Text>
        </Stack>
      );
    default:
      return null;
  }
}
