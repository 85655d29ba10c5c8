// What the user sees when one of the shared actions fails. Raw back-end errors are logged, never
// shown for PO-32 actions.

export const FRIENDLY_MESSAGES = {
  microphone: "I couldn't use the microphone. Check it's connected and allowed in your settings, then try again.",
  recording: "I couldn't read that recording. Turn the volume up a little and record again.",
  transferFile: "I couldn't find a PO-32 transfer in that file. Check it's a transfer or backup recording and try again.",
  saveWav: "I couldn't save the WAV. Try again, or choose a different folder.",
  preview: "I couldn't play the preview. Check your audio output and try again.",
  play: "I couldn't make the sounds. Try again.",
  playInBrowser: "Play needs the app, not the browser.",
  mtpresetImport: "I couldn't read that .mtpreset file. Check it's a Microtonic preset and try again.",
  mtdrumImport: "I couldn't read a Microtonic drum patch from that. Check it's a .mtdrum file or the patch text and try again.",
  exportKit: "I couldn't export the kit. Try again, or choose a different folder.",
  exportMicrotonic: "I couldn't save the Microtonic presets. Try again, or choose a different folder.",
  onlineService: "I couldn't reach Kestrel Network. Check you're online and try again.",
  publish: "I couldn't publish. Check you're online and try again.",
  updateDownload: "I couldn't download the update. Check you're online and try again.",
} as const;

export type FriendlyKey = keyof typeof FRIENDLY_MESSAGES;

/** "I couldn't send {what}. …" */
export function sendMessage(what: string): string {
  return `I couldn't send ${what}. Check your audio output is working and try again.`;
}

/** "I couldn't add “{name}” to the Library. …" */
export function addFromOnlineMessage(name: string): string {
  return `I couldn't add “${name}” to the Library. Check you're online and try again.`;
}
