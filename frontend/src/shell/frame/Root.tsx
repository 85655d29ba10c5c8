import "@mantine/core/styles.css";
import "@mantine/notifications/styles.css";
import { MantineProvider, useComputedColorScheme, useMantineColorScheme } from "@mantine/core";
import { ModalsProvider } from "@mantine/modals";
import { Notifications } from "@mantine/notifications";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { BrowserRouter, useLocation, useNavigate } from "react-router";
import { prepareAudioOutput, unlockAudioOnFirstGesture } from "../../audio/outputContext";
import { ErrorScreen } from "../errorScreen/ErrorScreen";
import { log } from "../log";
import { KEYS } from "../prefs/keys";
import { writeKey } from "../prefs/storage";
import { appVersion } from "../platform/appInfo";
import { ShortcutsReference } from "../shortcuts/ShortcutsReference";
import { onShortcut } from "../shortcuts/handlers";
import { toggledScheme } from "../shortcuts/scheme";
import { isApplePlatform } from "../shortcuts/shortcuts";
import { useGlobalKeys } from "../shortcuts/useGlobalKeys";
import { startBackgroundJobs } from "../startup/backgroundJobs";
import { listenToShell } from "../startup/shellEvents";
import { isAutomatedRun } from "../startup/splash";
import { markSplashClosed } from "../startup/splashClosed";
import { linkRouter } from "../links";
import { startLinks } from "../platform/deepLinks";
import type { ShellState } from "../state/shellState";
import { useShellState } from "../state/useShellState";
import { mantineTheme, themeCssVariables } from "../theme/mantineTheme";
import { UpdateOfferDialog } from "../update/UpdateOfferDialog";
import { AppFrame, storeSidebar } from "./AppFrame";
import { FirstRunDialogs } from "./FirstRunDialogs";
import { Splash } from "./Splash";

const apple = isApplePlatform(navigator.platform || navigator.userAgent);

/** The global shortcuts that the frame itself answers. */
function FrameShortcuts({ state }: { state: ShellState }) {
  const navigate = useNavigate();
  const [referenceOpen, setReferenceOpen] = useState(false);
  const { setColorScheme } = useMantineColorScheme();
  const scheme = useComputedColorScheme("light");
  useGlobalKeys(apple);
  useEffect(() => {
    const offs = [
      onShortcut("openShortcuts", () => setReferenceOpen(true)),
      onShortcut("openSettings", () => navigate("/settings")),
      onShortcut("goSettings", () => navigate("/settings")),
      onShortcut("goStudio", () => navigate("/studio")),
      onShortcut("goTransfer", () => navigate("/transfer")),
      onShortcut("goLibrary", () => navigate("/library")),
      onShortcut("toggleScheme", () => setColorScheme(toggledScheme(state.theme, scheme))),
    ];
    return () => offs.forEach((off) => off());
  }, [navigate, setColorScheme, scheme, state.theme]);
  return <ShortcutsReference opened={referenceOpen} onClose={() => setReferenceOpen(false)} apple={apple} />;
}

/** Everything that starts once the splash has closed. */
function AfterSplash({ state, version, automated }: { state: ShellState; version: string; automated: boolean }) {
  const navigate = useNavigate();
  const started = useRef(false);
  const betaTester = state.flags.betaTester;
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    startBackgroundJobs(version, automated);
    const openNetwork = () => {
      if (betaTester) navigate("/network");
    };
    listenToShell(openNetwork).catch((error: unknown) => log.warn(`Couldn't listen to the shell's events: ${String(error)}`));
    startLinks()
      .then((links) => links.forEach((link) => linkRouter.receive(link) && openNetwork()))
      .catch((error: unknown) => log.warn(`Couldn't read the start-up link: ${String(error)}`));
    unlockAudioOnFirstGesture();
    prepareAudioOutput();
  }, [version, automated, navigate, betaTester]);
  return (
    <>
      <FirstRunDialogs state={state} version={version} automated={automated} />
      {!automated && <UpdateOfferDialog />}
    </>
  );
}

function GuardedFrame({ state, refresh, version, automated }: { state: ShellState; refresh: () => void; version: string; automated: boolean }) {
  const { pathname } = useLocation();
  const [splashDone, setSplashDone] = useState(automated);
  const closeSplash = useCallback(() => setSplashDone(true), []);
  useEffect(() => {
    if (splashDone) markSplashClosed();
  }, [splashDone]);
  // The frame and its first page are built behind the splash, so the page is ready when the
  // splash goes; until then the frame takes no focus, clicks or keys.
  return (
    <ErrorScreen version={version} view={pathname} resetAtRoot>
      {!splashDone && <Splash version={version} onClosed={closeSplash} />}
      <div inert={!splashDone} style={{ display: "contents" }}>
        <AppFrame
          state={state}
          version={version}
          onToggleSidebar={() => {
            storeSidebar(!state.sidebarExpanded);
            refresh();
          }}
          onToggleHelp={() => {
            writeKey(KEYS.helpSidebarOpened, String(!state.helpOpen));
            refresh();
          }}
        />
      </div>
      {splashDone && (
        <>
          <FrameShortcuts state={state} />
          <AfterSplash state={state} version={version} automated={automated} />
        </>
      )}
    </ErrorScreen>
  );
}

/** The root: theme, notifications, dialogs, routing and the guarded page frame. */
export function Root() {
  const [state, refresh] = useShellState();
  const [version, setVersion] = useState<string | null>(null);
  const automated = useMemo(() => isAutomatedRun(navigator.webdriver === true, location.search), []);
  useEffect(() => void appVersion().then(setVersion), []);
  useEffect(() => {
    document.documentElement.style.fontSize = `${state.fontScale * 100}%`;
  }, [state.fontScale]);
  const theme = useMemo(() => mantineTheme(state.theme, state.palette), [state.theme, state.palette]);
  const forced = state.theme.scheme === "auto" ? undefined : state.theme.scheme;

  return (
    <MantineProvider theme={theme} defaultColorScheme="auto" forceColorScheme={forced}>
      <style>{themeCssVariables(state.theme)}</style>
      <Notifications position="top-right" />
      <ModalsProvider>
        <BrowserRouter>
          {version !== null && <GuardedFrame state={state} refresh={refresh} version={version} automated={automated} />}
        </BrowserRouter>
      </ModalsProvider>
    </MantineProvider>
  );
}
