// A main server whose meter "Bühne" is the simulated meter of a second server, so a test can take
// that meter away (`await meterGone()`) and the main server sees the communication loss.
//
//   const { server, meterGone, stop } = await serverWithStoppableMeter({ pin: "4711" });
import { startServer } from "./program.mjs";

export const stoppableMeterName = "Bühne";

export async function serverWithStoppableMeter({ pin = "" } = {}) {
  const second = await startServer();
  let server;
  try {
    server = await startServer({ meters: [{ name: stoppableMeterName, port: second.simPort }], pin });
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
