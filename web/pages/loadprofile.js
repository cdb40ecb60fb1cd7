// Placeholder until its page is drawn.
import { h } from "../lib/dom.js";

export default {
  title: "loadprofile",
  render(main) {
    main.append(h("h1", null, "loadprofile"));
  },
};
