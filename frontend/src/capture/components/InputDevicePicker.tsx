import { Alert, Button, Group, Select, Stack, Text } from "@mantine/core";
import type { InputStore } from "../inputs/inputStore";
import { shownOption } from "../inputs/inputList";
import { useInputs } from "./hooks";

/** The picker's value standing for the default input (a Select value must be a string). */
const DEFAULT_VALUE = "\u0000default";

interface Props {
  store: InputStore;
  disabled?: boolean;
  /** What the page calls the input ("Input Device" unless it needs a particular kind). */
  label?: string;
  placeholder?: string;
}

/** Input Device: the system's inputs, Rescan Inputs, the unnamed-inputs hint and the disconnect notice. */
export function InputDevicePicker({ store, disabled = false, label = "Input Device", placeholder }: Props) {
  const inputs = useInputs(store);
  const shown = shownOption(inputs.chosenId, inputs.options);
  const data = inputs.options.map((option) => ({ value: option.id ?? DEFAULT_VALUE, label: option.label }));
  return (
    <Stack gap="xs" data-testid="input-device">
      <Group gap="xs" align="flex-end" wrap="nowrap">
        <Select
          label={label}
          placeholder={placeholder}
          data={data}
          value={shown ? (shown.id ?? DEFAULT_VALUE) : null}
          onChange={(value) => value !== null && store.choose(value === DEFAULT_VALUE ? null : value)}
          disabled={disabled}
          allowDeselect={false}
          comboboxProps={{ withinPortal: true }}
          style={{ flex: 1 }}
          data-testid="input-device-select"
        />
        <Button variant="default" onClick={() => void store.rescan()} loading={inputs.scanning} disabled={disabled} data-testid="input-device-rescan">
          Rescan Inputs
        </Button>
      </Group>
      {inputs.hint && (
        <Text size="sm" c="dimmed" data-testid="input-device-hint">
          {inputs.hint}
        </Text>
      )}
      {inputs.notice && (
        <Alert color="yellow" title={inputs.notice.title} withCloseButton onClose={() => store.dismissNotice()} data-testid="input-device-notice">
          {inputs.notice.body}
        </Alert>
      )}
    </Stack>
  );
}
