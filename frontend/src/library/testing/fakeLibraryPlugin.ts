import { CommandError } from "../../ipc";
import type { LibraryTransport } from "../client";
import type { AppItemEntry, AppItemRequest, LegacyEntry, LegacyResult, Member, MemberInput, Op, OpState, RecycleEntry } from "../client/types";

// An in-memory stand-in for the asset library's plug-in, for the front end's tests. It keeps the
// rules the app relies on: names refused with a slash, repeated puts returning the first entry,
// held entries, entry generations, settled operations that cannot move again, undo tickets, legacy
// markers and the 30-day purge. `reopen` plays the library's recovery at the next launch.

const DAY = 86_400_000;
const THIRTY_DAYS = 30 * DAY;
const PREFIX = "plugin:kestrel-library|";
const CONTROL_OR_SLASH = /[\u0000-\u001f\u007f-\u009f/\\]/;

function fail(command: string, code: string, message: string): never {
  throw new CommandError(PREFIX + command, { kind: "library", code, message });
}

async function sha256(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes as BufferSource));
  return "sha256:" + [...digest].map((b) => b.toString(16).padStart(2, "0")).join("");
}

const settled = (state: OpState) => state === "committed" || state === "interrupted";

export class FakeLibraryPlugin implements LibraryTransport {
  now = 1_800_000_000_000;
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  readonly entries = new Map<string, RecycleEntry>();
  readonly ops = new Map<string, Op>();
  private readonly objects = new Map<string, Uint8Array>();
  private readonly uploads = new Map<string, Uint8Array>();
  private readonly markers = new Map<string, string>();
  private readonly tickets = new Map<string, string>();
  private readonly kinds = new Set<string>();
  private readonly failures = new Map<string, { code: string; message: string }>();
  private nextId = 1;

  /** Makes the next call of `command` fail with this library error (one time). */
  failNext(command: string, code: string, message = `${code} (test)`): void {
    this.failures.set(command, { code, message });
  }

  /** The library opened again: tickets forgotten, unsettled restores settled by recovery. */
  reopen(): void {
    this.tickets.clear();
    for (const op of this.ops.values()) {
      if (settled(op.state)) continue;
      const found = op.state;
      if (op.kind === "app-restore" && op.entryId && !this.entries.has(op.entryId)) op.state = "committed";
      else {
        op.state = "interrupted";
        op.error = `stopped in ${found[0].toUpperCase()}${found.slice(1)} and recovered at open`;
      }
      op.updatedAt = this.now;
    }
  }

  /** Puts an entry straight in, as an earlier run would have left it. */
  async seedEntry(request: AppItemRequest & { deletedAt: number; pinned?: boolean }, bytes: Uint8Array[]): Promise<AppItemEntry> {
    const members = await Promise.all(request.members.map((input, i) => this.publish(input.path, input.role, bytes[i])));
    const entry = this.newEntry(request.kind, request.name, request.origin, members, request.metadata, request.deletedAt);
    entry.pinned = request.pinned ?? false;
    return entry;
  }

  private id(): string {
    return `00000000-0000-4000-8000-${String(this.nextId++).padStart(12, "0")}`;
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const name = command.replace(PREFIX, "");
    this.calls.push({ command: name, args });
    const failure = this.failures.get(name);
    if (failure) {
      this.failures.delete(name);
      fail(name, failure.code, failure.message);
    }
    switch (name) {
      case "register_kinds":
        for (const kind of args.kinds as { id: string }[]) this.kinds.add(kind.id);
        return null;
      case "recycle_put_app_item": return this.put(args.request as AppItemRequest);
      case "recycle_list": return [...this.entries.values()].sort((a, b) => b.deletedAt - a.deletedAt || (a.id < b.id ? -1 : 1));
      case "read_object": return this.objects.get(args.hash as string) ?? fail(name, "not-found", `not found: object ${String(args.hash)}`);
      case "recycle_begin_app_restore": return this.begin(args.entryId as string, args.undoToken as string | undefined);
      case "recycle_finish_app_restore": return this.finish(args.entryId as string, args.opId as string);
      case "recycle_cancel_app_restore": return this.cancel(args.opId as string, args.error as string | undefined);
      case "recycle_pin": return this.pin(args.entryId as string, args.pinned as boolean);
      case "recycle_delete": return this.binDelete([args.entryId as string], false);
      case "recycle_empty": return this.binDelete((args.entryIds as string[] | undefined) ?? [...this.entries.keys()], true);
      case "purge_expired": return this.purge();
      case "recycle_import_legacy": return this.importLegacy(args.entries as LegacyEntry[]);
      case "journal_list": return [...this.ops.values()].filter((op) => !args.unsettledOnly || !settled(op.state)).map((op) => ({ ...op }));
      default: return fail(name, "invalid", `the fake library has no ${name}`);
    }
  }

