import { CommandError, failureFromAnswer } from "./errors";
import { transport, type Answer } from "./transport";

/** A successful answer: parsed JSON, or the raw bytes of an octet-stream answer. */
export type CommandResult = unknown;

function decodeAnswer(name: string, answer: Answer): CommandResult {
  const type = answer.contentType.split(";")[0].trim().toLowerCase();
  const text = () => new TextDecoder().decode(answer.body);
  if (answer.status !== 200) throw new CommandError(name, failureFromAnswer(answer.status, type, text()));
  if (type === "application/octet-stream") return new Uint8Array(answer.body);
  if (type === "application/json") {
    try {
      return JSON.parse(text());
    } catch {
      throw new CommandError(name, { kind: "unknown", message: `unreadable answer from ${name}`, value: text() });
    }
  }
  throw new CommandError(name, { kind: "unknown", message: `unexpected answer type from ${name}: ${type}`, value: text() });
}

async function send(name: string, body: BodyInit, headers: Record<string, string>): Promise<CommandResult> {
  let answer: Answer;
  try {
    answer = await transport()(name, body, headers);
  } catch (error) {
    throw new CommandError(name, { kind: "unknown", message: `couldn't reach the app for ${name}: ${String(error)}`, value: error });
  }
  return decodeAnswer(name, answer);
}

/**
 * Calls command `name` with a JSON object of named arguments. Resolves with the JSON value of
 * the answer, or a Uint8Array when the command answers with bytes. Rejects with a CommandError.
 */
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return send(name, JSON.stringify(args), { "Content-Type": "application/json" }) as Promise<T>;
}

/**
 * Calls command `name` with raw bytes as the body and string `headers` as further arguments.
 * Answers and failures as for invoke.
 */
export function invokeRaw<T = unknown>(name: string, body: Uint8Array | ArrayBuffer, headers: Record<string, string> = {}): Promise<T> {
  return send(name, body as BodyInit, { ...headers, "Content-Type": "application/octet-stream" }) as Promise<T>;
}

/** Calls a command that answers with bytes and checks that it did. */
export async function invokeBytes(name: string, args: Record<string, unknown> = {}): Promise<Uint8Array> {
  const result = await invoke(name, args);
  if (!(result instanceof Uint8Array)) {
    throw new CommandError(name, { kind: "unknown", message: `${name} answered without bytes`, value: result });
  }
  return result;
}
