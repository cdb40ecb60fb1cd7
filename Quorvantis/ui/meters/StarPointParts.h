#pragma once
// The small pieces of the star-point tab: InfoCard (a titled card with a three-step lamp and a
// border tinted by its level), BigValue (a large figure over its caption) and StarPointLens (the
// target view: rings for 2, 5 and 10 V and the star point as a red dot, kept inside the 10 V ring).
#include <QFrame>
#include <QString>

#include <optional>
#include <string_view>

#include "Quorvantis/meters/PhasorSet.h"
#include "Quorvantis/power/PowerOverviewRules.h"

class QLabel;
class QVBoxLayout;

namespace qv {

class InfoCard : public QFrame {
    Q_OBJECT
public:
    // Takes `content` as the card's body.
    InfoCard(const QString& title, std::string_view icon, std::optional<StatusLevel> level, QWidget* content,
             QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    std::optional<StatusLevel> level() const { return level_; }
    // The lamp; none for a card without a level.
    QWidget* lamp() const { return lamp_; }

private:
    QString title_;
    std::optional<StatusLevel> level_;
    QWidget* lamp_ = nullptr;
};

class BigValue : public QWidget {
    Q_OBJECT
public:
    BigValue(const QString& value, const QString& caption, QWidget* parent = nullptr);
    QString value() const;
    QString caption() const;

private:
    QLabel* value_;
    QLabel* caption_;
};

class StarPointLens : public QWidget {
    Q_OBJECT
public:
    explicit StarPointLens(PhasorSet::Pair offset, QWidget* parent = nullptr);
    PhasorSet::Pair offset() const { return offset_; }
    QSize sizeHint() const override { return {130, 130}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PhasorSet::Pair offset_;
};

// A caption line (small, wrapping), optionally in a colour.
QLabel* starPointCaption(const QString& text, const QString& colour = {});

}  // namespace qv
