// Placeholder until its page is drawn.
import { h } from "../lib/dom.js";

export default {
  title: "push",
  render(main) {
    main.append(h("h1", null, "push"));
  },
};
