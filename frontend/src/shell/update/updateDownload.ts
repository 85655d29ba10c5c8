import { writeDownload } from "../platform/downloadsFolder";
import { downloadFileName, type Offer } from "./updateRules";

export interface DownloadProgress {
  received: number;
  total: number | null;
}

/** The SHA-256 digest of `bytes` as lower-case hex (Web Crypto). */
export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", bytes as BufferSource);
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * Downloads the offered file, reporting progress, checks its SHA-256 against the offer and only
 * then writes it to Downloads as "Voltane-{version}{extension}". Resolves with the saved path;
 * rejects when the download fails or the digest differs (nothing is kept then).
 */
export async function downloadUpdate(offer: Offer, onProgress: (p: DownloadProgress) => void): Promise<string> {
  const response = await fetch(offer.download.url);
  if (!response.ok || !response.body) throw new Error(`download answered ${response.status}`);
  const total = Number(response.headers.get("Content-Length")) || offer.download.size || null;
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let received = 0;
  onProgress({ received, total });
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.byteLength;
    onProgress({ received, total });
  }
  const bytes = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.byteLength;
  }
  const digest = await sha256Hex(bytes);
  if (digest !== offer.download.sha256) throw new Error(`digest mismatch: expected ${offer.download.sha256}, got ${digest}`);
  // The same version downloaded again replaces the earlier copy.
  return writeDownload(downloadFileName(offer.version, offer.download.url), bytes, "replace");
}
