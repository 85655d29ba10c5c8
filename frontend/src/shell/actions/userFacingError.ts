/**
 * An error raised by the interface itself whose text is meant for the user; a failed action
 * shows this text instead of its fixed friendly message.
 */
export class UserFacingError extends Error {
  override name = "UserFacingError";
}
