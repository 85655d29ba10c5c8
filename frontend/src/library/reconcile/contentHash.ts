import type { BinnedCopy } from "../bin";
import type { Member } from "../client";

// Whether a record as it is now is the very copy the bin holds: the same member paths with the
// same content, compared by the hashes the library names its objects with.

async function sha256(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes as BufferSource));
  return "sha256:" + Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

export async function sameContent(copy: BinnedCopy, members: readonly Member[]): Promise<boolean> {
  if (copy.members.length !== members.length) return false;
  for (const { path, bytes } of copy.members) {
    const stored = members.find((member) => member.path === path);
    if (!stored || stored.bytes !== bytes.length || stored.hash !== (await sha256(bytes))) return false;
  }
  return true;
}
