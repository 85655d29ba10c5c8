// The app on a sound server of its own, past its first run: where every test that plays or
// records real audio starts. A launch that fails part-way leaves nothing running.
import { launchApp } from "./app.mjs";
import { startSoundServer } from "./soundServer.mjs";
import { uiDriver } from "./ui.mjs";

export async function launchWithSound({ channels = 1 } = {}) {
  const sound = await startSoundServer({ channels });
  let app;
  try {
    app = await launchApp({ testPage: false, soundServer: sound });
    const ui = uiDriver(app);
    await ui.completeFirstRun();
    return { sound, app, ui };
  } catch (error) {
    await app?.close();
    await sound.stop();
    throw error;
  }
}
