import { Stack } from "@mantine/core";
import { movePitch, setParameter } from "../../actions/sound";
import { paramSpec, paramsInGroup, type NumberParam, type ParamGroup } from "../../model/params";
import type { ParamKey, Params } from "../../model/types";
import { useStudioApp } from "../../useStudio";
import { ChoiceRow } from "./ChoiceRow";
import { SliderRow } from "./SliderRow";
import { readTypedEntry } from "./typedEntry";

interface Props {
  group: ParamGroup;
  /** The edited end of the selected sound. */
  end: Params;
}

/** The parameters of one group on the edited end; the oscillator group adds the pitch control. */
export function GroupParams({ group, end }: Props) {
  const { store } = useStudioApp();
  const setValue = (key: ParamKey, value: number) => store.dispatch(setParameter, { key, value });

  /** Applies a typed entry through `apply`, or says in the status line why it was refused. */
  const enter = (spec: NumberParam, text: string, apply: (value: number) => void) => {
    const entry = readTypedEntry(spec, text, end);
    if ("refusal" in entry) store.setStatus(entry.refusal);
    else apply(entry.value);
  };

  return (
    <Stack gap={4}>
      {paramsInGroup(group).map((spec) =>
        spec.kind === "choice" ? (
          <ChoiceRow key={spec.key} spec={spec} end={end} onChoose={(value) => setValue(spec.key, value)} />
        ) : (
          <SliderRow
            key={spec.key}
            label={spec.label}
            value={end[spec.key]}
            display={spec.display(end[spec.key], end)}
            testId={`param-${spec.key}`}
            onSlide={(value) => setValue(spec.key, value)}
            onEntry={(text) => enter(spec, text, (value) => setValue(spec.key, value))}
          />
        ),
      )}
      {group === "Oscillator" && <PitchRow end={end} onEnter={enter} />}
    </Stack>
  );
}

const FREQ = paramSpec("oscFreq") as NumberParam;

/**
 * The pitch of the whole sound: moves Freq and shifts the noise Cutoff and the EQ Freq with it, so
 * the sound keeps its character while it is tuned. It stops where one of the three reaches its end.
 */
function PitchRow({ end, onEnter }: { end: Params; onEnter: (spec: NumberParam, text: string, apply: (value: number) => void) => void }) {
  const { store } = useStudioApp();
  const move = (value: number) => store.dispatch(movePitch, value);
  return (
    <SliderRow
      label="Pitch"
      description="Moves Freq, the noise Cutoff and the EQ Freq together"
      value={end.oscFreq}
      display={FREQ.display(end.oscFreq, end)}
      testId="pitch"
      onSlide={move}
      onEntry={(text) => onEnter(FREQ, text, move)}
    />
  );
}
