export { invoke, invokeRaw, invokeBytes } from "./invoke";
export { listen, emit, installEventBridge } from "./events";
export { CommandError, type CommandFailure } from "./errors";
export { hasShell } from "./transport";
export { decodeFramed } from "./framed";
