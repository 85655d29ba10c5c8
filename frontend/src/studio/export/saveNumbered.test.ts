import { describe, expect, it } from "vitest";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { presetFileNames } from "./fileNames";
import { saveNumberedSet, type NewFileWriter } from "./saveNumbered";

/** A Downloads folder in memory; `failOn` makes the save of that name fail outright. */
function folder(existing: readonly string[] = [], failOn?: string) {
  const files = new Set(existing);
  const writer: NewFileWriter = {
    create: async (name) => {
      if (name === failOn) throw new Error("disk full");
      if (files.has(name)) return { created: false };
      files.add(name);
      return { created: true, path: `/home/u/Downloads/${name}` };
    },
    remove: async (name) => {
      files.delete(name);
    },
  };
  return { files, writer };
}

const names = (copy: number) => presetFileNames("My/Kit", false, copy);
const bytes = [new Uint8Array([1]), new Uint8Array([2])];

describe("saving a numbered set", () => {
  it("uses the plain names first and numbers the next export (2)", async () => {
    const { files, writer } = folder();
    expect(await saveNumberedSet(names, bytes, writer)).toEqual({ copy: 1, paths: ["/home/u/Downloads/My_Kit 1-8.mtpreset", "/home/u/Downloads/My_Kit 9-16.mtpreset"] });
    expect((await saveNumberedSet(names, bytes, writer)).copy).toBe(2);
    expect([...files].sort()).toEqual(["My_Kit (2) 1-8.mtpreset", "My_Kit (2) 9-16.mtpreset", "My_Kit 1-8.mtpreset", "My_Kit 9-16.mtpreset"]);
  });

  it("takes back the part of a set it wrote before meeting a taken name", async () => {
    // Only the second file of the plain set is taken: the first is written, then removed again.
    const { files, writer } = folder(["My_Kit 9-16.mtpreset", "My_Kit (2) 9-16.mtpreset"]);
    expect((await saveNumberedSet(names, bytes, writer)).copy).toBe(3);
    expect([...files].sort()).toEqual(["My_Kit (2) 9-16.mtpreset", "My_Kit (3) 1-8.mtpreset", "My_Kit (3) 9-16.mtpreset", "My_Kit 9-16.mtpreset"]);
  });

  it("gives up after 99 copies, leaving nothing of its own behind", async () => {
    const taken = Array.from({ length: 99 }, (_, i) => names(i + 1)[1]);
    const { files, writer } = folder(taken);
    const saving = saveNumberedSet(names, bytes, writer);
    await expect(saving).rejects.toThrow(new UserFacingError("Downloads already holds 99 copies of these presets"));
    await expect(saving).rejects.toBeInstanceOf(UserFacingError);
    expect([...files].sort()).toEqual([...taken].sort());
  });

  it("removes what it wrote when a save fails for another reason, and passes the failure on", async () => {
    const { files, writer } = folder([], "My_Kit 9-16.mtpreset");
    await expect(saveNumberedSet(names, bytes, writer)).rejects.toThrow("disk full");
    expect(files.size).toBe(0);
  });
});
