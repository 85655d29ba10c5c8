import { CloseButton, Group, MultiSelect, Paper, SegmentedControl, Select, Stack, Switch, TextInput } from "@mantine/core";
import { memo } from "react";
import { TYPE_FILTERS, type ListFilters, type TypeFilter } from "../page/filters";
import { SORTS, sortOf, type SortChoice } from "../page/sorting";

type OnFilters = (change: Partial<ListFilters>) => void;

interface Props {
  filters: ListFilters;
  onFilters: OnFilters;
  sort: SortChoice;
  onSort: (choice: SortChoice) => void;
  tags: readonly string[];
}

/**
 * Search, the type, tag and favourite filters, and the order of the list. A keystroke in the
 * search redraws the search field alone; the other controls redraw when their own value changes.
 */
export const LibraryToolbar = memo(function LibraryToolbar({ filters, onFilters, sort, onSort, tags }: Props) {
  return (
    <Paper withBorder p="sm" radius="md">
      <Stack gap="sm">
        <Group gap="sm" wrap="nowrap" align="flex-end">
          <SearchField search={filters.search} onFilters={onFilters} />
          <SortSelect sort={sort} onSort={onSort} />
        </Group>
        <Filters type={filters.type} tags={tags} chosen={filters.tags} favouritesOnly={filters.favouritesOnly} onFilters={onFilters} />
      </Stack>
    </Paper>
  );
});

function SearchField({ search, onFilters }: { search: string; onFilters: OnFilters }) {
  return (
    <TextInput
      style={{ flex: 1 }}
      placeholder="Search by name or tag"
      aria-label="Search by name or tag"
      leftSection={<SearchIcon />}
      value={search}
      onChange={(event) => onFilters({ search: event.currentTarget.value })}
      rightSection={search ? <CloseButton size="sm" aria-label="Clear the search" onClick={() => onFilters({ search: "" })} /> : null}
      data-testid="library-search"
    />
  );
}

const SearchIcon = () => (
  <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden>
    <circle cx="7" cy="7" r="4.75" />
    <path d="M10.5 10.5 14 14" strokeLinecap="round" />
  </svg>
);

const SortSelect = memo(function SortSelect({ sort, onSort }: { sort: SortChoice; onSort: (choice: SortChoice) => void }) {
  return (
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
  );
});

interface FilterProps {
  type: TypeFilter;
  tags: readonly string[];
  chosen: readonly string[];
  favouritesOnly: boolean;
  onFilters: OnFilters;
}

const Filters = memo(function Filters({ type, tags, chosen, favouritesOnly, onFilters }: FilterProps) {
  return (
    <Group gap="sm" justify="space-between">
      <SegmentedControl
        size="sm"
        value={type}
        onChange={(value) => onFilters({ type: value as TypeFilter })}
        data={TYPE_FILTERS.map((t) => ({ value: t.value, label: t.label }))}
        aria-label="Type"
        data-testid="library-filter-type"
      />
      <Group gap="md">
        <MultiSelect
          w={240}
          aria-label="Tags"
          placeholder={chosen.length === 0 ? "Any tag" : undefined}
          data={tags as string[]}
          value={chosen as string[]}
          onChange={(next) => onFilters({ tags: next })}
          searchable
          clearable
          nothingFoundMessage="No tag like that"
          comboboxProps={{ withinPortal: true }}
          data-testid="library-tag-filter"
        />
        <Switch
          label="Favourites Only"
          checked={favouritesOnly}
          onChange={(event) => onFilters({ favouritesOnly: event.currentTarget.checked })}
          data-testid="library-favourites-only"
        />
      </Group>
    </Group>
  );
});
