#include "Quorvantis/ui/shell/ModeMenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/shell/ModeChoice.h"
#include "Quorvantis/shell/Relaunch.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"

namespace qv {

ModeMenu::ModeMenu(QWidget* parent) : QMenu(QStringLiteral("Betriebsart"), parent) {
    const bool client = ClientMode::active();
    addAction(q(ModeChoice::standaloneTitle(client)), this, [this] { choose(false); });
    addAction(q(ModeChoice::clientTitle(client)), this, [this] { choose(true); });
    addSeparator();
    addAction(QStringLiteral("Server-Einstellungen …"), this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("settings"));
    });

    ask = [this](const std::string& message, const std::string& informative, const QStringList& buttons) {
        QMessageBox box(this);
        box.setText(q(message));
        box.setInformativeText(q(informative));
        std::vector<QPushButton*> added;
        for (const auto& title : buttons) added.push_back(box.addButton(title, QMessageBox::ActionRole));
        box.setDefaultButton(added.front());
        box.exec();
        for (std::size_t i = 0; i < added.size(); ++i)
            if (box.clickedButton() == added[i]) return static_cast<int>(i);
        return -1;
    };
    restart = [] {
        // Whatever the start of the new copy gives, this one ends; the stored mode holds next time.
        Relaunch::afterExit({});
        QApplication::quit();
    };
}

void ModeMenu::choose(bool client) {
    const auto url = ClientMode::serverURL();
    switch (ModeChoice::choose(client, ClientMode::active(), url)) {
    case ModeChoice::Step::nothing: return;
    case ModeChoice::Step::serverMissing: {
        const auto notice = ModeChoice::serverMissing();
        if (ask(notice.message, notice.informative, {QStringLiteral("Einstellungen öffnen"), QStringLiteral("Abbrechen")}) == 0)
            if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("settings"));
        return;
    }
    case ModeChoice::Step::confirm: break;
    }
    const auto question = ModeChoice::confirmation(client, url);
    if (ask(question.message, question.informative,
            {QStringLiteral("Umstellen und neu starten"), QStringLiteral("Abbrechen")}) != 0)
        return;
    ModeChoice::store(client);
    if (restart) restart();
}

}  // namespace qv
