/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the update service; the downloads server when unset. */
  readonly VITE_VOLTANE_UPDATE_BASE?: string;
  /** "deb" when the build is packaged as a .deb (chooses the "-deb" download). */
  readonly VITE_VOLTANE_PACKAGE?: string;
  /** "1" in the development build that replaces the shell with a mock (screenshots only). */
  readonly VITE_VOLTANE_MOCK?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
