export const MESSAGE_LIMIT = 64000;
export const CUT_NOTE = `(cut: over ${MESSAGE_LIMIT} characters)`;

/**
 * Cuts `message` to at most `MESSAGE_LIMIT` characters before its note: at the last white space
 * before the limit (or at the limit when the head has none), followed by " (cut: over 64000
 * characters)". Shorter messages come back unchanged.
 */
export function cutMessage(message: string): string {
  if (message.length <= MESSAGE_LIMIT) return message;
  const head = message.slice(0, MESSAGE_LIMIT);
  const lastSpace = head.search(/\s\S*$/);
  const kept = lastSpace > 0 ? head.slice(0, lastSpace) : head;
  return `${kept} ${CUT_NOTE}`;
}
