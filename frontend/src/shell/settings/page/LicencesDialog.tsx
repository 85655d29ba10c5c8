import { Accordion, Anchor, Badge, Code, Group, Loader, SegmentedControl, Stack, Text, TextInput } from "@mantine/core";
import { useEffect, useState } from "react";
import { AppModal } from "../../frame/AppModal";
import { openLink } from "../../frame/openLink";
import { countFor, filterLicences, KIND_BADGES, loadLicences, type KindFilter, type LicenceList } from "../licences";

interface Props {
  opened: boolean;
  onClose: () => void;
}

export function LicencesDialog({ opened, onClose }: Props) {
  const [list, setList] = useState<LicenceList | null>(null);
  const [failed, setFailed] = useState(false);
  const [filter, setFilter] = useState<KindFilter>("all");
  const [query, setQuery] = useState("");

  useEffect(() => {
    if (!opened || list) return;
    setFailed(false);
    loadLicences().then(setList, () => setFailed(true));
  }, [opened, list]);

  const shown = list ? filterLicences(list.packages, filter, query) : [];
  return (
    <AppModal opened={opened} onClose={onClose} title="Open Source Licences" size="xl" data-testid="licences-dialog">
      {failed && <Text c="red">Could not load the licence list. Please try again.</Text>}
      {!list && !failed && <Loader size="sm" />}
      {list && (
        <Stack>
          <SegmentedControl
            value={filter}
            onChange={(v) => setFilter(v as KindFilter)}
            data={[
              { value: "all", label: `All (${countFor(list, "all")})` },
              { value: "interface", label: `Interface (${countFor(list, "interface")})` },
              { value: "engine", label: `Engine (${countFor(list, "engine")})` },
            ]}
            data-testid="licences-filter"
          />
          <TextInput placeholder="Search packages or licence" value={query} onChange={(e) => setQuery(e.currentTarget.value)} data-testid="licences-search" />
          {shown.length === 0 && <Text c="dimmed">No packages match your search.</Text>}
          <Accordion variant="separated" chevronPosition="left">
            {shown.map((entry) => (
              <Accordion.Item key={`${entry.kind}:${entry.name}`} value={`${entry.kind}:${entry.name}`} data-testid="licence-entry">
                <Accordion.Control>
                  <Group justify="space-between" wrap="nowrap">
                    <Group gap="xs">
                      <Badge size="xs" variant="light">{KIND_BADGES[entry.kind]}</Badge>
                      <Text fw={600} size="sm">{entry.name}</Text>
                      <Text size="xs" c="dimmed">{entry.version}</Text>
                    </Group>
                    <Text size="xs" c="dimmed">{entry.license}</Text>
                  </Group>
                </Accordion.Control>
                <Accordion.Panel>
                  {entry.repository && (
                    <Anchor size="sm" onClick={() => openLink(entry.repository)}>{entry.repository}</Anchor>
                  )}
                  {entry.textRef >= 0 ? (
                    <Code block mt="xs" mah={280} style={{ overflow: "auto", whiteSpace: "pre-wrap" }}>{list.texts[entry.textRef]}</Code>
                  ) : (
                    <Text size="sm" c="dimmed" mt="xs">No licence text is bundled for this entry.</Text>
                  )}
                </Accordion.Panel>
              </Accordion.Item>
            ))}
          </Accordion>
        </Stack>
      )}
    </AppModal>
  );
}
