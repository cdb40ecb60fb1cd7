// Servers for the start page, event list and FOH tests: a main server whose meter "Bühne" is the
// simulated meter of a second server, so a test can take that meter away (`await meterGone()`) and
// the main server sees the communication loss.
//
//   const { server, meterGone, stop } = await serverWithStoppableMeter({ pin: "4711" });
import { startServer } from "./program.mjs";

// The program reads its web settings as stored data ({"$data": base64 of the JSON}); a plain object
// there is ignored, so a PIN must be handed over in that form.
export function webSettings({ pin = "", viewRequiresLogin = false } = {}) {
  const config = { enabled: true, port: 0, allowLAN: false, publicURL: "", control: "find", pin, viewRequiresLogin,
    pushSubject: "", operatorsPublic: false };
  return { "web.v1": { $data: Buffer.from(JSON.stringify(config)).toString("base64") } };
}

export const stoppableMeterName = "Bühne";

export async function serverWithStoppableMeter({ pin = "" } = {}) {
  const second = await startServer();
  let server;
  try {
    server = await startServer({ meters: [{ name: stoppableMeterName, port: second.simPort }], settings: webSettings({ pin }) });
  } catch (failure) {
    await second.stop();
    throw failure;
  }
  return {
    server,
    meterGone: () => second.kill(),
    async stop() {
      await server.stop();
      await second.stop();
    },
  };
}
