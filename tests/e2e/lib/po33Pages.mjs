// The PO-33 pages are hidden until they are switched on: this switches them on with the PO-33 as
// the active device, as Settings would, and reloads the window so that its navigation shows them.
import { setTimeout as sleep } from "node:timers/promises";

export async function showPo33Pages(app, ui) {
  await app.session.execute(
    `localStorage.setItem("po_po33_support", "true");
     localStorage.setItem("po_my_devices", JSON.stringify(["po32", "po33"]));
     localStorage.setItem("po_active_device", "po33");
     location.reload();`,
  );
  await sleep(500);
  await ui.waitFor("nav-po33", 30000);
}
