// Placeholder until its page is drawn.
import { h } from "../lib/dom.js";

export default {
  title: "meter",
  render(main) {
    main.append(h("h1", null, "meter"));
  },
};
