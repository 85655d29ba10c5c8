import { Button, Code, Collapse, Group, Paper, Stack, Text, Title } from "@mantine/core";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { SUPPORT_EMAIL } from "../config";
import { log } from "../log";
import { openLink } from "../frame/openLink";
import { caughtLine, errorDetails, reloadMode, reportMailUrl } from "./errorDetails";
import { waitForPendingWrites } from "./pendingWrites";

interface Props {
  children: ReactNode;
  version: string;
  /** The current path. */
  view: string;
  /** The outermost guard clears a shown error when the user goes back to "/". */
  resetAtRoot?: boolean;
}

interface State {
  error: unknown;
  hasError: boolean;
  showDetails: boolean;
  copied: boolean;
  copyFailed: boolean;
}

let lastInPlaceRetry: number | null = null;

/** Contains a page that failed to render and offers to reload it, copy the details or report it. */
export class ErrorScreen extends Component<Props, State> {
  override state: State = { error: null, hasError: false, showDetails: false, copied: false, copyFailed: false };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error, hasError: true, showDetails: false, copied: false, copyFailed: false };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    log.error(caughtLine(error, this.props.view));
  }

  override componentDidUpdate(previous: Props): void {
    if (this.state.hasError && this.props.resetAtRoot && previous.view !== this.props.view && this.props.view === "/") {
      this.setState({ error: null, hasError: false });
    }
  }

  private details(): string {
    return errorDetails({ version: this.props.version, path: this.props.view, userAgent: navigator.userAgent, error: this.state.error });
  }

  private reload = async () => {
    const now = Date.now();
    if (reloadMode(this.state.error, lastInPlaceRetry, now) === "full") {
      await waitForPendingWrites(1000);
      window.location.reload();
      return;
    }
    lastInPlaceRetry = now;
    this.setState({ error: null, hasError: false });
  };

  private copy = async () => {
    try {
      await navigator.clipboard.writeText(this.details());
      this.setState({ copied: true, copyFailed: false });
    } catch {
      this.setState({ copyFailed: true });
    }
  };

  override render() {
    if (!this.state.hasError) return this.props.children;
    const { showDetails, copied, copyFailed } = this.state;
    return (
      <Paper withBorder p="xl" m="xl" maw={720} data-testid="error-screen">
        <Stack>
          <Title order={2}>Something Went Wrong</Title>
          <Text>
            This screen stopped working. Your kits, patterns and Library save as you work, so reloading keeps them. A recording you hadn't saved
            yet may be lost.
          </Text>
          <Group>
            <Button onClick={() => void this.reload()} data-testid="error-reload">Reload</Button>
          </Group>
          <Text fw={600} size="sm">Report the problem</Text>
          <Group>
            <Button variant="default" onClick={() => void this.copy()} data-testid="error-copy">{copied ? "Copied" : "Copy Details"}</Button>
            <Button variant="default" onClick={() => openLink(reportMailUrl(SUPPORT_EMAIL, this.props.version, this.details()))} data-testid="error-report">
              Report Problem
            </Button>
          </Group>
          {copyFailed && <Text c="red" size="sm">Couldn't copy. Open Error Details and select the text instead.</Text>}
          <Button variant="subtle" onClick={() => this.setState({ showDetails: !showDetails })} w="fit-content" data-testid="error-details-toggle">
            Error Details
          </Button>
          <Collapse expanded={showDetails}>
            <Code block style={{ whiteSpace: "pre-wrap", userSelect: "text" }} data-testid="error-details">{this.details()}</Code>
          </Collapse>
        </Stack>
      </Paper>
    );
  }
}
