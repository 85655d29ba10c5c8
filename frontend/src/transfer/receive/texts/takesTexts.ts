import type { MissingSpan, PartKey } from "../../decode";
import type { TakeRow, TakesCard } from "../takes/receiveState";
import { TAKE_LIMIT } from "../takes/receiveState";
import { mmss as clockTime } from "../../../shell/format/clock";
import { DEVICE } from "./receiveTexts";

// The takes card in words.

export { clockTime };

/** "sound 3 B", "pattern 4", "the tempo and swing". Patterns are counted from 1 as the device shows them. */
export function partName(key: PartKey): string {
  switch (key.kind) {
    case "patch":
      return `sound ${key.instrument} ${key.side === 1 ? "B" : "A"}`;
    case "pattern":
      return `pattern ${key.number + 1}`;
    case "state":
      return "the tempo and swing";
  }
}

/** A stretch no take received, named by the parts on either side of it. */
export function spanName({ after, before }: MissingSpan): string {
  if (after === null && before === null) return "the whole backup";
  if (after === null) return `the start, before ${partName(before!)}`;
  if (before === null) return `the end, after ${partName(after)}`;
  if (after.kind === "pattern" && before.kind === "pattern") return `the part between patterns ${after.number + 1} and ${before.number + 1}`;
  return `the part between ${partName(after)} and ${partName(before)}`;
}

function everyTakeLost(missing: readonly MissingSpan[]): string {
  const first = missing[0] ? spanName(missing[0]) : "a part";
  return missing.length > 1 ? `Every take lost ${missing.length} parts, starting with ${first}` : `Every take lost ${first}`;
}

export function takeRowText(row: TakeRow): string {
  switch (row.kind) {
    case "full":
      return "Came through in full";
    case "goodUpTo":
      return `Good up to ${clockTime(row.seconds)}`;
    case "gapAt":
      return `Gap at ${clockTime(row.seconds)}`;
    case "noSound":
      return "No backup sound";
  }
}

/** "PO-32 Backup · Take 2 of 3" */
export function takesHeading(take: number): string {
  return `PO-32 Backup · Take ${take} of ${TAKE_LIMIT}`;
}

export interface CardTexts {
  readonly title: string;
  readonly body: string;
  readonly advice?: string;
}

const NOTHING_KEPT = "Nothing has been loaded or saved.";

export function takesCardTexts(card: TakesCard): CardTexts {
  switch (card.kind) {
    case "onePlayNeeded":
      return {
        title: "One More Play Needed",
        body: `Take 1 is kept, but the backup didn't come through in full: it breaks off at ${clockTime(card.breaksAt)}. Play the same backup once more and I'll try to fill the gap from the new take.`,
        advice: `Don't change any sounds or patterns on the ${DEVICE} first. When the lead-in ends, press write + sound.`,
      };
    case "partMissing":
      return {
        title: "One Part Still Missing",
        body: `${everyTakeLost(card.missing)}. Play it ${card.nextTake === 3 ? "a third time" : "once more"} and I'll try to combine the takes.`,
        advice: "Check the level first: the meter should move well without reaching the end. Keep the room quiet while it sends.",
      };
    case "stillMissing":
      return {
        title: "Still Missing After 3 Takes",
        body: `${everyTakeLost(card.missing)}, so another play won't fix it. Try another cable or input, or bring the ${DEVICE} closer to the microphone, then start over.`,
      };
    case "noBackupInTake":
      return {
        title: `Take ${card.take} Didn't Pick Up the Backup`,
        body: `There's no backup sound in take ${card.take}. The earlier takes are kept. Check the ${DEVICE} is close to the microphone, or its output runs to the input you chose, and record it again.`,
      };
    case "disagree":
      return {
        title: "The Takes Don't Agree",
        body: `The takes don't agree on ${card.key ? partName(card.key) : "one part"}, so I can't tell which is right.`,
        advice: card.canRecordMore
          ? "Play it once more and I'll go with the take that reads it cleanly, or start over."
          : "Start over and play the backup once more, with the level well up and the room quiet.",
      };
    case "differentBackup":
      return {
        title: `Take ${card.take} Is a Different Backup`,
        body: card.wholeOnItsOwn
          ? `${NOTHING_KEPT} Take ${card.take} came through in full on its own, so you can use it as the backup the ${DEVICE} holds now.`
          : `${NOTHING_KEPT} Start over and play the backup once, as it is now.`,
      };
    case "recovered": {
      const earlier = card.takes - 1;
      const body = card.lastAlone
        ? `Take ${card.takes} came through complete, so the earlier ${earlier === 1 ? "take isn't" : "takes aren't"} needed.`
        : `${card.takes === 2 ? "Take 2 filled the gap in take 1" : "The takes filled each other's gaps"}. They match wherever they overlap. Load it in the Studio, or name it and save it.`;
      return { title: `Backup Recovered From ${card.takes} Takes`, body };
    }
  }
}
