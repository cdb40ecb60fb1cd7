// An address the server hands to the app whose page this version does not have yet.
import { h } from "../lib/dom.js";

export default {
  title: "Nicht verfügbar",
  render(main) {
    main.append(
      h("h1", null, "Diese Seite gibt es in dieser Version noch nicht"),
      h("p", null, h("a", { href: "/#/" }, "Zur Übersicht")));
  },
};
