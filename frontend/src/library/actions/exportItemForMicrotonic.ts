import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { exportKitForMicrotonic } from "../../studio/export/exportMicrotonic";
import { storedItem } from "./itemActions";
import { kitOfItem } from "./itemSounds";
import { runReported } from "./reporting";

/** "Export for Microtonic…" of a kit or a backup: its kit as presets named after the item. */
export async function exportItemForMicrotonic(id: string, withB: boolean): Promise<void> {
  const found = await runReported("Export for Microtonic", FRIENDLY_MESSAGES.exportMicrotonic, async () => {
    const item = await storedItem(id);
    const kit = kitOfItem(item);
    if (!kit) throw new Error(`“${item.name}” holds no kit`);
    return { name: item.name, kit };
  });
  if (found) await exportKitForMicrotonic({ kit: found.kit.kit, voiceNames: found.kit.names }, withB, found.name);
}
