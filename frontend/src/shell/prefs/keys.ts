// Names of the small preferences kept in the web view's storage.
export const KEYS = {
  theme: "po_voltane_theme",
  palette: "op_voltane_colorblind_mode",
  fontScale: "op_voltane_font_scale",
  masterVolume: "po_master_volume",
  myDevices: "po_my_devices",
  activeDevice: "po_active_device",
  devicePickerDone: "po_device_picker_done",
  po33Support: "po_po33_support",
  betaTester: "po_beta_tester",
  betaConsent: "po_beta_consent",
  sidebar: "po_voltane_sidebar",
  mobileToolPins: "po_voltane_mobile_tool_pins",
  helpSidebarOpened: "help-sidebar-opened",
  launched: "po-launched",
  tourDone: "po32-tour-done",
  autoUpdateCheck: "po_voltane_auto_update_check",
  updateCache: "po_voltane_update_cache",
  dismissedUpdate: "po_voltane_dismissed_update",
  micDenied: "po_mic_denied",
  legacyTelemetry: "po_voltane_telemetry",
  legacyStepsView: "po32-steps-view",
} as const;

// Window events that make the frame recompute its state from storage.
export const WINDOW_EVENTS = {
  devicesChanged: "po-devices-changed",
  featureFlagsChanged: "po-feature-flags-changed",
  accessibilityChanged: "accessibility-settings-changed",
  showTour: "po32-show-tour",
} as const;

/** Raises one of the window events above. */
export function raiseWindowEvent(name: (typeof WINDOW_EVENTS)[keyof typeof WINDOW_EVENTS]): void {
  window.dispatchEvent(new Event(name));
}
