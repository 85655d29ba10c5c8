import { Alert, Button, Group, Stack, Text, Title } from "@mantine/core";
import { kitMemory } from "./samples/page/slotCosts";
import { MicrophoneCard } from "./samples/ui/MicrophoneCard";
import { SampleMemoryMeter } from "./samples/ui/SampleMemoryMeter";
import { SamplingPanel } from "./samples/ui/SamplingPanel";
import { SlotEditor } from "./samples/ui/SlotEditor";
import { SlotGrid } from "./samples/ui/SlotGrid";
import { useSamplesPage } from "./samples/ui/useSamplesPage";

export default function SamplesPage() {
  const { model, snapshot } = useSamplesPage();
  const { kit, selected, notice, busy, recording, sampling } = snapshot;
  return (
    <Stack gap="lg" p="lg" maw={1100} data-testid="page-po33-samples" data-loaded={snapshot.loaded || undefined}>
      <Group justify="space-between" align="flex-start" wrap="wrap">
        <div>
          <Title order={2}>PO-33 Sample Kits</Title>
          <Text c="dimmed" size="sm" maw={520}>
            Prepare up to 16 sounds, then play each one into your PO-33's line in while you hold record and its key.
          </Text>
        </div>
        <Group gap="lg" align="flex-end">
          <SampleMemoryMeter memory={kitMemory(kit)} />
          <Button variant="default" loading={busy === "Export Kit"} disabled={busy !== null} onClick={() => void model.exportKit()} data-testid="po33-export-kit">
            Export Kit
          </Button>
        </Group>
      </Group>
      {notice && (
        <Alert color={notice.tone === "error" ? "red" : "blue"} title={notice.title} withCloseButton onClose={() => model.dismissNotice()} data-testid="po33-notice">
          {notice.text}
        </Alert>
      )}
      <Group align="flex-start" gap="lg" wrap="wrap">
        <div style={{ flex: "1 1 340px", maxWidth: 460 }}>
          <SlotGrid kit={kit} selected={selected} onSelect={(slot) => model.select(slot)} />
        </div>
        <Stack gap="lg" style={{ flex: "2 1 420px", minWidth: 0 }}>
          <SlotEditor slot={kit[selected - 1]} model={model} recording={recording === selected} busy={busy !== null} />
          <MicrophoneCard inputs={model.inputs} recording={recording} level={snapshot.micLevel} />
        </Stack>
      </Group>
      <SamplingPanel sampling={sampling} onStop={() => model.stopSampling()} onClose={() => model.closeSampling()} />
    </Stack>
  );
}
