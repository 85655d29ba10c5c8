export { kindById, kindOfItemType, type KindFamily, type LibraryKind } from "./kinds";
export { LibraryClient, openLibraryClient, type LibraryTransport } from "./libraryClient";
export type { LibraryEvent } from "./libraryEvents";
export { latestReply, STALE, type Stale } from "./latestReply";
export { isLockedOut, PluginError, type LibraryErrorCode } from "./pluginError";
export { libraryClient } from "./sharedClient";
export type * from "./types";