  async invokeRaw(command: string, body: Uint8Array): Promise<unknown> {
    this.calls.push({ command: command.replace(PREFIX, ""), args: {} });
    const id = this.id();
    this.uploads.set(id, new Uint8Array(body));
    return { id, bytes: body.length };
  }

  private held(entryId: string): boolean {
    return [...this.ops.values()].some((op) => !settled(op.state) && (op.entryId === entryId || op.recoveryEntryId === entryId));
  }

  private entry(command: string, entryId: string): RecycleEntry {
    return this.entries.get(entryId) ?? fail(command, "not-found", `not found: recycle entry ${entryId}`);
  }

  private newOp(kind: string, state: OpState, entryId: string): Op {
    const op: Op = { schemaVersion: 1, id: this.id(), kind, state, destructive: false, entryId, createdAt: this.now, updatedAt: this.now };
    this.ops.set(op.id, op);
    return op;
  }

  private checkRequest(command: string, kind: string, name: string, origin: { appStore: string; recordId: string }): string {
    if (!this.kinds.has(kind)) fail(command, "unknown-kind", `unknown kind: ${kind}`);
    const clean = name.trim();
    if (clean === "") fail(command, "invalid-name", "invalid name: the name is empty");
    if (CONTROL_OR_SLASH.test(clean)) fail(command, "invalid-name", `invalid name: ${JSON.stringify(clean)} has a slash or a control character`);
    if (!origin.appStore.trim() || !origin.recordId.trim()) fail(command, "invalid", "invalid request: an app item names its app store and record");
    return clean;
  }

  private async publish(path: string, role: string, bytes: Uint8Array): Promise<Member> {
    const hash = await sha256(bytes);
    this.objects.set(hash, bytes);
    return { path, hash, bytes: bytes.length, role };
  }

  private async publishInputs(command: string, inputs: MemberInput[]): Promise<Member[]> {
    const members: Member[] = [];
    for (const input of inputs) {
      const staged = "staged" in input.source ? this.uploads.get(input.source.staged) : undefined;
      if (!staged) fail(command, "not-found", `not found: staged upload ${JSON.stringify(input.source)}`);
      members.push(await this.publish(input.path, input.role, staged));
    }
    return members;
  }

  private newEntry(kind: string, name: string, origin: AppItemEntry["item"]["origin"], members: Member[], metadata: unknown, deletedAt: number): AppItemEntry {
    const entry: AppItemEntry = {
      schemaVersion: 1, id: this.id(), kind, name, deletedAt, expiresAt: deletedAt + THIRTY_DAYS, pinned: false, useGeneration: 0,
      type: "app-item", item: { origin, members, metadata: metadata ?? null, completeness: "complete" },
    };
    this.entries.set(entry.id, entry);
    return entry;
  }

  private async put(request: AppItemRequest): Promise<unknown> {
    const command = "recycle_put_app_item";
    const name = this.checkRequest(command, request.kind, request.name, request.origin);
    const members = await this.publishInputs(command, request.members);
    const fingerprint = (list: Member[]) => list.map((m) => `${m.path.toLowerCase()} ${m.hash}`).sort().join("|");
    const repeat = [...this.entries.values()].find((entry) => entry.type === "app-item" && entry.kind === request.kind && !this.held(entry.id)
      && entry.item.origin.appStore === request.origin.appStore && entry.item.origin.recordId === request.origin.recordId
      && fingerprint(entry.item.members) === fingerprint(members));
    const entry = repeat ?? this.newEntry(request.kind, name, request.origin, members, request.metadata, this.now);
    if (!repeat) this.newOp("bin-app-item", "committed", entry.id);
    const undoToken = this.id();
    this.tickets.set(undoToken, entry.id);
    return { ...structuredClone(entry), undoToken };
  }

  private begin(entryId: string, undoToken: string | undefined): Op {
    const command = "recycle_begin_app_restore";
    if (undoToken !== undefined && this.tickets.get(undoToken) === entryId) this.tickets.delete(undoToken);
    const entry = this.entry(command, entryId);
    if (entry.type !== "app-item") fail(command, "invalid", `invalid request: entry ${entryId} is not an app item`);
    if (this.held(entryId)) fail(command, "held", `entry is held by an unsettled operation: recycle entry ${entryId} is held by an unfinished op`);
    entry.useGeneration = (entry.useGeneration ?? 0) + 1;
    const op = this.newOp("app-restore", "writing", entryId);
    op.entryGeneration = entry.useGeneration;
    return { ...op };
  }

