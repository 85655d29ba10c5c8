import { Button } from "@mantine/core";
import { useState } from "react";
import { microtonicKitName } from "../../library/items";
import { useStudioApp } from "../useStudio";
import { ExportMicrotonicDialog } from "./ExportMicrotonicDialog";
import { exportForMicrotonic } from "./exportMicrotonic";

/** The header's "Export for Microtonic…", exporting the Studio's kit. */
export function ExportMicrotonicButton() {
  const { store } = useStudioApp();
  const [opened, setOpened] = useState(false);
  return (
    <>
      <Button variant="default" onClick={() => setOpened(true)} data-testid="export-microtonic">Export for Microtonic…</Button>
      {opened && (
        <ExportMicrotonicDialog opened onClose={() => setOpened(false)} kitName={microtonicKitName(new Date())} onExport={(withB) => void exportForMicrotonic(store.getState().doc, withB)} />
      )}
    </>
  );
}
