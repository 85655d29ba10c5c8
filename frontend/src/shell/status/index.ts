export { StatusLine } from "./StatusLine";
export { CANCELLED, isCancelled, runLabelled, type Cancelled } from "./labelledAction";
export { clearStatus, setStatus, statusLine, type StatusLine as StatusLineStore } from "./statusLine";
export { offerUndo, showStickyToast, type StickyToast, type UndoOffer } from "./toasts";
