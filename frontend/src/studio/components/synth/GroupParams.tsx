import { Stack } from "@mantine/core";
import { useCallback } from "react";
import { editedEnd, movePitch, selectedSound, setParameter } from "../../actions/sound";
import { paramDefinition, paramsInGroup, type NumberParam, type ParamGroup } from "../../model/params";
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

/** The key of the pitch row, which moves Freq, Cutoff and EQ Freq together. */
const PITCH = "pitch";

/**
 * The parameters of one group on the edited end; the oscillator group adds the pitch control.
 * The handlers are stable and every row is memoised, so dragging one slider repaints one row.
 */
export function GroupParams({ group, end }: Props) {
  const { store } = useStudioApp();
  const slide = useCallback(
    (key: string, value: number) => (key === PITCH ? store.dispatch(movePitch, value) : store.dispatch(setParameter, { key: key as ParamKey, value })),
    [store],
  );
  // A typed entry is read against the end as it is when Enter is pressed.
  const enter = useCallback(
    (key: string, text: string) => {
      const state = store.getState();
      const entry = readTypedEntry(paramDefinition(key === PITCH ? "oscFreq" : (key as ParamKey)) as NumberParam, text, selectedSound(state)[editedEnd(state)]);
      if ("refusal" in entry) store.setStatus(entry.refusal);
      else slide(key, entry.value);
    },
    [store, slide],
  );

  return (
    <Stack gap={4}>
      {paramsInGroup(group).map((def) =>
        def.kind === "choice" ? (
          <ChoiceRow key={def.key} def={def} shown={def.display(end[def.key], end)} onChoose={slide} />
        ) : (
          <SliderRow
            key={def.key}
            paramKey={def.key}
            label={def.label}
            value={end[def.key]}
            display={def.display(end[def.key], end)}
            testId={`param-${def.key}`}
            onSlide={slide}
            onEntry={enter}
          />
        ),
      )}
      {group === "Oscillator" && (
        <SliderRow
          paramKey={PITCH}
          label="Pitch"
          description="Moves Freq, the noise Cutoff and the EQ Freq together"
          value={end.oscFreq}
          display={FREQ.display(end.oscFreq, end)}
          testId="pitch"
          onSlide={slide}
          onEntry={enter}
        />
      )}
    </Stack>
  );
}

const FREQ = paramDefinition("oscFreq") as NumberParam;
