import { Stack, Tabs, Text } from "@mantine/core";
import { useEffect, useState } from "react";
import { log } from "../shell/log";
import { onShortcut } from "../shell/shortcuts/handlers";
import { AutosaveNotice } from "./components/AutosaveNotice";
import { ChainView } from "./components/ChainView";
import { FidelityNote } from "./components/FidelityNote";
import { GridView } from "./components/GridView";
import { PadsView } from "./components/PadsView";
import { PatternPicker } from "./components/PatternPicker";
import { StudioHeader } from "./components/StudioHeader";
import { SynthView } from "./components/SynthView";
import { studioLoopPreview } from "./playback/studioLoopPreview";
import { studioPlayer } from "./playback/studioPlayer";
import { studioEvents, previewSelected, saveToLibrary } from "./studioActions";
import { studioReady, type StudioApp } from "./studioApp";
import { StudioContext } from "./useStudio";
import { StatusLine } from "../shell/status";

const VIEWS = ["Pads", "Grid", "Synth", "Chain"] as const;

/** Waits for the Studio's session, then shows the editor. */
export default function StudioPage() {
  const [app, setApp] = useState<StudioApp | null>(null);
  useEffect(() => {
    let live = true;
    void studioReady(studioEvents).then((ready) => live && setApp(ready));
    return () => {
      live = false;
    };
  }, []);
  if (!app) return <Text c="dimmed" p="lg" data-testid="studio-loading">Opening your Studio…</Text>;
  return (
    <StudioContext.Provider value={app}>
      <StudioEditor app={app} />
    </StudioContext.Provider>
  );
}

/** Whether this run has said how soon the Studio was ready (only its first showing counts). */
let startupReported = false;

/** Marks the moment the Studio can be used, and logs it once per run, counted from the splash's end. */
function markInteractive(): void {
  performance.mark("studio-interactive");
  const splashClosed = performance.getEntriesByName("splash-closed")[0];
  if (startupReported || !splashClosed) return;
  startupReported = true;
  // When the session was read, against the same moment: a start that is slow for want of the
  // session shows a late read, one slow for other reasons an early one (a negative number).
  const restored = performance.getEntriesByName("studio-session-restored")[0];
  const read = restored ? `, its session read at ${Math.round(restored.startTime - splashClosed.startTime)} ms` : "";
  log.info(`Studio interactive ${Math.round(performance.now() - splashClosed.startTime)} ms after the splash${read}`);
}

function StudioEditor({ app }: { app: StudioApp }) {
  const [view, setView] = useState<string>("Grid");
  useEffect(markInteractive, []);
  useEffect(() => {
    const offs = [
      onShortcut("undo", () => app.store.undo()),
      onShortcut("redo", () => app.store.redo()),
      onShortcut("preview", () => previewSelected(app)),
      onShortcut("playStop", () => studioPlayer(app).toggle()),
    ];
    return () => {
      offs.forEach((off) => off());
      studioPlayer(app).stop();
      studioLoopPreview(app).stop();
    };
  }, [app]);

  return (
    <Stack gap="sm" p="md" data-testid="page-studio">
      <StudioHeader onSave={(kind) => void saveToLibrary(app, kind)} />
      <FidelityNote />
      <AutosaveNotice />
      <PatternPicker />
      <Tabs value={view} onChange={(next) => next && setView(next)} keepMounted={false} activateTabWithKeyboard loop>
        <Tabs.List>
          {VIEWS.map((name) => (
            <Tabs.Tab key={name} value={name} data-testid={`studio-tab-${name.toLowerCase()}`}>{name}</Tabs.Tab>
          ))}
        </Tabs.List>
        <Tabs.Panel value="Pads" pt="sm"><PadsView /></Tabs.Panel>
        <Tabs.Panel value="Grid" pt="sm"><GridView /></Tabs.Panel>
        <Tabs.Panel value="Synth" pt="sm"><SynthView /></Tabs.Panel>
        <Tabs.Panel value="Chain" pt="sm"><ChainView /></Tabs.Panel>
      </Tabs>
      <StatusLine />
    </Stack>
  );
}
