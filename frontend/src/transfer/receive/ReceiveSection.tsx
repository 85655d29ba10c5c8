import { Alert, Button, Group, Loader, Paper, Stack, Text, Title } from "@mantine/core";
import { useEffect, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { InputDevicePicker, STOP_TAKE_CONFIRM } from "../../capture";
import { errorText } from "../../shell/actions/runAction";
import { po33PagesOn, readFeatureFlags } from "../../shell/flags";
import { log } from "../../shell/log";
import { isCompleteBackup } from "../decode";
import { LiveCaptureStatus, LiveInputLevel, useCaptureField } from "./components/LiveCapture";
import { OpenWavButton } from "./components/OpenWavButton";
import { ReceiveQuestion, type Question } from "./components/ReceiveQuestion";
import { ResultView } from "./components/ResultView";
import { TakesCardView } from "./components/TakesCardView";
import { loadInStudio, saveBackup, saveKit, saveRecording } from "./finish/finishing";
import { openTransferWav } from "./openWav";
import { handToPo33 } from "./po33Handoff";
import { receiveSession } from "./receiveSession";
import { offeredActions } from "./takes/cardActions";
import { holdsUnsavedWork } from "./takes/receiveState";
import { combinesWithKept, takesHeld } from "./takes/takesRules";
import { LOAD_PARTIAL_QUESTION, PO33_HANDOFF, processingTexts, readFailure, RECEIVE_INTRO, startOverQuestion } from "./texts/receiveTexts";

/** "Get from PO-32": record the device's backup or open a WAV of one, and do something with what came through. */
export function ReceiveSection() {
  const { flow, capture, inputs } = receiveSession();
  const state = useSyncExternalStore(flow.subscribe, flow.getSnapshot);
  const phase = useCaptureField(capture, (s) => s.phase);
  const navigate = useNavigate();
  const [question, setQuestion] = useState<Question | null>(null);

  useEffect(() => {
    const stopWatching = inputs.watch();
    void inputs.refresh();
    return stopWatching;
  }, [inputs]);

  const capturing = phase !== "idle";
  const busy = capturing || state.view.kind === "processing";
  const view = state.view;

  // A start that fails also ends as a "failed" outcome, which the session shows with the input
  // error's own words; the rejection itself needs no second report.
  const record = () => void capture.start(inputs.getSnapshot().chosenId).catch(() => undefined);
  const askToDiscard = (then: () => void) => {
    if (!holdsUnsavedWork(state)) return then();
    const held = takesHeld(state);
    const { title, body } = startOverQuestion(Math.max(1, held));
    setQuestion({ title, body, confirm: "Discard", cancel: "Keep", onConfirm: then });
  };
  const startOver = () => askToDiscard(() => flow.startOver());
  const openFile = (file: File) => {
    const open = () => void openTransferWav(flow, file, po33PagesOn(readFeatureFlags()));
    // A WAV opened while the takes card asks for another play is that play.
    if (combinesWithKept(state)) open();
    else askToDiscard(open);
  };
  const dropFailed = (error: unknown) => {
    log.error(`[Open Transfer WAV] ${errorText(error)}`);
    const { title, error: message } = readFailure("file");
    flow.showFailure(title, message);
  };
  const stop = () =>
    setQuestion({ title: STOP_TAKE_CONFIRM.title, body: "", confirm: STOP_TAKE_CONFIRM.confirm, cancel: STOP_TAKE_CONFIRM.cancel, onConfirm: () => void capture.stop() });
  const load = () => {
    if (view.kind !== "done") return;
    const run = () => void loadInStudio(flow, () => navigate("/studio"));
    if (isCompleteBackup(view.result)) return run();
    setQuestion({ ...LOAD_PARTIAL_QUESTION, onConfirm: run });
  };

  const offered = offeredActions(state);
  return (
    <Paper withBorder p="md" data-testid="receive-section" data-view={view.kind} data-capture={phase}>
      <Stack gap="md">
        <div>
          <Title order={3}>Get from PO-32</Title>
          <Text size="sm" c="dimmed">
            {RECEIVE_INTRO}
          </Text>
        </div>
        <InputDevicePicker store={inputs} disabled={capturing} />
        <LiveInputLevel capture={capture} />
        <Group gap="sm" align="center">
          {!capturing && (
            <Button onClick={record} disabled={busy} data-testid="receive-record">
              Record
            </Button>
          )}
          {(phase === "lead-in" || phase === "armed") && (
            <Button variant="light" onClick={() => capture.recordNow()} data-testid="receive-record-now">
              Record Now
            </Button>
          )}
          {capturing && (
            <Button color="red" variant="light" onClick={stop} disabled={phase === "starting" || phase === "stopping"} data-testid="receive-stop">
              Stop
            </Button>
          )}
          <OpenWavButton onFile={openFile} onDropFailed={dropFailed} disabled={busy} />
        </Group>
        {capturing && <LiveCaptureStatus capture={capture} />}
        {!capturing && view.kind === "processing" && (
          <Group gap="sm" data-testid="receive-processing">
            <Loader size="sm" />
            <div>
              <Title order={4}>{processingTexts(view.source, view.silenceStopped).title}</Title>
              <Text size="sm">{processingTexts(view.source, view.silenceStopped).body}</Text>
            </div>
          </Group>
        )}
        {!capturing && view.kind === "failed" && (
          <Alert color="red" title={view.title} data-testid="receive-failed">
            <Stack gap="xs">
              <Text size="sm" data-testid="receive-failed-message">
                {view.message}
              </Text>
              {state.takes.length > 0 && (
                <Group gap="sm">
                  <Button size="xs" onClick={record} data-testid="receive-failed-record">
                    Record Take {state.takes.length + 1}
                  </Button>
                  <Button size="xs" variant="subtle" color="red" onClick={startOver} data-testid="receive-failed-start-over">
                    Start Over
                  </Button>
                </Group>
              )}
            </Stack>
          </Alert>
        )}
        {!capturing && view.kind === "takes" && offered && (
          <TakesCardView
            card={view.card}
            rows={view.rows}
            busy={busy}
            actions={{
              recordTake: offered.recordTake === null ? undefined : { number: offered.recordTake, run: record },
              useTake: offered.useTake === null ? undefined : { number: offered.useTake, run: () => void flow.useSetAsideTake() },
              useWhatCameThrough: offered.useWhatCameThrough ? () => flow.useWhatCameThrough() : undefined,
              saveWavs: { takes: offered.saveWavs, run: () => void saveRecording(flow) },
              startOver,
            }}
          />
        )}
        {!capturing && view.kind === "done" && (
          <Stack gap="sm">
            {view.card && <TakesCardView card={view.card} rows={view.rows} busy={busy} actions={{}} />}
            <ResultView
              result={view.result}
              takes={state.takes}
              name={state.name}
              onName={(name) => flow.setName(name)}
              busy={busy}
              actions={{
                loadInStudio: load,
                saveBackup: () => void saveBackup(flow),
                saveKit: () => void saveKit(flow),
                saveRecording: () => void saveRecording(flow),
              }}
            />
          </Stack>
        )}
        {view.kind === "po33" && (
          <Alert color="grape" title={PO33_HANDOFF.title} data-testid="receive-po33">
            <Stack gap="xs">
              <Text size="sm">{PO33_HANDOFF.body}</Text>
              <Group>
                <Button
                  size="xs"
                  onClick={() => {
                    handToPo33(view.file);
                    flow.startOver();
                    navigate("/po33");
                  }}
                  data-testid="receive-open-po33"
                >
                  {PO33_HANDOFF.action}
                </Button>
              </Group>
            </Stack>
          </Alert>
        )}
      </Stack>
      <ReceiveQuestion question={question} onClose={() => setQuestion(null)} />
    </Paper>
  );
}
