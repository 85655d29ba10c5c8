import { Paper, SimpleGrid, Tabs, Title } from "@mantine/core";
import { useMediaQuery } from "@mantine/hooks";
import { useState } from "react";
import { PARAM_GROUPS, type ParamGroup } from "../../model/params";
import type { Params } from "../../model/types";
import { GroupParams } from "./GroupParams";

/** Wide enough to show the four groups side by side in two columns instead of tabs. */
const WIDE = "(min-width: 75em)";

/** The parameter groups in the editor's order: all at once on a wide window, as tabs otherwise. */
export function ParamGroups({ end }: { end: Params }) {
  const wide = useMediaQuery(WIDE);
  const [tab, setTab] = useState<ParamGroup>("Oscillator");
  if (wide) {
    return (
      <SimpleGrid cols={2} spacing="sm" data-testid="param-groups">
        {PARAM_GROUPS.map(({ group }) => (
          <Paper key={group} withBorder radius="md" p="sm" component="section" aria-label={group}>
            <Title order={4} size="h5" mb="xs">{group}</Title>
            <GroupParams group={group} end={end} />
          </Paper>
        ))}
      </SimpleGrid>
    );
  }
  return (
    <Tabs value={tab} onChange={(next) => next && setTab(next as ParamGroup)} variant="pills" activateTabWithKeyboard loop data-testid="param-groups">
      <Tabs.List grow mb="sm">
        {PARAM_GROUPS.map(({ group, tab: name }) => (
          <Tabs.Tab key={group} value={group} aria-label={group} data-testid={`param-tab-${name.toLowerCase()}`}>{name}</Tabs.Tab>
        ))}
      </Tabs.List>
      {PARAM_GROUPS.map(({ group }) => (
        <Tabs.Panel key={group} value={group}>
          <GroupParams group={group} end={end} />
        </Tabs.Panel>
      ))}
    </Tabs>
  );
}
