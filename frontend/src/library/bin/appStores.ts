import type { AppStore } from "./appStore";

// The app stores whose items the bin can give back, by name. Pages that own a store register it
// when they load.

export class AppStores {
  private readonly stores = new Map<string, AppStore>();

  constructor(stores: readonly AppStore[] = []) {
    for (const store of stores) this.register(store);
  }

  register<R>(store: AppStore<R>): void {
    this.stores.set(store.name, store as unknown as AppStore);
  }

  get(name: string): AppStore | undefined {
    return this.stores.get(name);
  }

  all(): AppStore[] {
    return [...this.stores.values()];
  }
}