  private openRestore(command: string, opId: string, target: OpState): Op {
    const op = this.ops.get(opId) ?? fail(command, "not-found", `not found: op ${opId}`);
    if (op.kind !== "app-restore") fail(command, "invalid", `invalid request: op ${opId} is not an app restore`);
    if (settled(op.state)) fail(command, "invalid-transition", `cannot move an operation from ${op.state} to ${target}`);
    return op;
  }

  private finish(entryId: string, opId: string): null {
    const command = "recycle_finish_app_restore";
    const op = this.openRestore(command, opId, "committed");
    if (op.entryId !== entryId) fail(command, "invalid", `invalid request: op ${opId} is not a restore of entry ${entryId}`);
    const entry = this.entry(command, entryId);
    if (op.entryGeneration !== entry.useGeneration) fail(command, "invalid", `invalid request: entry ${entryId} has been used since op ${opId} began, so it stays in the bin`);
    this.entries.delete(entryId);
    op.state = "committed";
    op.updatedAt = this.now;
    return null;
  }

  private cancel(opId: string, error: string | undefined): Op {
    const op = this.openRestore("recycle_cancel_app_restore", opId, "interrupted");
    op.state = "interrupted";
    op.error = error ?? "cancelled by the app";
    return { ...op };
  }

  private pin(entryId: string, pinned: boolean): RecycleEntry {
    const entry = this.entry("recycle_pin", entryId);
    entry.pinned = pinned;
    return structuredClone(entry);
  }

  private binDelete(ids: string[], keepPinned: boolean): unknown {
    const report = { deleted: [] as string[], held: [] as string[], pinned: [] as string[], notFound: [] as string[], objectsRemoved: 0, bytesFreed: 0 };
    for (const id of [...new Set(ids)].sort()) {
      const entry = this.entries.get(id);
      if (!entry) {
        if (!keepPinned) fail("recycle_delete", "not-found", `not found: recycle entry ${id}`);
        report.notFound.push(id);
      } else if (this.held(id)) {
        if (!keepPinned) fail("recycle_delete", "held", `entry is held by an unsettled operation: recycle entry ${id} is in use by an unfinished op`);
        report.held.push(id);
      } else if (keepPinned && entry.pinned) report.pinned.push(id);
      else {
        this.entries.delete(id);
        report.deleted.push(id);
      }
    }
    return report;
  }

  private purge(): unknown {
    const report = { purged: [] as string[], held: [] as string[] };
    for (const entry of [...this.entries.values()].sort((a, b) => (a.id < b.id ? -1 : 1))) {
      const due = entry.importExpiresAt ?? entry.deletedAt + THIRTY_DAYS;
      if (entry.pinned || this.now < due) continue;
      if (this.held(entry.id)) report.held.push(entry.id);
      else {
        this.entries.delete(entry.id);
        report.purged.push(entry.id);
      }
    }
    return report;
  }

  private async importLegacy(entries: LegacyEntry[]): Promise<LegacyResult[]> {
    const results: LegacyResult[] = [];
    for (const legacy of entries) {
      const known = this.markers.get(legacy.legacyKey);
      if (known) {
        results.push({ legacyKey: legacy.legacyKey, outcome: "already-imported", entryId: known });
        continue;
      }
      try {
        const name = this.checkRequest("recycle_import_legacy", legacy.kind, legacy.name, legacy.origin);
        const members = await this.publishInputs("recycle_import_legacy", legacy.members);
        const entry = this.newEntry(legacy.kind, name, legacy.origin, members, legacy.metadata, legacy.deletedAt);
        entry.legacyKey = legacy.legacyKey;
        if (legacy.expiresAt !== undefined) entry.importExpiresAt = legacy.expiresAt;
        this.newOp("legacy-import", "committed", entry.id);
        this.markers.set(legacy.legacyKey, entry.id);
        results.push({ legacyKey: legacy.legacyKey, outcome: "imported", entryId: entry.id });
      } catch (error) {
        const failure = (error as CommandError).failure as { code: string; message: string };
        results.push({ legacyKey: legacy.legacyKey, outcome: "failed", error: { code: failure.code, message: failure.message } });
      }
    }
    return results;
  }
}
