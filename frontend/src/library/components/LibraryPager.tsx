import { Pagination, Text } from "@mantine/core";
import { PAGE_SIZE, pageCount } from "../page/paging";
import classes from "./library.module.css";

interface Props {
  page: number;
  total: number;
  onPage: (page: number) => void;
}

const count = new Intl.NumberFormat("en-GB");

/** Which items are shown of how many, and the pages. */
export function LibraryPager({ page, total, onPage }: Props) {
  const first = (page - 1) * PAGE_SIZE + 1;
  const last = Math.min(total, page * PAGE_SIZE);
  return (
    <div className={classes.footer}>
      <Text size="sm" c="dimmed" className={classes.count} data-testid="library-page-info">
        {total === 0 ? "" : `${count.format(first)}–${count.format(last)} of ${count.format(total)}`}
      </Text>
      <Pagination
        size="sm"
        value={page}
        total={pageCount(total)}
        onChange={onPage}
        hideWithOnePage
        siblings={1}
        boundaries={1}
        getItemProps={(n) => ({ "data-testid": `library-page-${n}` })}
        getControlProps={(control) => ({ "data-testid": `library-page-${control}`, "aria-label": `${control} page` })}
        data-testid="library-pagination"
      />
    </div>
  );
}
