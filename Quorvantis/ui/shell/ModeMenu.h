#pragma once
// The menu "Betriebsart": run standalone or as a client of a server. Choosing the other mode asks
// first (or says that no server is set up), stores the mode and starts the program anew.
#include <QMenu>

#include <functional>
#include <string>

namespace qv {

class ModeMenu : public QMenu {
    Q_OBJECT
public:
    explicit ModeMenu(QWidget* parent = nullptr);

    void choose(bool client);

    // Asks with the message, the informative text and the buttons (first is the default); returns
    // the index of the chosen button. A message box unless replaced (tests).
    std::function<int(const std::string& message, const std::string& informative, const QStringList& buttons)> ask;
    // Starts the new copy and ends this one. Replaced in tests.
    std::function<void()> restart;
};

}  // namespace qv
