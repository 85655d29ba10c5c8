// The open dialogs, newest on top. Esc closes only the topmost one; a held Esc (auto-repeat, or
// another keydown before the key came up) does not go on to close the next.

export interface DialogHandle {
  id: number;
  close: () => void;
}

export class DialogStack {
  private stack: DialogHandle[] = [];
  private nextId = 1;
  private escapeHeld = false;

  /** Registers an opened dialog; returns the function to call when it closes by other means. */
  open(close: () => void): () => void {
    const handle = { id: this.nextId++, close };
    this.stack.push(handle);
    return () => {
      this.stack = this.stack.filter((h) => h !== handle);
    };
  }

  get size(): number {
    return this.stack.length;
  }

  /**
   * Handles an Esc key press: closes the top dialog and returns true, or returns false when
   * there is none or the key is being held.
   */
  escapeDown(repeat: boolean): boolean {
    if (repeat || this.escapeHeld) return false;
    this.escapeHeld = true;
    const top = this.stack.pop();
    if (!top) return false;
    top.close();
    return true;
  }

  escapeUp(): void {
    this.escapeHeld = false;
  }
}

export const dialogStack = new DialogStack();
