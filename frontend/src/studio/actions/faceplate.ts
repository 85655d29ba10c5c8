import { defineAction } from "./action";
import { chainReplace } from "./chain";

// Operations that only the faceplate performs.

/** The chain tapped in on the pads with pattern held, in the order tapped. */
export const chainFromPads = defineAction<readonly number[]>({
  name: "chainFromPads",
  label: "Chain patterns",
  undoable: true,
  perform: (state, patterns) => {
    const result = chainReplace.perform(state, patterns);
    return result.state === state ? result : { ...result, status: `Chain set: patterns ${patterns.join(", ")}.` };
  },
});
