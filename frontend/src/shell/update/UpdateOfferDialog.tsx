import { Button, Group, Progress, Stack, Text } from "@mantine/core";
import { useEffect, useState } from "react";
import { notify } from "../actions/notify";
import { FRIENDLY_MESSAGES } from "../actions/friendlyMessages";
import { AppModal } from "../frame/AppModal";
import { log } from "../log";
import { closeOffer, onOffer } from "./updateController";
import { dismissOffer } from "./updateCheck";
import { downloadUpdate, type DownloadProgress } from "./updateDownload";
import { formatSize, type Offer } from "./updateRules";

/** The offer of a new version, with its verified download. */
export function UpdateOfferDialog() {
  const [offer, setOffer] = useState<Offer | null>(null);
  const [progress, setProgress] = useState<DownloadProgress | null>(null);
  useEffect(() => onOffer((next) => {
    setOffer(next);
    setProgress(null);
  }), []);
  if (!offer) return null;

  const later = () => {
    if (offer.severity === "recommended") dismissOffer(offer.version);
    closeOffer();
  };
  const download = async () => {
    try {
      await downloadUpdate(offer, setProgress);
      notify("Download complete and verified!", "Saved to Downloads folder", "green");
      closeOffer();
    } catch (error) {
      log.error(`[Update] download failed: ${String(error)}`);
      notify("Download failed", FRIENDLY_MESSAGES.updateDownload, "red");
      setProgress(null);
    }
  };
  const percent = progress?.total ? Math.min(100, (progress.received / progress.total) * 100) : 0;

  return (
    <AppModal opened onClose={later} title={`Voltane ${offer.version} Is Available`} data-testid="update-offer">
      <Stack>
        {offer.message && <Text>{offer.message}</Text>}
        {progress ? (
          <Stack gap={4}>
            <Text size="sm">Downloading... {Math.round(percent)}%</Text>
            <Progress value={percent} />
            <Text size="xs" c="dimmed">
              {formatSize(progress.received)}
              {progress.total ? ` of ${formatSize(progress.total)}` : ""}
            </Text>
          </Stack>
        ) : (
          <Group justify="flex-end">
            <Button variant="default" onClick={later}>Later</Button>
            <Button onClick={() => void download()} data-testid="update-download">Download</Button>
          </Group>
        )}
      </Stack>
    </AppModal>
  );
}
