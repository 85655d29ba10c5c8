import { Alert, Button, Card, Divider, Group, SegmentedControl, Stack, Text, Title } from "@mantine/core";
import { useEffect, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { StatusLine } from "../../shell/status";
import { MicrotonicImport } from "../../studio/components/synth/MicrotonicImport";
import { ExportMicrotonicButton } from "../../studio/export/ExportMicrotonicButton";
import { exportDrum } from "../../studio/export/exportMicrotonic";
import { studioEvents } from "../../studio/studioActions";
import { studioReady, type StudioApp } from "../../studio/studioApp";
import { StudioContext } from "../../studio/useStudio";
import { exportTransferWav } from "./exportWav";
import { clearHandOver, deletedText, handOverGone, handOverTitle, libraryHandOver, storedLibraryItem, type HandOver } from "./libraryHandOver";
import { itemSendKind, libraryItemRequest, PATTERN_ITEM_REFUSAL, studioKitRequest, studioPatternRequest, studioSoundRequest, type RenderRequest, type SendKind } from "./renderRequest";
import { renderTransfer } from "./renderTransfer";
import { SendDialog } from "./SendDialog";
import { sendSession } from "./sendSession";
import { DEVICE } from "./sendTexts";

type StudioChoice = Exclude<SendKind, "backup">;

/** Sending to the PO-32 (the Studio's kit, sound or pattern, or an item from the Library) and the Microtonic exchange. */
export function SendSection() {
  const [app, setApp] = useState<StudioApp | null>(null);
  useEffect(() => {
    let live = true;
    void studioReady(studioEvents).then((ready) => live && setApp(ready));
    // Leaving the page stops a transfer that renders or plays.
    return () => {
      live = false;
      sendSession().close();
    };
  }, []);
  return (
    <Card withBorder padding="lg" data-testid="send-section">
      <Stack gap="md">
        <div>
          <Title order={3}>Send to {DEVICE}</Title>
          <Text size="sm" c="dimmed">The app plays the transfer through your computer's output into the {DEVICE}.</Text>
        </div>
        {app ? (
          <StudioContext.Provider value={app}>
            <SendChooser app={app} />
            <Divider label="Microtonic" labelPosition="left" />
            <MicrotonicControls app={app} />
          </StudioContext.Provider>
        ) : (
          <Text c="dimmed" size="sm" data-testid="send-loading">Opening your Studio…</Text>
        )}
        <StatusLine />
      </Stack>
      <SendDialog store={sendSession()} />
    </Card>
  );
}

function SendChooser({ app }: { app: StudioApp }) {
  const handOver = useSyncExternalStore(libraryHandOver.subscribe, libraryHandOver.getSnapshot);
  if (handOver.kind === "item") return <LibraryItemSend app={app} handOver={handOver} />;
  if (handOver.kind === "deleted") return <DeletedItem name={handOver.name} />;
  return <StudioSend app={app} />;
}

/** Opens the dialog for `build`, and offers the same transfer as a WAV beside it. */
function SendButtons({ build, fallback }: { build: () => RenderRequest; fallback: Pick<RenderRequest, "kind" | "what"> }) {
  const exportBeside = () =>
    exportTransferWav(async () => {
      const request = build();
      const pcm = await renderTransfer(request);
      if (request.itemId !== undefined && !(await storedLibraryItem(request.itemId))) {
        handOverGone(request.itemId, request.what);
        return null;
      }
      return { pcm, fileName: request.fileName };
    });
  return (
    <Group gap="xs">
      <Button onClick={() => sendSession().open(build, fallback)} data-testid="send-open">Send to {DEVICE}…</Button>
      <Button variant="default" onClick={() => void exportBeside()} data-testid="send-export-beside">Export WAV</Button>
    </Group>
  );
}

function StudioSend({ app }: { app: StudioApp }) {
  const { state } = useSyncExternalStore(app.store.subscribe, app.store.getSnapshot);
  const [choice, setChoice] = useState<StudioChoice>("kit");
  const sound = state.view.selected + 1;
  const pattern = state.view.patternNumber;
  const requests: Record<StudioChoice, { build: () => RenderRequest; what: string }> = {
    kit: { build: () => studioKitRequest(app.store.getState()), what: "Kit" },
    sound: { build: () => studioSoundRequest(app.store.getState()), what: `Sound ${sound}` },
    pattern: { build: () => studioPatternRequest(app.store.getState()), what: `Pattern ${pattern}` },
  };
  const chosen = requests[choice];
  return (
    <Stack gap="sm">
      <Text size="sm">From the Studio:</Text>
      <Group gap="sm" wrap="wrap">
        <SegmentedControl
          value={choice}
          onChange={(value) => setChoice(value as StudioChoice)}
          data={[
            { value: "kit", label: "Kit" },
            { value: "sound", label: `Sound ${sound}` },
            { value: "pattern", label: `Pattern ${pattern}` },
          ]}
          data-testid="send-choice"
        />
        <SendButtons build={chosen.build} fallback={{ kind: choice, what: chosen.what }} />
      </Group>
    </Stack>
  );
}

function LibraryItemSend({ app, handOver }: { app: StudioApp; handOver: Extract<HandOver, { kind: "item" }> }) {
  const build = () => libraryItemRequest(handOver.item, app.store.getState().view.selected + 1);
  const kind = itemSendKind(handOver.item.type);
  return (
    <Stack gap="sm" data-testid="send-library-item">
      <Text fw={600}>{handOverTitle(handOver)}</Text>
      {kind === null && <Text size="sm" c="dimmed" data-testid="send-item-refused">{PATTERN_ITEM_REFUSAL}</Text>}
      <Group gap="xs" wrap="wrap">
        {kind !== null && <SendButtons build={build} fallback={{ kind, what: handOver.item.name }} />}
        <Button variant="subtle" onClick={clearHandOver} data-testid="send-something-else">Send Something Else</Button>
      </Group>
    </Stack>
  );
}

function DeletedItem({ name }: { name: string }) {
  const navigate = useNavigate();
  return (
    <Alert color="yellow" variant="light" data-testid="send-item-deleted">
      <Stack gap="xs">
        <Text size="sm">{deletedText(name)}</Text>
        <Group gap="xs">
          <Button size="xs" onClick={() => navigate("/recycle-bin")} data-testid="send-open-bin">Open Recycle Bin</Button>
          <Button size="xs" variant="subtle" onClick={clearHandOver}>Send Something Else</Button>
        </Group>
      </Stack>
    </Alert>
  );
}

function MicrotonicControls({ app }: { app: StudioApp }) {
  return (
    <Group gap="xs" wrap="wrap" data-testid="send-microtonic">
      <MicrotonicImport />
      <ExportMicrotonicButton />
      <Button variant="default" onClick={() => void exportDrum(app.store.getState().doc, app.store.getState().view.selected)} data-testid="transfer-export-mtdrum">
        Export .mtdrum
      </Button>
    </Group>
  );
}
