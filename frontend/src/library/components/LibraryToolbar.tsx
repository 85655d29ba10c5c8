import { CloseButton, Group, MultiSelect, Paper, SegmentedControl, Select, Stack, Switch, TextInput } from "@mantine/core";
import { TYPE_FILTERS, type ListFilters, type TypeFilter } from "../page/filters";
import { SORTS, sortOf, type SortChoice } from "../page/sorting";

interface Props {
  filters: ListFilters;
  onFilters: (change: Partial<ListFilters>) => void;
  sort: SortChoice;
  onSort: (choice: SortChoice) => void;
  tags: readonly string[];
}

/** Search, the type, tag and favourite filters, and the order of the list. */
export function LibraryToolbar({ filters, onFilters, sort, onSort, tags }: Props) {
  return (
    <Paper withBorder p="sm" radius="md">
      <Stack gap="sm">
        <Group gap="sm" wrap="nowrap" align="flex-end">
          <TextInput
            style={{ flex: 1 }}
            placeholder="Search by name or tag"
            aria-label="Search by name or tag"
            leftSection={<span aria-hidden>⌕</span>}
            value={filters.search}
            onChange={(event) => onFilters({ search: event.currentTarget.value })}
            rightSection={filters.search ? <CloseButton size="sm" aria-label="Clear the search" onClick={() => onFilters({ search: "" })} /> : null}
            data-testid="library-search"
          />
          <Select
            w={170}
            aria-label="Order"
            data={SORTS.map((s) => ({ value: s.id, label: s.label }))}
            value={sortOf(sort).id}
            onChange={(id) => {
              const chosen = SORTS.find((s) => s.id === id);
              if (chosen) onSort(chosen.choice);
            }}
            allowDeselect={false}
            comboboxProps={{ withinPortal: true }}
            data-testid="library-sort"
          />
        </Group>
        <Group gap="sm" justify="space-between">
          <SegmentedControl
            size="sm"
            value={filters.type}
            onChange={(value) => onFilters({ type: value as TypeFilter })}
            data={TYPE_FILTERS.map((t) => ({ value: t.value, label: t.label }))}
            aria-label="Type"
            data-testid="library-filter-type"
          />
          <Group gap="md">
            <MultiSelect
              w={240}
              aria-label="Tags"
              placeholder={filters.tags.length === 0 ? "Any tag" : undefined}
              data={[...tags]}
              value={[...filters.tags]}
              onChange={(chosen) => onFilters({ tags: chosen })}
              searchable
              clearable
              nothingFoundMessage="No tag like that"
              comboboxProps={{ withinPortal: true }}
              data-testid="library-tag-filter"
            />
            <Switch
              label="Favourites Only"
              checked={filters.favouritesOnly}
              onChange={(event) => onFilters({ favouritesOnly: event.currentTarget.checked })}
              data-testid="library-favourites-only"
            />
          </Group>
        </Group>
      </Stack>
    </Paper>
  );
}
