import { Stack, Text, Title } from "@mantine/core";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { takeHandedPo32File } from "../po33/backups/po32Handoff";
import { useLeaveGuard } from "./leaveGuard";
import { ReceiveQuestion, type Question } from "./receive/components/ReceiveQuestion";
import { ReceiveSection } from "./receive/ReceiveSection";
import { openTransferWav } from "./receive/openWav";
import { receiveSession } from "./receive/receiveSession";
import { holdsUnsavedWork } from "./receive/takes/receiveState";
import { LEAVE_QUESTION } from "./receive/texts/receiveTexts";
import { SendSection } from "./send/SendSection";

/** Whether leaving now would lose a running take, or a take or result that wasn't kept. */
function receiveHoldsWork(): boolean {
  const { flow, capture } = receiveSession();
  return capture.getSnapshot().phase !== "idle" || holdsUnsavedWork(flow.getSnapshot());
}

/** Where the PO-32 meets the app: sending to it, receiving its backup, and Microtonic exchange. */
export default function TransferPage() {
  const navigate = useNavigate();
  const [question, setQuestion] = useState<Question | null>(null);
  useLeaveGuard(receiveHoldsWork, (path) =>
    setQuestion({
      ...LEAVE_QUESTION,
      confirm: LEAVE_QUESTION.discard,
      cancel: LEAVE_QUESTION.keep,
      onConfirm: () => {
        const { flow, capture } = receiveSession();
        capture.abort();
        flow.startOver();
        navigate(path);
      },
    }),
  );
  // A take never runs on behind the page: leaving by a shortcut ends it too.
  useEffect(() => () => receiveSession().capture.abort(), []);
  // A PO-32 backup opened on the PO-33 Backups page is read here (the PO-33 decoder refused it already).
  useEffect(() => {
    const handed = takeHandedPo32File();
    if (handed) void openTransferWav(receiveSession().flow, handed, false);
  }, []);
  return (
    <Stack data-testid="page-transfer" gap="lg" p="md">
      <div>
        <Title order={2}>Transfer &amp; Import</Title>
        <Text c="dimmed">Send sounds to the PO-32 over audio, get its backup back the same way, and exchange Microtonic patches.</Text>
      </div>
      <SendSection />
      <ReceiveSection />
      <ReceiveQuestion question={question} onClose={() => setQuestion(null)} />
    </Stack>
  );
}
