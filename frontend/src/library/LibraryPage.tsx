import { EmptyPage } from "../shell/frame/EmptyPage";

export default function LibraryPage() {
  return <EmptyPage testId="page-library" title="Library" message="I'm still building the Library. Soon the kits, sounds, patterns and backups you keep will be listed here." />;
}
