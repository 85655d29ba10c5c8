import { kindRegistrations } from "./kinds";
import { LibraryEvents, type LibraryEvent } from "./libraryEvents";
import { checkMemberPaths } from "./memberPaths";
import { toPluginError } from "./pluginError";
import type {
  AppItemEntry, AppItemRequest, BinDeleteReport, BinnedEntry, GcReport, LegacyEntry, LegacyResult, OnNameClash, Op, OpState,
  PurgeReport, RecycleEntry, StagedUpload,
} from "./types";

// The app's side of the asset library's command plug-in. Each method calls one command; after a
// success it raises the events that tell the pages what to read again. Failures reject with a
// PluginError, and every reply that names members is checked before anyone uses it.

/** How the client reaches the plug-in: named JSON arguments, or raw bytes for uploads. */
export interface LibraryTransport {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  invokeRaw(command: string, body: Uint8Array): Promise<unknown>;
}

const PLUGIN = "plugin:kestrel-library|";

type Raises<T> = readonly LibraryEvent[] | ((reply: T) => readonly LibraryEvent[]);

const ASSET_AND_BIN: readonly LibraryEvent[] = ["assets-changed", "recycle-changed", "journal-changed"];
const RECYCLE: readonly LibraryEvent[] = ["recycle-changed"];
const JOURNAL: readonly LibraryEvent[] = ["journal-changed"];
const DEVICES: readonly LibraryEvent[] = ["devices-changed"];
const deletedSome = (report: BinDeleteReport): readonly LibraryEvent[] => (report.deleted.length > 0 ? ["recycle-changed", "journal-changed"] : RECYCLE);

export class LibraryClient {
  private readonly events = new LibraryEvents();

  constructor(private readonly transport: LibraryTransport) {}

  /** Calls `listener` after every command that raises `event`; returns the unsubscribe. */
  on(event: LibraryEvent, listener: () => void): () => void {
    return this.events.on(event, listener);
  }

  status = () => this.call<unknown>("status");
  registerKinds = () => this.call<null>("register_kinds", { kinds: kindRegistrations() });

  async stageBytes(bytes: Uint8Array): Promise<StagedUpload> {
    try {
      return (await this.transport.invokeRaw(`${PLUGIN}stage_bytes`, bytes)) as StagedUpload;
    } catch (error) {
      throw toPluginError(error);
    }
  }

  importAsset = (request: unknown) => this.call<unknown>("import", { request }, ["assets-changed", "journal-changed"]);
  listAssets = (query: Record<string, unknown> = {}) => this.call<unknown>("list_assets", { query });
  getAsset = (id: string) => this.call<unknown>("get_asset", { id });
  renameAsset = (id: string, name: string, onNameClash: OnNameClash = "refuse") => this.call<unknown>("rename_asset", { id, name, onNameClash }, ["assets-changed"]);
  updateAsset = (id: string, update: Record<string, unknown>) => this.call<unknown>("update_asset", { id, update }, ["assets-changed"]);
  deleteAsset = (id: string) => this.call<BinnedEntry>("delete_asset", { id }, ASSET_AND_BIN);

  /** The bytes of one stored object, named by its "sha256:" hash. */
  async readObject(hash: string): Promise<Uint8Array> {
    const reply = await this.call<unknown>("read_object", { hash });
    if (!(reply instanceof Uint8Array)) throw toPluginError(`read_object answered without bytes for ${hash}`);
    return reply;
  }

  exportAsset = (id: string, destDir: string, onNameClash?: OnNameClash) => this.call<unknown>("export_asset", { id, destDir, onNameClash });
  saveCopy = (id: string, onNameClash?: OnNameClash) => this.call<unknown>("save_copy", { id, onNameClash });
  saveCopyEntry = (entryId: string, onNameClash?: OnNameClash) => this.call<unknown>("save_copy_entry", { entryId, onNameClash });
  saveCopyAvailable = () => this.call<boolean>("save_copy_available");

