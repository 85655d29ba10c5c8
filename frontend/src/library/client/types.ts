// The asset library's records and results as its plug-in sends them. Only the fields the pages
// read are typed closely; the rest pass through untouched.

/** One stored file of an asset or bin entry: content named by its hash. */
export interface Member {
  path: string;
  hash: string;
  bytes: number;
  role: string;
}

/** Where an app item came from: the app's store and the record's key in it. */
export interface AppOrigin {
  appStore: string;
  recordId: string;
}

export type Completeness = "complete" | "partial" | "unknown";

export interface AppItemBody {
  origin: AppOrigin;
  members: Member[];
  metadata: unknown;
  completeness?: Completeness;
}

interface EntryFields {
  schemaVersion: number;
  id: string;
  kind: string;
  name: string;
  deletedAt: number;
  expiresAt: number;
  importExpiresAt?: number;
  pinned: boolean;
  useGeneration?: number;
  legacyKey?: string;
}

export interface AppItemEntry extends EntryFields {
  type: "app-item";
  item: AppItemBody;
}

export interface LibraryAssetEntry extends EntryFields {
  type: "library";
  asset: { members: Member[] } & Record<string, unknown>;
}

export interface DeviceCaptureEntry extends EntryFields {
  type: "device-capture";
  capture: { members: Member[] } & Record<string, unknown>;
}

/** One item in the Recycle Bin. */
export type RecycleEntry = AppItemEntry | LibraryAssetEntry | DeviceCaptureEntry;

/** A freshly binned entry with the token that undoes its deletion for a short while. */
export type BinnedEntry<E extends RecycleEntry = RecycleEntry> = E & { undoToken: string };

export type OpState = "planned" | "recovery-verified" | "writing" | "verifying" | "committed" | "interrupted" | "recovery-required";

/** An operation of the library's journal. */
export interface Op {
  schemaVersion: number;
  id: string;
  kind: string;
  state: OpState;
  destructive: boolean;
  assetId?: string;
  entryId?: string;
  entryGeneration?: number;
  recoveryEntryId?: string;
  error?: string;
  detail?: unknown;
  createdAt: number;
  updatedAt: number;
}

export interface StagedUpload {
  id: string;
  bytes: number;
}

export type MemberSource = { staged: string } | { file: string } | { move: string };

export interface MemberInput {
  path: string;
  role: string;
  source: MemberSource;
}

export interface AppItemRequest {
  kind: string;
  name: string;
  origin: AppOrigin;
  members: MemberInput[];
  metadata?: unknown;
  completeness?: Completeness;
}

export interface LegacyEntry {
  legacyKey: string;
  kind: string;
  name: string;
  deletedAt: number;
  expiresAt?: number;
  pinned?: boolean;
  members: MemberInput[];
  metadata?: unknown;
  type: "app-item";
  origin: AppOrigin;
}

export interface LegacyResult {
  legacyKey: string;
  outcome: "imported" | "already-imported" | "failed";
  entryId?: string;
  error?: { code: string; message: string };
}

export interface BinDeleteReport {
  deleted: string[];
  held: string[];
  pinned: string[];
  notFound: string[];
  objectsRemoved: number;
  bytesFreed: number;
}

export interface PurgeReport {
  purged: string[];
  held: string[];
}

export interface GcReport {
  objectsRemoved: number;
  bytesFreed: number;
  stagingRemoved: number;
  skipped?: string;
}

export type OnNameClash = "kind-rule" | "refuse";
