import { Group, Kbd, Stack, Table, Text, TextInput, Title } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "../frame/AppModal";
import { displayKeys, searchShortcuts, type ShortcutCategory } from "./shortcuts";

interface Props {
  opened: boolean;
  onClose: () => void;
  apple: boolean;
}

const CATEGORIES: ShortcutCategory[] = ["Global", "Studio", "Navigation"];

/** The searchable list of every shortcut. */
export function ShortcutsReference({ opened, onClose, apple }: Props) {
  const [query, setQuery] = useState("");
  const found = searchShortcuts(query, apple);
  return (
    <AppModal opened={opened} onClose={onClose} title="Keyboard Shortcuts" size="lg" data-testid="shortcuts-reference">
      <Stack>
        <TextInput placeholder="Search shortcuts" value={query} onChange={(e) => setQuery(e.currentTarget.value)} data-autofocus data-testid="shortcuts-search" />
        {found.length === 0 && <Text c="dimmed">No shortcuts match your search.</Text>}
        {CATEGORIES.map((category) => {
          const rows = found.filter((s) => s.category === category);
          if (rows.length === 0) return null;
          return (
            <Stack key={category} gap={4}>
              <Title order={5}>{category}</Title>
              <Table>
                <Table.Tbody>
                  {rows.map((s) => (
                    <Table.Tr key={s.action}>
                      <Table.Td>{s.description}</Table.Td>
                      <Table.Td ta="right">
                        <Group gap={4} justify="flex-end">
                          {s.keys.map((k, i) => (
                            <span key={k}>
                              {i > 0 && <Text span size="xs" c="dimmed" mx={4}>or</Text>}
                              <Kbd>{displayKeys(k, apple)}</Kbd>
                            </span>
                          ))}
                        </Group>
                      </Table.Td>
                    </Table.Tr>
                  ))}
                </Table.Tbody>
              </Table>
            </Stack>
          );
        })}
      </Stack>
    </AppModal>
  );
}
