import { invoke } from "../../ipc";

// The shell's settings-store files: named key-value files kept outside the web view, so a choice
// stored here survives a loss of the web view's storage. A change is written with `save`.

export const STORE_FILES = {
  analytics: "analytics.dat",
  firstRun: "first-run.dat",
  betaConsent: "beta-consent.dat",
  review: "review.dat",
  kestrel: "kestrel.dat",
  legacyTelemetry: "telemetry.dat",
} as const;

/** The value of `key` in store file `path`, or null when it has none. Rejects on a failed read. */
export async function storeGet<T = unknown>(path: string, key: string): Promise<T | null> {
  return (await invoke<T | null>("plugin:store|get", { path, key })) ?? null;
}

/** Sets `key` in store file `path` and saves the file. Rejects when either step fails. */
export async function storeSetAndSave(path: string, key: string, value: unknown): Promise<void> {
  await invoke("plugin:store|set", { path, key, value });
  await invoke("plugin:store|save", { path });
}
