import { Alert, Button, Center, Stack, Text, Title } from "@mantine/core";
import { BinIcon } from "./icons";
import classes from "./bin.module.css";

/** An empty bin. */
export function EmptyBin() {
  return (
    <Center mih={320} data-testid="bin-empty-state">
      <Stack align="center" gap={6} ta="center">
        <BinIcon className={classes.emptyIcon} />
        <Title order={3}>The Recycle Bin is empty.</Title>
        <Text c="dimmed">Items you delete appear here.</Text>
      </Stack>
    </Center>
  );
}

/** The bin's list could not be read this time. */
export function BinReadFailed({ onRetry }: { onRetry: () => void }) {
  return (
    <Alert variant="light" color="red" data-testid="bin-read-failed">
      <Stack gap="sm" align="flex-start">
        <Text size="sm">I couldn’t read the Recycle Bin. Nothing in it has been removed.</Text>
        <Button size="xs" variant="light" color="red" onClick={onRetry} data-testid="bin-try-again">
          Try Again
        </Button>
      </Stack>
    </Alert>
  );
}

/** The library behind the bin is not available in this run. */
export function BinOpenFailed({ error }: { error: string }) {
  return (
    <Alert variant="light" color="red" title="I Couldn’t Open the Recycle Bin" data-testid="bin-open-failed">
      Nothing in it has been removed. {error}
    </Alert>
  );
}
