import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { notify } from "../actions/notify";
import { log } from "../log";
import { KEYS, WINDOW_EVENTS } from "../prefs/keys";
import { writeKey } from "../prefs/storage";
import { activateBetaMode, declineBetaReask, readBetaConsent } from "../settings/betaMode";
import { analyticsChoiceAtLaunch, saveAnalyticsChoice } from "../settings/analyticsChoice";
import { loadFirstRunAck, saveFirstRunAck } from "../settings/firstRunAck";
import { nextFirstRunDialog } from "../startup/firstRun";
import type { ShellState } from "../state/shellState";
import { markDevicePickerDone, setOwnedDevices } from "../state/deviceActions";
import { AnalyticsDialog } from "./AnalyticsDialog";
import { BetaConsentDialog } from "./BetaConsentDialog";
import { DevicePickerDialog } from "./DevicePickerDialog";
import { FirstRunAckDialog } from "./FirstRunAckDialog";
import { TourDialog } from "./TourDialog";

interface Props {
  state: ShellState;
  version: string;
  automated: boolean;
}

const SAVE_FAILED = ["Couldn't save this setting", "Your choice applies until you close the app. You can set it again in Settings."] as const;

/** The first-run dialogs, one at a time, after the splash. */
export function FirstRunDialogs({ state, version, automated }: Props) {
  const navigate = useNavigate();
  const [ack, setAck] = useState<boolean | null>(null);
  const [analyticsDecided, setAnalyticsDecided] = useState<boolean | null>(null);
  const [betaConsentStored, setBetaConsentStored] = useState(() => readBetaConsent() !== null);
  const [tourDone, setTourDone] = useState(state.tourDone);

  useEffect(() => {
    void loadFirstRunAck().then(setAck);
    void analyticsChoiceAtLaunch().then((choice) => {
      if (choice.status === "unreadable") log.warn(`analytics choice unreadable: ${choice.error}`);
      setAnalyticsDecided(choice.status === "decided");
    });
    const replay = () => setTourDone(false);
    window.addEventListener(WINDOW_EVENTS.showTour, replay);
    return () => window.removeEventListener(WINDOW_EVENTS.showTour, replay);
  }, []);

  const dialog = nextFirstRunDialog({
    devicePickerDone: state.devicePickerDone,
    ownedWasWritten: state.devices.ownedWasWritten,
    ackAccepted: ack,
    analyticsDecided,
    betaTester: state.flags.betaTester,
    betaConsentStored,
    tourDone,
    automated,
  });

  switch (dialog) {
    case "devicePicker":
      return (
        <DevicePickerDialog
          po33PagesOn={state.po33PagesOn}
          onSkip={markDevicePickerDone}
          onContinue={(owned) => {
            const start = setOwnedDevices(owned, null, state.po33PagesOn);
            markDevicePickerDone();
            if (start) navigate(start);
          }}
        />
      );
    case "firstRunAck":
      return (
        <FirstRunAckDialog
          onAccept={() => {
            setAck(true);
            saveFirstRunAck().catch((error: unknown) => {
              log.warn(`first-run acknowledgement not saved: ${String(error)}`);
              notify(...SAVE_FAILED, "yellow");
            });
          }}
        />
      );
    case "analytics":
      return (
        <AnalyticsDialog
          onChoose={(enabled) => {
            setAnalyticsDecided(true);
            saveAnalyticsChoice(enabled).catch(() => notify(...SAVE_FAILED, "yellow"));
          }}
        />
      );
    case "betaReask":
      return (
        <BetaConsentDialog
          title="Keep Beta Tester Mode On?"
          onDecline={() => {
            declineBetaReask();
            setBetaConsentStored(false);
          }}
          onAccept={() => {
            activateBetaMode(version)
              .then(() => setBetaConsentStored(true))
              .catch(() => {
                declineBetaReask();
                notify("Beta Tester Mode", "I couldn't save your answer on this device, so Beta Tester Mode is still off.", "yellow");
              });
          }}
        />
      );
    case "tour":
      return (
        <TourDialog
          onDone={() => {
            writeKey(KEYS.tourDone, "true");
            setTourDone(true);
          }}
        />
      );
    default:
      return null;
  }
}
