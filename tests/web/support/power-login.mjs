// Web settings with a PIN for a test server. The program reads its "web.v1" settings only in the
// stored data form ({"$data": base64 of the JSON}); a plain object is ignored and the server would
// run without a PIN.
//
//   const server = await startServer({ settings: webSettings({ pin: "4711" }) });
//   await loginAs(page, server.url, "4711");
export function webSettings({ pin = "", viewRequiresLogin = false } = {}) {
  const config = { enabled: true, port: 0, allowLAN: false, publicURL: "", control: "find", pin, viewRequiresLogin,
    pushSubject: "", operatorsPublic: false };
  return { "web.v1": { $data: Buffer.from(JSON.stringify(config)).toString("base64") } };
}

// Logs the page's browser context in with the PIN (the session cookie lands in the context).
// The program hashes a PIN given in plain text shortly after its start; until then a login fails,
// so it is tried a few times within a bounded time.
export async function loginAs(page, url, pin, ms = 15000) {
  const deadline = Date.now() + ms;
  let last = "";
  while (Date.now() < deadline) {
    const answer = await page.request.post(url + "/api/login", { data: { pin } });
    if (answer.ok()) return;
    last = `${answer.status()} ${await answer.text()}`;
    await new Promise((r) => setTimeout(r, 500));
  }
  throw new Error(`Anmeldung nicht möglich: ${last}`);
}
