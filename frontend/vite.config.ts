/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { licencesPlugin } from "./scripts/licencesPlugin.ts";

// The shell serves the built files from voltane://localhost/ and answers any extension-less path
// with index.html, so assets use root-absolute paths that hold on every route.
export default defineConfig(({ mode }) => ({
  base: "/",
  plugins: [react(), licencesPlugin()],
  build: {
    target: "es2020",
    outDir: mode === "mock" ? "dist-mock" : "dist",
    emptyOutDir: true,
    // One bundle for the whole frame is fine inside the app, where it loads from memory.
    chunkSizeWarningLimit: 1024,
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}", "scripts/**/*.test.ts"],
    restoreMocks: true,
    // Component tests render whole views in happy-dom; on a busy 2-core machine one can take
    // several seconds, which is slowness, not a fault.
    testTimeout: 30000,
  },
}));
