import { Button, Group, Stack, Stepper, Text } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "./AppModal";

const STEPS = [
  { label: "Studio", text: "Design a kit of 16 drum sounds and write patterns for them. I play them with a model of the PO-32's own engine." },
  { label: "Transfer", text: "Send a sound, a kit, a pattern or everything to your PO-32 as audio, or record what it sends back." },
  { label: "Library", text: "Everything you make or receive is kept here. Deleted items wait in the Recycle Bin for 30 days." },
  { label: "Settings", text: "Themes, text size, your devices and the keyboard shortcuts (press ? any time) live in Settings." },
];

interface Props {
  onDone: () => void;
}

/** A short guided tour of the main pages. */
export function TourDialog({ onDone }: Props) {
  const [step, setStep] = useState(0);
  const last = step === STEPS.length - 1;
  return (
    <AppModal opened onClose={onDone} title="A Quick Tour" size="lg" data-testid="tour">
      <Stack>
        <Stepper active={step} onStepClick={setStep} size="sm">
          {STEPS.map((s) => (
            <Stepper.Step key={s.label} label={s.label} />
          ))}
        </Stepper>
        <Text>{STEPS[step].text}</Text>
        <Group justify="space-between">
          <Button variant="subtle" onClick={onDone} data-testid="tour-skip">Skip the Tour</Button>
          <Button onClick={() => (last ? onDone() : setStep(step + 1))} data-testid="tour-next">{last ? "Done" : "Next"}</Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
