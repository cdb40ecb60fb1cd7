#pragma once
// Pictures of the running program for checks from outside: when QUORVANTIS_SNAPSHOTS names a folder,
// the desktop program waits QUORVANTIS_SNAPSHOT_DELAY seconds (default 3) after the main window
// appeared, then opens every sidebar entry in turn, then walks each network page (every tab as
// "<page>: <tab>", every item of a tab's strip as "<page>: <tab>: <item>", the adapter popover as
// "<page>: Adapter", the editor of each configured device after its connection test answered, up
// to 5 s, as "<page>: Gerät <name>"), then the patch page's USB stick sheet (while no other sheet
// is open), then takes every sheet open on the main window (titled by its window title), then
// every tab of the settings window, and writes "<NN>.png" (the window as drawn) and "<NN>.txt" (the
// entry's title, then every visible text of the page, one per line, a picker by its chosen item)
// into the folder; "abgeschnitten" lists "<NN>: text" for every one-line text that its label
// cannot show in full (too narrow or too low for it, or clipped by a container or the window's
// edge; a text a scroll area can scroll into sight does not count); with
// QUORVANTIS_SNAPSHOT_AGAIN (seconds) the first meter's page once more after that pause, titled
// "<name> (später)"; finally an empty "fertig". Without the variable nothing happens.
#include <string>
#include <vector>

class QWidget;

namespace qv {

class MainWindow;

class WindowSnapshots {
public:
    WindowSnapshots() = delete;

    // Arms the snapshots for the window when the variable is set.
    static void armFromEnvironment(MainWindow& window);

    // The one-line texts of tab bars, labels and buttons in `window` (shown) that are not seen in
    // full, in widget order; labels that elide on purpose ("…") are left out.
    static std::vector<std::string> cutTexts(const QWidget& window);
};

}  // namespace qv
