import { decodeFramed, invoke } from "../../ipc";

export interface HttpResponse {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  body: Uint8Array;
}

/**
 * A GET through the shell's HTTP client (limited to the app's allow-list). Without a shell the
 * page's own fetch is used.
 */
export async function httpGet(url: string, headers: Array<[string, string]>, viaShell: boolean): Promise<HttpResponse> {
  if (!viaShell) {
    const response = await fetch(url, { headers });
    return {
      status: response.status,
      statusText: response.statusText,
      url: response.url,
      headers: [...response.headers.entries()],
      body: new Uint8Array(await response.arrayBuffer()),
    };
  }
  const answer = await invoke<Uint8Array>("plugin:http|fetch", { url, method: "GET", headers });
  const { header, body } = decodeFramed<Omit<HttpResponse, "body">>("plugin:http|fetch", answer);
  return { ...header, body };
}

export function bodyText(response: HttpResponse): string {
  return new TextDecoder().decode(response.body);
}
