import { Center, Stack, Text, Title } from "@mantine/core";

interface Props {
  title: string;
  message: string;
  testId: string;
}

/** The page frame of a page whose tools are still being built. */
export function EmptyPage({ title, message, testId }: Props) {
  return (
    <Center h="100%" mih={360} data-testid={testId}>
      <Stack align="center" gap="xs" maw={460} ta="center">
        <Title order={2}>{title}</Title>
        <Text c="dimmed">{message}</Text>
      </Stack>
    </Center>
  );
}
