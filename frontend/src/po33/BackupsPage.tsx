import { Stack, Text, Title } from "@mantine/core";
import { useEffect, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { STOP_TAKE_CONFIRM, useCaptureSnapshot } from "../capture";
import { errorText } from "../shell/actions/runAction";
import { log } from "../shell/log";
import { useLeaveGuard } from "../transfer/leaveGuard";
import { ReceiveQuestion, type Question } from "../transfer/receive/components/ReceiveQuestion";
import { takeHandedPo33File } from "../transfer/receive/po33Handoff";
import { holdsUnsavedResult } from "./backups/backupsState";
import { backupsSession } from "./backups/backupsSession";
import { BackupsBody } from "./backups/components/BackupsBody";
import { savedResultView } from "./backups/savedResult";
import { LEAVE, OPEN_WAV, PAGE_INTRO, PAGE_TITLE } from "./backups/texts";
import { SavedBackupsCard } from "./saved";
import { po33ErrorText } from "./shared";

export default function BackupsPage() {
  const { flow, capture, inputs } = backupsSession();
  const state = useSyncExternalStore(flow.subscribe, flow.getSnapshot);
  const snapshot = useCaptureSnapshot(capture);
  const navigate = useNavigate();
  const [question, setQuestion] = useState<Question | null>(null);
  const capturing = snapshot.phase !== "idle";

  useEffect(() => {
    const stopWatching = inputs.watch();
    void inputs.refresh();
    // A file the Transfer page found to be a PO-33 backup is read here.
    const handed = takeHandedPo33File();
    if (handed) void flow.openFile(handed);
    return stopWatching;
  }, [inputs, flow]);

  useLeaveGuard(
    () => capturing || holdsUnsavedResult(state),
    (path) => {
      const leave = (then: () => void) => () => {
        then();
        navigate(path);
      };
      if (capturing) setQuestion({ ...LEAVE.recording, onConfirm: leave(() => capture.abort()) });
      else setQuestion({ ...LEAVE.unsaved, onConfirm: leave(() => void flow.startOver()) });
    },
  );

  const actions = {
    record: () => void capture.start(inputs.getSnapshot().chosenId).catch(() => undefined),
    recordNow: () => capture.recordNow(),
    stop: () => setQuestion({ title: STOP_TAKE_CONFIRM.title, body: "", confirm: STOP_TAKE_CONFIRM.confirm, cancel: STOP_TAKE_CONFIRM.cancel, onConfirm: () => void capture.stop() }),
    openFile: (file: File) => void flow.openFile(file),
    dropFailed: (error: unknown) => {
      log.error(`[${OPEN_WAV.button}] ${errorText(error)}`);
      const { title, text } = po33ErrorText("upload", "file");
      flow.showFailure(title ?? OPEN_WAV.readFailed, text);
    },
    startOver: () => void flow.startOver(),
    newBackup: () => {
      if (!holdsUnsavedResult(flow.getSnapshot())) return void flow.startOver();
      setQuestion({ ...LEAVE.unsaved, onConfirm: () => void flow.startOver() });
    },
  };

  return (
    <Stack gap="lg" p="md" data-testid="page-po33" data-view={state.view.kind}>
      <div>
        <Title order={2}>{PAGE_TITLE}</Title>
        <Text size="sm" c="dimmed">
          {PAGE_INTRO}
        </Text>
      </div>
      <BackupsBody state={state} snapshot={snapshot} inputs={inputs} flow={flow} actions={actions} />
      {/* The library's part of the page: the backups saved so far. */}
      <SavedBackupsCard onOpen={(record, body) => flow.show(savedResultView(record, body))} onBackUpFirst={() => window.scrollTo({ top: 0, behavior: "smooth" })} />
      <ReceiveQuestion question={question} onClose={() => setQuestion(null)} />
    </Stack>
  );
}
