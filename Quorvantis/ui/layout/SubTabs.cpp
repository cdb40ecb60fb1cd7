#include "Quorvantis/ui/layout/SubTabs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/layout/SubTabChoice.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

std::optional<std::string> storedTitle(const std::string& key) {
    auto value = UserDefaults::standard().get(SubTabChoice::storeKey(key));
    if (value && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

}  // namespace

SubTabs::SubTabs(std::string key, std::vector<Item> items, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), group_(new QButtonGroup(this)), strip_(new QHBoxLayout),
      pageBox_(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The segments at their own size, centred, 8 points above and below.
    strip_->setContentsMargins(0, 8, 0, 8);
    strip_->setSpacing(0);
    auto* stripRow = new QHBoxLayout;
    stripRow->addStretch();
    stripRow->addLayout(strip_);
    stripRow->addStretch();
    layout->addLayout(stripRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    pageBox_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(pageBox_, 1);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id < 0 || id >= static_cast<int>(segmentTitles_.size())) return;
        choose(segmentTitles_[static_cast<std::size_t>(id)]);
    });
    setItems(std::move(items));
}

void SubTabs::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    const auto now = titles();
    if (now != segmentTitles_) {
        for (auto* button : group_->buttons()) {
            group_->removeButton(button);
            strip_->removeWidget(button);
            delete button;
        }
        segmentTitles_ = now;
        for (std::size_t i = 0; i < segmentTitles_.size(); ++i) {
            auto* segment = new QPushButton(buttonText(segmentTitles_[i]));
            segment->setCheckable(true);
            segment->setProperty("segment", true);
            group_->addButton(segment, static_cast<int>(i));
            strip_->addWidget(segment);
        }
    }
    showChoice(false);
}

void SubTabs::refresh() { showChoice(true); }

std::vector<std::string> SubTabs::titles() const {
    std::vector<std::string> out;
    for (const auto& item : items_) out.push_back(item.title);
    return out;
}

std::string SubTabs::selection() const { return SubTabChoice::resolve(titles(), storedTitle(key_)).selection; }

std::vector<QAbstractButton*> SubTabs::segments() const {
    std::vector<QAbstractButton*> out;
    for (std::size_t i = 0; i < segmentTitles_.size(); ++i) out.push_back(group_->button(static_cast<int>(i)));
    return out;
}

void SubTabs::choose(const std::string& title) {
    UserDefaults::standard().set(SubTabChoice::storeKey(key_), title);
    showChoice(false);
}

void SubTabs::showChoice(bool refreshKept) {
    const auto choice = SubTabChoice::resolve(titles(), storedTitle(key_));
    if (choice.index) {
        if (auto* segment = group_->button(static_cast<int>(*choice.index))) segment->setChecked(true);
    }
    const std::string wanted = choice.index ? choice.selection : std::string();
    if (page_ && choice.index && wanted == pageTitle_) {
        if (auto* live = dynamic_cast<LivePage*>(page_); live && refreshKept) live->refresh();
        return;
    }
    if (page_) {
        pageBox_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    pageTitle_.clear();
    if (!choice.index) return;
    const auto& item = items_[*choice.index];
    page_ = item.make ? item.make() : new QWidget;
    pageTitle_ = wanted;
    pageBox_->addWidget(page_, 1);
}

}  // namespace qv
