// Driving the real interface (no test helpers in the page): find elements by their test ids,
// click them, call the shell the way the interface does, keep pictures of the window.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { until, artifacts } from "./app.mjs";

export function uiDriver(app) {
  const present = (id) => app.session.execute(`return !!document.querySelector(arguments[0]);`, [`[data-testid="${id}"]`]);
  const waitFor = (id, timeoutMs = 20000) => until(() => present(id), `[data-testid=${id}]`, timeoutMs);

  return {
    present,
    waitFor,

    // Clicks an element by test id; for a checkbox-like wrapper, its input.
    async click(id) {
      await waitFor(id);
      const done = await app.session.execute(
        `const el = document.querySelector(arguments[0]);
         const target = el.matches('input,button,a') ? el : (el.querySelector('input,button') ?? el);
         target.click();
         return true;`,
        [`[data-testid="${id}"]`],
      );
      assert.equal(done, true);
    },

    // Clicks an element as real pointer input through the driver, which the web view counts as
    // the user's gesture: what may only start on one (audio) needs this rather than `click`.
    async tap(id) {
      await waitFor(id);
      const element = await app.session.call("POST", "/element", { using: "css selector", value: `[data-testid="${id}"]` });
      // The page scrolls inside its own panes, which the driver does not scroll for a click.
      await app.session.execute("arguments[0].scrollIntoView({ block: 'center', inline: 'center' });", [element]);
      await app.session.call("POST", `/element/${Object.values(element)[0]}/click`, {});
    },

    text: () => app.session.execute("return document.body.innerText;"),

    // The text an element shows (innerText), or its value for a form field.
    async textOf(id) {
      await waitFor(id);
      return app.session.execute(
        `const el = document.querySelector(arguments[0]); return el.matches('input,textarea') ? el.value : el.innerText;`,
        [`[data-testid="${id}"]`],
      );
    },

    // Types `text` into the field with test id `id` (or the field inside it) as real key presses;
    // "\uE007" is Enter. The field's old text is selected first, so the typing replaces it.
    async type(id, text, { replace = true } = {}) {
      await waitFor(id);
      const element = await app.session.call("POST", "/element", {
        using: "css selector",
        value: `[data-testid="${id}"]:is(input,textarea), [data-testid="${id}"] :is(input,textarea)`,
      });
      const ref = Object.values(element)[0];
      if (replace) await app.session.execute("arguments[0].select();", [element]);
      await app.session.call("POST", `/element/${ref}/value`, { text });
    },

    // Hands a file named `name` holding `text` to the file input with test id `id`, as the
    // system's file chooser would once the user picked it.
    async chooseFile(id, name, text) {
      await waitFor(id);
      await app.session.execute(
        `const input = document.querySelector(arguments[0]);
         const files = new DataTransfer();
         files.items.add(new File([arguments[2]], arguments[1]));
         input.files = files.files;
         input.dispatchEvent(new Event("change", { bubbles: true }));`,
        [`[data-testid="${id}"]`, name, text],
      );
    },

    // Presses keys as the user would: `keys` is a list of WebDriver key values pressed in order
    // and released in reverse (e.g. ["\uE008", "P"] for Shift+P).
    async press(...keys) {
      const down = keys.map((value) => ({ type: "keyDown", value }));
      const up = [...keys].reverse().map((value) => ({ type: "keyUp", value }));
      await app.session.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
      await app.session.call("DELETE", "/actions");
    },

    // Calls a shell command from the page, as the interface's own channel does. The answer is
    // not awaited when `detach` is set: for commands that end the page, such as closing the window.
    shell(name, args = {}, { detach = false } = {}) {
      const call = `fetch("ipc://localhost/" + encodeURIComponent(arguments[0]), { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(arguments[1]) })`;
      if (detach) return app.session.execute(`setTimeout(() => ${call}, 300); return true;`, [name, args]);
      return app.session.executeAsync(`${call}.then((r) => r.text()).then(arguments[2], (e) => arguments[2]("failed: " + e));`, [name, args]);
    },

    // Saves the window's picture, as the X server has it, in the artifacts folder.
    async keepScreenshot(name) {
      const bytes = await app.session.executeAsync(
        `fetch("ipc://localhost/e2e_window_png", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
           .then((r) => r.arrayBuffer())
           .then((b) => arguments[0](Array.from(new Uint8Array(b))), () => arguments[0](null));`,
      );
      if (bytes) writeFileSync(join(artifacts, `${name}.png`), Buffer.from(bytes));
    },

    // Answers the first-run dialogs of a new profile: the PO-32, the acknowledgement, no analytics.
    async completeFirstRun() {
      await waitFor("device-picker");
      await this.click("device-choice-po32");
      await this.click("device-picker-continue");
      for (const id of ["first-run-unofficial", "first-run-terms"]) await this.click(id);
      await this.click("first-run-accept");
      if (await waitFor("analytics-dialog", 5000).then(() => true, () => false)) await this.click("analytics-no");
      await waitFor("page-studio");
    },
  };
}

// The shell's session log of `app` (every line written so far).
export function sessionLog(app) {
  try {
    return readFileSync(join(app.logDir, "session.log"), "utf8");
  } catch {
    return "";
  }
}
