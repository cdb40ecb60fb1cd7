#pragma once
// The program's windows by id ("main", "settings", "manual", "bigscreen", "server"), optionally
// with a value (the big screen's "all" or a site id). Opening a window that is already open brings
// it to the front; a closed window is made anew the next time.
//
//   registry.add("settings", [](const QString&) { return new SettingsWindow; });
//   registry.open("bigscreen", "all");
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <utility>

namespace qv {

class WindowRegistry {
public:
    using Factory = std::function<QWidget*(const QString& value)>;

    // The registry does not own the windows it is given; windows it makes close and delete themselves.
    void add(const QString& id, Factory factory);
    // A window that exists for the whole run (the main window).
    void addExisting(const QString& id, QWidget* window);
    // Shows and raises the window; false for an id without a factory.
    bool open(const QString& id, const QString& value = {});
    QWidget* window(const QString& id, const QString& value = {}) const;

    // The registry the desktop program opens windows through; none in tests that do not set it.
    static WindowRegistry* shared();
    static void setShared(WindowRegistry* registry);

private:
    std::map<QString, Factory> factories_;
    std::map<std::pair<QString, QString>, QPointer<QWidget>> open_;
};

}  // namespace qv
