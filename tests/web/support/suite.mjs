// What every browser test file sets up the same way: whether it can run here, and a server and a
// browser shared by the tests of one describe block, ended after them.
//
//   const skip = await skipReason();                       // "" or why the file is skipped
//   describe("…", { skip: skip || false }, () => {
//     const server = sharedServer(() => startServer({ pin: "4711" }));
//     const browser = sharedBrowser();
//     test("…", async () => { const page = await browser.page(); await openApp(page, server.url); });
//   });
import { after, before } from "node:test";
import { missingBrowser, openBrowser } from "./browser.mjs";

// Why the browser tests cannot run here ("" when they can); said once in the test's output, where
// CTest reads it to report the file as skipped. `more` adds a check of the file's own.
export async function skipReason(more = async () => "") {
  const reason = (await missingBrowser()) || (await more());
  if (reason) console.log(`Browser-Test übersprungen: ${reason}`);
  return reason;
}

// Stands for the value `make()` gives in a `before` hook: its members are read through, so the
// tests use it as if it were that value. `end` releases it after the block's tests.
function shared(make, end) {
  let value = null;
  before(async () => {
    value = await make();
  });
  after(async () => {
    if (value) await end(value);
    value = null;
  });
  return new Proxy({}, {
    get(_, key) {
      if (!value) throw new Error(`${String(key)} vor dem Start gelesen`);
      const member = value[key];
      return typeof member === "function" ? member.bind(value) : member;
    },
  });
}

// A server (or a pair of servers) for the block's tests: anything with stop().
export function sharedServer(start) {
  return shared(start, (server) => server.stop());
}

export function sharedBrowser() {
  return shared(openBrowser, (browser) => browser.close());
}
