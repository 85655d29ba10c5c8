import type { Plugin } from "vite";
import { buildLicenceList } from "./licences.ts";

/**
 * Emits "third-party-licenses.json" beside index.html in every build, made from the npm lock
 * file and the native libraries the app links, and serves it in development too.
 */
export function licencesPlugin(): Plugin {
  const root = new URL("..", import.meta.url).pathname;
  return {
    name: "voltane-licences",
    generateBundle() {
      this.emitFile({ type: "asset", fileName: "third-party-licenses.json", source: JSON.stringify(buildLicenceList(root)) });
    },
    configureServer(server) {
      server.middlewares.use("/third-party-licenses.json", (_req, res) => {
        res.setHeader("Content-Type", "application/json");
        res.end(JSON.stringify(buildLicenceList(root)));
      });
    },
  };
}
