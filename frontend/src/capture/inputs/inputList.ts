// The Input Device list: the system's inputs with their labels, "Default Input" when the system
// names none default, and which input stays chosen when the list changes.

export interface RawInput {
  readonly id: string;
  readonly label: string;
}

/** One entry of the picker; id null is the system's default input. */
export interface InputOption {
  readonly id: string | null;
  readonly label: string;
}

export const DEFAULT_INPUT_LABEL = "Default Input";
export const UNNAMED_HINT =
  "Your phone or computer doesn't name its inputs. Press Record to use the default input, then check the Input Level meter moves.";

export interface InputList {
  readonly options: readonly InputOption[];
  /** True when the system gave its inputs no names. */
  readonly unnamed: boolean;
}

function namesDefault(input: RawInput): boolean {
  return input.id === "default" || /^default\b/i.test(input.label);
}

/** The picker's entries for the system's inputs `raw`. */
export function inputList(raw: readonly RawInput[]): InputList {
  const unnamed = raw.length > 0 && raw.every((input) => input.label.trim() === "");
  const options: InputOption[] = raw.map((input, i) => ({ id: input.id, label: input.label.trim() || `Input ${i + 1}` }));
  if (!raw.some(namesDefault)) options.unshift({ id: null, label: DEFAULT_INPUT_LABEL });
  return { options, unnamed };
}

export interface Choice {
  readonly chosenId: string | null;
  /** True when the chosen input disappeared and the next one was chosen instead. */
  readonly disconnected: boolean;
}

/**
 * Keeps `chosenId` while it is in `next`; when it disappeared, chooses the entry that followed it
 * in `previous` and still exists (else the first of `next`) and says so. The default (null)
 * stays chosen always.
 */
export function keepChoice(chosenId: string | null, previous: readonly InputOption[], next: readonly InputOption[]): Choice {
  if (chosenId === null || next.some((option) => option.id === chosenId)) return { chosenId, disconnected: false };
  const at = previous.findIndex((option) => option.id === chosenId);
  const follower = previous.slice(at + 1).find((option) => next.some((n) => n.id === option.id));
  return { chosenId: (follower ?? next[0])?.id ?? null, disconnected: true };
}

/** The picker's value for `chosenId`: the default is shown as the entry named default when there is one. */
export function shownOption(chosenId: string | null, options: readonly InputOption[]): InputOption | null {
  return options.find((option) => option.id === chosenId) ?? (chosenId === null ? (options.find((o) => o.id === "default") ?? options[0] ?? null) : null);
}
