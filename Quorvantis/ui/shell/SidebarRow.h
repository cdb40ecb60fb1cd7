#pragma once
// One area entry of the sidebar: the symbol, the title in medium weight, the subtitle in caption
// size and its colour, cut to one line, and the badge (none at 0). On the selected row the title
// and subtitle take a colour that reads on the selection background.
#include <QColor>
#include <QWidget>

#include "Quorvantis/ui/shell/SidebarEntries.h"

class QLabel;
class QPalette;

namespace qv {

class SidebarRow : public QWidget {
    Q_OBJECT
public:
    explicit SidebarRow(const SidebarEntry& entry, QWidget* parent = nullptr);
    // Shows the entry's subtitle, colour and badge (the title and page stay).
    void show(const SidebarEntry& entry);
    // Marks the row as the list's selected one (or not) and colours its texts for that background.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* badge() const { return badge_; }
    // The colour name of a tone.
    static QString toneColour(SidebarTone tone);
    // The text colour on the palette's selection background: its highlighted-text colour where that
    // reaches a contrast of 4.5:1, else black or white, whichever stands out more.
    static QColor selectedTextColour(const QPalette& palette);
    // The contrast ratio of two colours by their relative luminance, 1 to 21.
    static double contrastRatio(const QColor& a, const QColor& b);

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* badge_;
    SidebarTone tone_ = SidebarTone::secondary;
    bool selected_ = false;

    void applyColours();
};

}  // namespace qv
