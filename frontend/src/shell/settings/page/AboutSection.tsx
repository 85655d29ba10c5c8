import { Button, Stack, Text, Title, UnstyledButton } from "@mantine/core";
import { useRef, useState } from "react";
import { notify } from "../../actions/notify";
import { BetaConsentDialog } from "../../frame/BetaConsentDialog";
import type { ShellState } from "../../state/shellState";
import { activateBetaMode, deactivateBetaMode, TapCounter } from "../betaMode";
import { LicencesDialog } from "./LicencesDialog";

interface Props {
  state: ShellState;
  version: string;
}

export function AboutSection({ state, version }: Props) {
  const taps = useRef(new TapCounter());
  const [askConsent, setAskConsent] = useState(false);
  const [licencesOpen, setLicencesOpen] = useState(false);

  const tapVersion = () => {
    if (!taps.current.tap(Date.now())) return;
    if (state.flags.betaTester) {
      deactivateBetaMode();
      notify("Beta Tester Mode Deactivated", "Experimental features have been hidden.", "blue");
    } else setAskConsent(true);
  };
  const accept = () => {
    setAskConsent(false);
    activateBetaMode(version)
      .then(() => notify("Beta Tester Mode Activated", "Welcome to the beta programme! Additional features are now visible.", "green"))
      .catch(() => notify("Beta Tester Mode", "I couldn't save your answer on this device, so Beta Tester Mode is still off.", "yellow"));
  };

  return (
    <Stack gap="md">
      <Title order={3}>Voltane</Title>
      <UnstyledButton onClick={tapVersion} data-testid="about-version" w="fit-content">
        <Text>Version {version} · {state.flags.betaTester ? "Beta Tester Mode" : "Stable"} channel</Text>
      </UnstyledButton>
      <Title order={4}>How Playback Sounds</Title>
      <Text size="sm">
        The previews you hear in the Studio come from my model of the PO-32's drum engine, so they are an approximation. What you transfer
        plays through the PO-32's own engine and may sound a little different.
      </Text>
      <Title order={4}>Acknowledgements</Title>
      <Text size="sm">Thanks to every Pocket Operator owner who tested early versions and sent recordings of their devices.</Text>
      <Title order={4}>Trademarks and Legal</Title>
      <Text size="sm">
        Pocket Operator, PO-32 tonic, PO-33 K.O! and PO-35 speak are trademarks of Teenage Engineering AB. Microtonic is a trademark of Sonic
        Charge. Voltane is unofficial software and isn't affiliated with or endorsed by either company.
      </Text>
      <Button variant="default" w="fit-content" onClick={() => setLicencesOpen(true)} data-testid="open-licences">View Open Source Licences</Button>
      <LicencesDialog opened={licencesOpen} onClose={() => setLicencesOpen(false)} />
      {askConsent && <BetaConsentDialog title="Turn On Beta Tester Mode?" onAccept={accept} onDecline={() => setAskConsent(false)} />}
    </Stack>
  );
}
