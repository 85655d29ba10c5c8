import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { LicenceEntry, LicenceList } from "../src/shell/settings/licenceList.ts";

// The licence list shown in Settings, About. It is built from what the build really ships: the
// runtime packages of the npm lock file (development tools are not shipped) and the native
// libraries the app links, listed with their texts in licences/.

interface LockPackage {
  version?: string;
  license?: string;
  dev?: boolean;
  devOptional?: boolean;
  optional?: boolean;
}

interface NativeLibrary {
  name: string;
  version: string;
  license: string;
  repository: string;
  text: string;
  vendored?: boolean;
}

const LICENCE_FILE = /^(licen[cs]e|copying)(\.(md|txt|markdown))?$/i;

function readJson<T>(path: string): T {
  return JSON.parse(readFileSync(path, "utf8")) as T;
}

/** The repository address in a package.json, as a browsable https address when it can be. */
export function repositoryUrl(repository: unknown): string {
  const raw = typeof repository === "string" ? repository : (repository as { url?: string } | undefined)?.url ?? "";
  const github = /^github:(.+)$/.exec(raw) ?? /^([\w.-]+\/[\w.-]+)$/.exec(raw);
  if (github) return `https://github.com/${github[1]}`;
  return raw.replace(/^git\+/, "").replace(/^git:\/\//, "https://").replace(/^ssh:\/\/git@/, "https://").replace(/\.git$/, "");
}

function licenceText(folder: string): string | null {
  if (!existsSync(folder)) return null;
  const file = readdirSync(folder).find((name) => LICENCE_FILE.test(name));
  return file ? readFileSync(join(folder, file), "utf8") : null;
}

/** Adds `text` to `texts` once and gives its index (−1 for no text). */
function textIndex(texts: string[], text: string | null): number {
  if (text === null) return -1;
  const found = texts.indexOf(text);
  if (found >= 0) return found;
  texts.push(text);
  return texts.length - 1;
}

/** Builds the list for the project in folder `root` (the folder of package.json). */
export function buildLicenceList(root: string): LicenceList {
  const texts: string[] = [];
  const own = readJson<{ version: string; license?: string }>(join(root, "package.json"));
  const packages: LicenceEntry[] = [
    { kind: "project", name: "Voltane", version: own.version, license: own.license ?? "UNLICENSED", repository: "", textRef: -1 },
  ];

  const lock = readJson<{ packages: Record<string, LockPackage> }>(join(root, "package-lock.json"));
  const shipped = Object.entries(lock.packages)
    .filter(([path, info]) => path.startsWith("node_modules/") && !info.dev && !info.devOptional)
    .map(([path, info]) => ({ path, name: path.slice(path.lastIndexOf("node_modules/") + 13), info }))
    .sort((a, b) => a.name.localeCompare(b.name));
  for (const { path, name, info } of shipped) {
    const folder = join(root, path);
    const manifestPath = join(folder, "package.json");
    const manifest = existsSync(manifestPath) ? readJson<{ repository?: unknown }>(manifestPath) : {};
    packages.push({
      kind: "interface",
      name,
      version: info.version ?? "",
      license: info.license ?? "UNKNOWN",
      repository: repositoryUrl(manifest.repository),
      textRef: textIndex(texts, licenceText(folder)),
    });
  }

  for (const library of readJson<NativeLibrary[]>(join(root, "licences", "native.json"))) {
    packages.push({
      kind: library.vendored ? "engine-vendored" : "engine",
      name: library.name,
      version: library.version,
      license: library.license,
      repository: library.repository,
      textRef: textIndex(texts, readFileSync(join(root, "licences", "texts", library.text), "utf8")),
    });
  }

  const counts = { total: packages.length, project: 0, interface: 0, engine: 0, "engine-vendored": 0 };
  for (const entry of packages) counts[entry.kind]++;
  return { packages, texts, counts };
}
