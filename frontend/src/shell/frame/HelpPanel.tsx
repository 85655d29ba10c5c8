import { Stack, Text, Title } from "@mantine/core";
import { pageOf } from "../pages";

const HELP: Record<string, string> = {
  "/studio": "Pick an instrument, shape its two sounds and the morph between them, then write a pattern. Press Space to play it and P to hear the sound you're editing.",
  "/transfer": "To send, turn your PO-32's volume up, hold its cable or microphone near the speaker and choose what to send. To receive, record what it plays back.",
  "/library": "Everything you keep or receive is here. Load an item into the Studio, send it, or export it again.",
  "/po33": "Record a backup of your PO-33's memory, or play one back to restore it.",
  "/po33-samples": "Prepare sounds for your PO-33's sample slots and play them to it.",
  "/network": "Browse kits other owners have shared and add them to your Library.",
  "/settings": "Themes, text size, your devices, updates and the keyboard shortcuts.",
  "/recycle-bin": "Deleted items wait here for 30 days. Restore them, or delete them for good.",
};

/** The help panel beside the page, about the page shown. */
export function HelpPanel({ path }: { path: string }) {
  const page = pageOf(path);
  return (
    <Stack gap="xs" data-testid="help-panel">
      <Title order={5}>{page ? page.name : "Help"}</Title>
      <Text size="sm">{HELP[path] ?? "Pick a page on the left to see how it works."}</Text>
      <Text size="xs" c="dimmed">Press ? for every keyboard shortcut.</Text>
    </Stack>
  );
}
