import { hasShell } from "../../ipc";
import { setRecycleStartup } from "../../shell/startup/backgroundJobs";
import { appStores } from "../bin";
import { libraryClient } from "../client";
import { reconcileRecycleBin } from "./reconcileRecycleBin";

/** Hands the bin's start-up work to the app's background jobs; a build without the shell has no bin. */
export function installRecycleStartup(): void {
  if (!hasShell()) return;
  setRecycleStartup(async () => reconcileRecycleBin(await libraryClient(), appStores.all()));
}
