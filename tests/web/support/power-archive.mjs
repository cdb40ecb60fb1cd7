// Minute rows of the energy archive as the program stores them, for tests that need a load profile
// of past days: one day file per key and UTC day under "Archiv/<yyyy-mm-dd>/" in the data folder.
//
//   const files = archiveFiles({ key: "meter:ABC", name: "Bühne", from, to, watts: (t) => 20000 });
//   await startServer({ files });
const channels = [19000, 19002, 19004, 19012, 19014, 19016, 19018, 19020, 19022, 19024, 19026, 19044, 19046,
  19048, 19050, 19110, 19112, 19114, 19116, 19118, 19120, 90000];

// Minutes [from, to) (seconds since 1970) of one key; `watts(minuteStartSeconds)` gives the active
// power Σ of a minute, the other channels stay empty ("-").
export function archiveFiles({ key, name, from, to, watts }) {
  const files = {};
  const fileName = key.replace(":", "_").replaceAll(":", "-").replaceAll("/", "-") + ".txt";
  const header = `# Quorvantis Minutenwerte 1\t${key}\t${name}\n# t n e ${channels.join(" ")}\n`;
  let energy = 1_000_000;
  for (let minute = Math.floor(from / 60); minute < Math.floor(to / 60); minute++) {
    const day = new Date(minute * 60_000).toISOString().slice(0, 10);
    const path = `Archiv/${day}/${fileName}`;
    const w = watts(minute * 60);
    energy += w / 60;
    const values = channels.map((c) => (c === 19026 ? w.toFixed(1) : "-"));
    files[path] = (files[path] ?? header) + `${minute} 30 ${energy.toFixed(1)} ${values.join(" ")}\n`;
  }
  return files;
}
