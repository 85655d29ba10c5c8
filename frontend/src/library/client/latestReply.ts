// Requests that a page repeats (reading a list again after each change) are numbered; a reply
// that arrives after a newer request was made is dropped, so an old list never replaces a new one.

export const STALE = Symbol("a reply overtaken by a newer request");
export type Stale = typeof STALE;

/**
 * A runner for one kind of request: each call numbers its request, and resolves with STALE
 * instead of the reply (or the failure) when a later call was made before it settled.
 */
export function latestReply<T>(): (request: () => Promise<T>) => Promise<T | Stale> {
  let newest = 0;
  return async (request) => {
    const number = ++newest;
    try {
      const reply = await request();
      return number === newest ? reply : STALE;
    } catch (error) {
      if (number !== newest) return STALE;
      throw error;
    }
  };
}
