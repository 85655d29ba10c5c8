import { Group, Stack, Text, Title } from "@mantine/core";
import type { ReactNode } from "react";
import classes from "./library.module.css";

interface Props {
  title: string;
  message: string;
  testId: string;
  children?: ReactNode;
}

/** What the list area says when it has no rows: an empty Library, no matches, a failed read. */
export function LibraryNotice({ title, message, testId, children }: Props) {
  return (
    <div className={classes.empty} data-testid={testId}>
      <Stack gap="xs" align="center" maw={520} mx="auto">
        <Title order={4}>{title}</Title>
        <Text c="dimmed" size="sm">{message}</Text>
        {children && <Group gap="xs" mt="sm" justify="center">{children}</Group>}
      </Stack>
    </div>
  );
}
