import { ActionIcon, AppShell, Group, NavLink, ScrollArea, SegmentedControl, Stack, Text, Title, Tooltip } from "@mantine/core";
import { useMediaQuery } from "@mantine/hooks";
import { lazy, Suspense, useEffect, type ReactNode } from "react";
import { Link, Navigate, Route, Routes, useLocation, useNavigate } from "react-router";
import StudioPage from "../../studio/StudioPage";
import TransferPage from "../../transfer/TransferPage";
import LibraryPage from "../../library/LibraryPage";
import NetworkPage from "../../network/NetworkPage";
import { DEVICE_NAMES, deviceAfterVisit, START_PAGES, type PageDevice } from "../devices";
import { ErrorScreen } from "../errorScreen/ErrorScreen";
import { log } from "../log";
import { navigationLogLine, PAGES, resolveRoute, visiblePages } from "../pages";
import { KEYS } from "../prefs/keys";
import { writeKey } from "../prefs/storage";
import SettingsPage from "../settings/page/SettingsPage";
import { setActiveDevice } from "../state/deviceActions";
import type { ShellState } from "../state/shellState";
import { HelpPanel } from "./HelpPanel";

// The PO-33 pages and the Recycle Bin are loaded on first use.
const BackupsPage = lazy(() => import("../../po33/BackupsPage"));
const SamplesPage = lazy(() => import("../../po33/SamplesPage"));
const RecycleBinPage = lazy(() => import("../../library/RecycleBinPage"));

const WIDE_SCREEN = "(min-width: 1180px)";

interface Props {
  state: ShellState;
  version: string;
  onToggleSidebar: () => void;
  onToggleHelp: () => void;
}

function pageElement(path: string, state: ShellState, version: string): ReactNode {
  switch (path) {
    case "/studio": return <StudioPage />;
    case "/transfer": return <TransferPage />;
    case "/library": return <LibraryPage />;
    case "/po33": return <BackupsPage />;
    case "/po33-samples": return <SamplesPage />;
    case "/network": return <NetworkPage />;
    case "/settings": return <SettingsPage state={state} version={version} />;
    case "/recycle-bin": return <RecycleBinPage />;
    default: return null;
  }
}

/** Shows the page for the current path, or redirects as the page table says. */
function RoutedPage({ state, version }: { state: ShellState; version: string }) {
  const { pathname } = useLocation();
  const decision = resolveRoute(pathname, state.flags, state.devices.active);
  if (decision.kind === "redirect") return <Navigate to={decision.to} replace />;
  return (
    <ErrorScreen version={version} view={pathname}>
      <Suspense fallback={<Text c="dimmed" p="lg">Loading…</Text>}>{pageElement(decision.page.path, state, version)}</Suspense>
    </ErrorScreen>
  );
}

function DeviceSwitcher({ state }: { state: ShellState }) {
  const navigate = useNavigate();
  if (state.devices.navigable.length < 2) return null;
  return (
    <SegmentedControl
      size="xs"
      value={state.devices.active}
      data={state.devices.navigable.map((id) => ({ value: id, label: DEVICE_NAMES[id] }))}
      onChange={(id) => {
        setActiveDevice(id as PageDevice);
        navigate(START_PAGES[id as PageDevice]);
      }}
      data-testid="device-switcher"
    />
  );
}

export function AppFrame({ state, version, onToggleSidebar, onToggleHelp }: Props) {
  const { pathname } = useLocation();
  const wide = useMediaQuery(WIDE_SCREEN, true);
  const expanded = !wide || state.sidebarExpanded;

  useEffect(() => {
    log.info(navigationLogLine(pathname));
    const next = deviceAfterVisit(pathname, state.devices);
    if (next) setActiveDevice(next);
    // The device state is read fresh on every change of path only.
  }, [pathname]);

  const pages = visiblePages(state.flags);
  const navItem = (path: string) => {
    const page = PAGES.find((p) => p.path === path)!;
    const active = pathname === path;
    const item = (
      <NavLink
        key={path}
        component={Link}
        to={path}
        active={active}
        label={expanded ? page.name : page.shortLabel}
        data-testid={`nav-${path.slice(1)}`}
      />
    );
    return expanded ? item : <Tooltip key={path} label={page.name} position="right">{item}</Tooltip>;
  };
  const groups = ["PO-32", "PO-33", "Community", "App"] as const;

  return (
    <AppShell
      header={{ height: 52 }}
      navbar={{ width: expanded ? 220 : 96, breakpoint: 0 }}
      aside={{ width: 300, breakpoint: 0, collapsed: { desktop: !state.helpOpen, mobile: !state.helpOpen } }}
      padding="md"
    >
      <AppShell.Header px="md">
        <Group h="100%" justify="space-between">
          <Group gap="sm">
            {wide && (
              <ActionIcon variant="subtle" onClick={onToggleSidebar} aria-label="Toggle navigation" data-testid="sidebar-toggle">☰</ActionIcon>
            )}
            <Title order={4} style={{ letterSpacing: "0.06em" }}>VOLTANE</Title>
          </Group>
          <DeviceSwitcher state={state} />
          <ActionIcon variant={state.helpOpen ? "filled" : "subtle"} onClick={onToggleHelp} aria-label="Help" data-testid="help-toggle">?</ActionIcon>
        </Group>
      </AppShell.Header>
      <AppShell.Navbar p="xs" data-testid="navigation">
        <AppShell.Section grow component={ScrollArea}>
          <Stack gap={2}>
            {groups.map((group) => {
              const inGroup = pages.filter((p) => p.group === group && !p.foot);
              if (inGroup.length === 0) return null;
              return (
                <Stack key={group} gap={0} mb="xs">
                  <Text size="xs" c="dimmed" fw={700} px="sm" tt="uppercase">{group}</Text>
                  {inGroup.map((p) => navItem(p.path))}
                </Stack>
              );
            })}
          </Stack>
        </AppShell.Section>
        <AppShell.Section>{pages.filter((p) => p.foot).map((p) => navItem(p.path))}</AppShell.Section>
      </AppShell.Navbar>
      <AppShell.Main>
        <Routes>
          <Route path="*" element={<RoutedPage state={state} version={version} />} />
        </Routes>
      </AppShell.Main>
      <AppShell.Aside p="md">
        <HelpPanel path={pathname} />
      </AppShell.Aside>
    </AppShell>
  );
}

/** Remembers the wide-screen navigation state. */
export function storeSidebar(expanded: boolean): void {
  writeKey(KEYS.sidebar, expanded ? "expanded" : "collapsed");
}
