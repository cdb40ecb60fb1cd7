#pragma once
// The coloured dot of a meter's connection status, the same wherever a meter is listed: green
// "Online", orange "Verbinde …", red with the error's text, grey "Getrennt" (the hover text).
#include <QWidget>

#include <string>

#include "Quorvantis/meters/MeterStatus.h"

namespace qv {

class StatusDot : public QWidget {
    Q_OBJECT
public:
    enum class Tint { green, orange, red, grey };

    explicit StatusDot(const MeterStatus& status = MeterStatus::idle(), QWidget* parent = nullptr);

    void setStatus(const MeterStatus& status);
    const MeterStatus& status() const { return status_; }

    static Tint tint(const MeterStatus& status);
    static std::string hoverText(const MeterStatus& status);
    static QColor colour(Tint tint);

    QSize sizeHint() const override { return {9, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeterStatus status_;
};

}  // namespace qv
