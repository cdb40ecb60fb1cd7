#pragma once
// The panel over the DMX channel grid while one channel is picked: what fixture sits there, which
// of its channels this is, where it is patched and a strip with the values of all its channels;
// otherwise that no fixture is patched there. It holds no state: the grid builds it anew with
// fresh values on every redraw. Its close button calls `close`.
#include <QFrame>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace qv {

class ChannelPreview : public QFrame {
    Q_OBJECT
public:
    ChannelPreview(int channel, std::optional<PatchFixture> fixture, std::vector<std::uint8_t> data,
                   std::function<void()> close, QWidget* parent = nullptr);

    // The texts shown, top to bottom (heading parts, channel line, patch line), for checks.
    QStringList lines() const;
    // The strip's chips as "label value", the picked one marked with a leading "*".
    QStringList chips() const;
    QToolButton* closeButton() const { return close_; }
    QScrollArea* strip() const { return strip_; }

private:
    QStringList lines_;
    QStringList chips_;
    QToolButton* close_ = nullptr;
    QScrollArea* strip_ = nullptr;
};

}  // namespace qv
