#pragma once
// Texts on buttons: a button takes "&" as the mark of its keyboard shortcut, so a text that holds
// one ("Verlauf & Auslöser", "DHCP & Zeit") is handed over with it doubled, and read back as shown.
//
//   button->setText(qv::buttonText("DHCP & Zeit"));           // "DHCP && Zeit"
//   qv::shownButtonText(button->text()) == "DHCP & Zeit";
#include <QString>

#include <string_view>

namespace qv {

QString buttonText(std::string_view text);
// What a button draws for its text: "&&" as "&", a single "&" (the shortcut mark) left out.
QString shownButtonText(const QString& text);

}  // namespace qv
