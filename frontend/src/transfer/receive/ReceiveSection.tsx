/** Getting the PO-32's backup back: recording or opening a WAV (being built). */
export function ReceiveSection() {
  return null;
}
