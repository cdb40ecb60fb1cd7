#pragma once
// Pictures of the running program for checks from outside: when QUORVANTIS_SNAPSHOTS names a folder,
// the desktop program waits QUORVANTIS_SNAPSHOT_DELAY seconds (default 3) after the main window
// appeared, then opens every sidebar entry in turn, then every tab of the settings window, and
// writes "<NN>.png" (the window as drawn) and "<NN>.txt" (the entry's title, then every visible
// text of the page, one per line) into the folder; "abgeschnitten" lists "<NN>: text" for every
// one-line text that its label cannot show in full; with QUORVANTIS_SNAPSHOT_AGAIN (seconds) the
// first meter's page once more after that pause, titled "<name> (später)"; finally an empty
// "fertig". Without the variable nothing happens.
namespace qv {

class MainWindow;

class WindowSnapshots {
public:
    WindowSnapshots() = delete;

    // Arms the snapshots for the window when the variable is set.
    static void armFromEnvironment(MainWindow& window);
};

}  // namespace qv