  recycleList = () => this.call<RecycleEntry[]>("recycle_list");
  restore = (entryId: string, onNameClash: OnNameClash = "kind-rule") => this.call<unknown>("recycle_restore", { entryId, onNameClash }, ASSET_AND_BIN);
  undoDeleteAsset = (entryId: string, undoToken: string, onNameClash: OnNameClash = "kind-rule") =>
    this.call<unknown>("recycle_undo_delete", { entryId, undoToken, onNameClash }, ASSET_AND_BIN);
  pin = (entryId: string, pinned: boolean) => this.call<RecycleEntry>("recycle_pin", { entryId, pinned }, RECYCLE);
  deleteEntry = (entryId: string) => this.call<BinDeleteReport>("recycle_delete", { entryId }, deletedSome);
  /** Deletes exactly these entries for good; the list is required so nothing unseen goes. */
  empty = (entryIds: readonly string[]) => this.call<BinDeleteReport>("recycle_empty", { entryIds }, deletedSome);

  putAppItem = (request: AppItemRequest) => this.call<BinnedEntry<AppItemEntry>>("recycle_put_app_item", { request }, ["recycle-changed", "journal-changed"]);
  beginAppRestore = (entryId: string, undoToken?: string) => this.call<Op>("recycle_begin_app_restore", { entryId, undoToken }, JOURNAL);
  finishAppRestore = (entryId: string, opId: string) => this.call<null>("recycle_finish_app_restore", { entryId, opId }, ["recycle-changed", "journal-changed"]);
  cancelAppRestore = (opId: string, error?: string) => this.call<Op>("recycle_cancel_app_restore", { opId, error }, JOURNAL);

  capture = (request: unknown) => this.call<RecycleEntry>("recycle_capture", { request }, RECYCLE);
  assignDevice = (entryId: string, deviceInstanceId: string) => this.call<RecycleEntry>("recycle_assign_device", { entryId, deviceInstanceId }, RECYCLE);
  planRestore = (entryId: string, context: unknown) => this.call<unknown>("recycle_plan_restore", { entryId, context });
  finishCaptureRestore = (entryId: string, opId: string) => this.call<null>("recycle_finish_capture_restore", { entryId, opId }, RECYCLE);

  importLegacy = (entries: readonly LegacyEntry[]) =>
    this.call<LegacyResult[]>("recycle_import_legacy", { entries }, (results) => (results.some((r) => r.outcome === "imported") ? RECYCLE : []));
  purgeExpired = () => this.call<PurgeReport>("purge_expired", {}, (report) => (report.purged.length > 0 ? RECYCLE : []));
  gc = () => this.call<GcReport>("gc", {}, (report) => (report.objectsRemoved > 0 ? RECYCLE : []));

  journalBegin = (begin: unknown) => this.call<Op>("journal_begin", { begin }, JOURNAL);
  journalAttachRecovery = (opId: string, entryId: string) => this.call<Op>("journal_attach_recovery", { opId, entryId }, JOURNAL);
  journalAdvance = (opId: string, state: OpState, detail?: unknown) => this.call<Op>("journal_advance", { opId, state, detail }, JOURNAL);
  journalFail = (opId: string, error: string, outcomeKnown: boolean) => this.call<Op>("journal_fail", { opId, error, outcomeKnown }, JOURNAL);
  journalResolve = (opId: string, resolution: OpState) => this.call<Op>("journal_resolve", { opId, resolution }, JOURNAL);
  journalList = (unsettledOnly = false) => this.call<Op[]>("journal_list", { unsettledOnly });

  devicesList = () => this.call<unknown[]>("devices_list");
  deviceSighted = (sighting: unknown) => this.call<unknown>("device_sighted", { sighting }, DEVICES);
  deviceBind = (familyId: string, modelId: string, name: string) => this.call<unknown>("device_bind", { familyId, modelId, name }, DEVICES);
  deviceRename = (id: string, name: string) => this.call<unknown>("device_rename", { id, name }, DEVICES);

  private async call<T>(command: string, args: Record<string, unknown> = {}, raises: Raises<T> = []): Promise<T> {
    let reply: T;
    try {
      reply = (await this.transport.invoke(`${PLUGIN}${command}`, args)) as T;
    } catch (error) {
      throw toPluginError(error);
    }
    checkMemberPaths(command, reply);
    this.events.raise(...(typeof raises === "function" ? raises(reply) : raises));
    return reply;
  }
}

/** A client with this app's kinds registered: what every page uses. */
export async function openLibraryClient(transport: LibraryTransport): Promise<LibraryClient> {
  const client = new LibraryClient(transport);
  await client.registerKinds();
  return client;
}
