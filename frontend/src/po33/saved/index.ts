// Saved PO-33 backups for the PO-33 Backups page: "Save to Library" for a decoded backup and the
// "Saved Backups" card (open, restore to the unit, check the restore, delete to the Recycle Bin).
export { SaveBackupButton } from "./SaveBackupButton";
export { SavedBackupsCard } from "./SavedBackupsCard";
export type { SavedBackup, TakeSummary } from "./backupRecord";
export type { TakeToSave } from "./saveBackup";
