/** Sending to the PO-32 and the Microtonic exchange (being built). */
export function SendSection() {
  return null;
}
