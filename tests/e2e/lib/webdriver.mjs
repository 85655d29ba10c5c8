// A minimal WebDriver client over WebKitWebDriver's HTTP JSON protocol: just the calls the
// end-to-end tests need.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(60000),
  });
  const data = await response.json();
  if (!response.ok) {
    const error = new Error(`WebDriver ${method} ${path} failed: ${JSON.stringify(data.value)}`);
    error.webdriver = data.value;
    throw error;
  }
  return data.value;
}

// Starts WebKitWebDriver with `env` (the app it launches inherits it) and waits until it answers.
export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  driver.stdout.on("data", (chunk) => (output += chunk));
  driver.stderr.on("data", (chunk) => (output += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended early:\n${output}`);
    try {
      await request(base, "GET", "/status");
      return { base, process: driver, output: () => output };
    } catch {
      await sleep(100);
    }
  }
  driver.kill();
  throw new Error(`WebKitWebDriver did not answer on port ${port}:\n${output}`);
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(driver, binary, args = ["--automation"]) {
    const value = await request(driver.base, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    return new Session(driver.base, value.sessionId);
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  // Runs `script` as the body of an async function whose last argument is the callback.
  executeAsync(script, args = []) {
    return this.call("POST", "/execute/async", { script, args });
  }

  execute(script, args = []) {
    return this.call("POST", "/execute/sync", { script, args });
  }

  windowRect() {
    return this.call("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.call("POST", "/window/rect", rect);
  }

  navigate(url) {
    return this.call("POST", "/url", { url });
  }

  title() {
    return this.call("GET", "/title");
  }

  // The view's contents as PNG bytes.
  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }

  async close() {
    await request(this.base, "DELETE", `/session/${this.id}`).catch(() => {});
  }
}
