import { Stack, Tabs, Text } from "@mantine/core";
import { useEffect, useState } from "react";
import { log } from "../shell/log";
import { whenSplashClosed } from "../shell/startup/splashClosed";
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

/**
 * Marks the moment the Studio can be used, and logs once per run how long after the splash's end
 * that was: 0 when the editor was ready behind the splash. The editor's own moment and the
 * session's read follow, on the same clock (negative: before the splash ended), so a slow start
 * shows whether it waited for the session or for drawing.
 */
function markInteractive(): void {
  performance.mark("studio-interactive");
  const shownAt = performance.now();
  if (startupReported) return;
  startupReported = true;
  void whenSplashClosed().then((closedAt) => {
    const restored = performance.getEntriesByName("studio-session-restored")[0];
    const read = restored ? `, its session read at ${Math.round(restored.startTime - closedAt)} ms` : "";
    const after = Math.max(0, Math.round(shownAt - closedAt));
    log.info(`Studio interactive ${after} ms after the splash${read}, its editor shown at ${Math.round(shownAt - closedAt)} ms`);
  });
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
