// Addresses of the maker's services. The update service's base address can be set at build time
// (VITE_VOLTANE_UPDATE_BASE) so a test build can point at its own server.

export const UPDATE_BASE = (import.meta.env.VITE_VOLTANE_UPDATE_BASE ?? "https://downloads.voltane.app").replace(/\/+$/, "");
export const INSTALLED_FROM_DEB = import.meta.env.VITE_VOLTANE_PACKAGE === "deb";
export const SUPPORT_EMAIL = "support@voltane.app";
export const DOCS_URL = "https://voltane.app/guides";
export const COMMUNITY_URL = "https://voltane.app/community";
export const PRIVACY_URL = "https://voltane.app/privacy";
export const TERMS_URL = "https://voltane.app/terms";
export const NEWS_URL = "https://voltane.app/news";
