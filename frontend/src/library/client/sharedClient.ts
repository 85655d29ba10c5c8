import { hasShell, invoke, invokeRaw } from "../../ipc";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { openLibraryClient, type LibraryClient } from "./libraryClient";

// The one client of the running app, made on first use. A failed start is not kept, so the
// next use tries again.

const NEEDS_THE_APP = "The Recycle Bin needs the desktop or mobile app.";

let opening: Promise<LibraryClient> | null = null;

/** The app's library client, with its kinds registered. */
export function libraryClient(): Promise<LibraryClient> {
  if (!hasShell()) return Promise.reject(new UserFacingError(NEEDS_THE_APP));
  if (!opening) {
    const attempt = openLibraryClient({ invoke, invokeRaw }).catch((error: unknown) => {
      if (opening === attempt) opening = null;
      throw error;
    });
    opening = attempt;
  }
  return opening;
}
