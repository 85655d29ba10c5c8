// The calling conventions of the command channel, as the interface uses them, for the
// end-to-end tests to drive through WebDriver. Answers are reduced to plain data the driver can
// carry back: {ok, status, type, json | bytes | text}.
(function () {
  const listeners = new Map();
  const received = [];

  window.__voltane = {
    emit(name, payload) {
      received.push({ name, payload });
      document.getElementById("events").textContent = JSON.stringify(received, null, 1);
      for (const callback of listeners.get(name) || []) callback(payload);
    },
  };

  async function answer(response) {
    const type = response.headers.get("content-type") || "";
    const result = { ok: response.ok, status: response.status, type };
    if (type.startsWith("application/json")) result.json = await response.json();
    else if (type.startsWith("application/octet-stream")) result.bytes = Array.from(new Uint8Array(await response.arrayBuffer()));
    else result.text = await response.text();
    return result;
  }

  async function invoke(name, args) {
    const response = await fetch("ipc://localhost/" + encodeURIComponent(name), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args || {}),
    });
    return answer(response);
  }

  async function invokeRaw(name, bytes, headers) {
    const response = await fetch("ipc://localhost/" + encodeURIComponent(name), {
      method: "POST",
      headers: Object.assign({ "Content-Type": "application/octet-stream" }, headers || {}),
      body: new Uint8Array(bytes),
    });
    return answer(response);
  }

  async function listen(name) {
    const id = await invoke("plugin:event|listen", { event: name });
    listeners.set(name, listeners.get(name) || []);
    return id;
  }

  window.e2e = { invoke, invokeRaw, listen, received };
})();
