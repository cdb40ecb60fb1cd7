#pragma once
// One area entry of the sidebar: the symbol, the title in medium weight, the subtitle in caption
// size and its colour, cut to one line, and the badge (none at 0).
#include <QWidget>

#include "Quorvantis/ui/shell/SidebarEntries.h"

class QLabel;

namespace qv {

class SidebarRow : public QWidget {
    Q_OBJECT
public:
    explicit SidebarRow(const SidebarEntry& entry, QWidget* parent = nullptr);
    // Shows the entry's subtitle, colour and badge (the title and page stay).
    void show(const SidebarEntry& entry);

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* badge() const { return badge_; }
    // The colour name of a tone.
    static QString toneColour(SidebarTone tone);

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* badge_;
};

}  // namespace qv
