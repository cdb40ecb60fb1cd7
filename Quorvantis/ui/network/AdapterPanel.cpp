#include "Quorvantis/ui/network/AdapterPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/AdapterPanelRules.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/UnaddressedAdapters.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

AdapterPanel::Search& searchOverride() {
    static AdapterPanel::Search search;
    return search;
}

std::optional<std::string> findSettingsProgram() {
    const char* path = std::getenv("PATH");
    return unaddressed::settingsProgram(path ? path : "");
}

QLabel* caption(const QString& text, bool secondary = true) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    if (secondary) label->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    return label;
}

void clearLayout(QVBoxLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // Out of the panel at once (a signal of one of its controls may be running); gone later.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

constexpr const char* orange = "color: #ff9500;";

}  // namespace

void AdapterPanel::setSearchForTests(Search search) { searchOverride() = std::move(search); }

AdapterPanel::AdapterPanel(NetworkMonitor& net, DeviceStore& store, std::function<void()> close, QWidget* parent)
    : QWidget(parent), net_(net), store_(store), close_(std::move(close)), client_(ClientMode::active()),
      settingsProgram_(client_ ? std::nullopt : findSettingsProgram()) {
    setObjectName(QStringLiteral("adapterPanel"));
    setFixedWidth(560);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(q(adapterpanel::title(client_)));
    title->setObjectName(QStringLiteral("title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch();
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setText(QStringLiteral("\u21BB"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(q(adapterpanel::refreshTooltip));
    setSymbol(refresh, "arrow.clockwise");
    connect(refresh, &QToolButton::clicked, this, [this] { refreshAdapters(); });
    header->addWidget(refresh);
    stack->addLayout(header);

    auto* explanation = caption(q(adapterpanel::explanation));
    explanation->setObjectName(QStringLiteral("explanation"));
    stack->addWidget(explanation);

    boxes_ = new QVBoxLayout;
    boxes_->setSpacing(10);
    stack->addLayout(boxes_);

    overlap_ = new QLabel;
    overlap_->setObjectName(QStringLiteral("overlapWarning"));
    overlap_->setWordWrap(true);
    overlap_->setStyleSheet(QString::fromLatin1(orange));
    setSymbol(overlap_, adapterpanel::warningSymbol);
    stack->addWidget(overlap_);

    unaddressed_ = new QWidget;
    unaddressed_->setObjectName(QStringLiteral("unaddressed"));
    new QVBoxLayout(unaddressed_);
    unaddressed_->layout()->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(unaddressed_);

    // The VLAN help: how to make a VLAN adapter on this system.
    vlanHelpBox_ = new QFrame;
    vlanHelpBox_->setObjectName(QStringLiteral("vlanHelp"));
    vlanHelpBox_->setStyleSheet(
        QStringLiteral("#vlanHelp { background: rgba(128, 128, 128, 20); border-radius: 8px; }"));
    auto* help = new QVBoxLayout(vlanHelpBox_);
    help->setContentsMargins(8, 8, 8, 8);
    help->setSpacing(6);
    auto* helpHeading = caption(q(unaddressed::vlanHeading), false);
    QFont semibold = helpHeading->font();
    semibold.setWeight(QFont::DemiBold);
    helpHeading->setFont(semibold);
    help->addWidget(helpHeading);
    auto* steps = caption(q(unaddressed::vlanSteps));
    steps->setObjectName(QStringLiteral("vlanSteps"));
    help->addWidget(steps);
    if (settingsProgram_) {
        auto* open = new QPushButton(q(unaddressed::vlanSettingsTitle));
        open->setObjectName(QStringLiteral("vlanSettings"));
        connect(open, &QPushButton::clicked, this, [this] { openSystemSettings(); });
        help->addWidget(open, 0, Qt::AlignLeft);
    }
    vlanHelpBox_->hide();
    stack->addWidget(vlanHelpBox_);

    auto* footer = new QHBoxLayout;
    if (client_) {
        if (adapterpanel::serverManagesNetwork(RemoteClient::shared().serverInfo)) {
            auto* server = new QPushButton(q(adapterpanel::serverNetworkTitle));
            server->setObjectName(QStringLiteral("serverNetwork"));
            server->setToolTip(q(adapterpanel::serverNetworkTooltip));
            // The server's own network screen is not part of this program yet: the sheet says so.
            connect(server, &QPushButton::clicked, this, [this] {
                QDialog sheet(this);
                auto* layout = new QVBoxLayout(&sheet);
                layout->addWidget(new NotBuiltPage(QStringLiteral("Pi-Netzwerk")));
                sheet.exec();
            });
            footer->addWidget(server);
        }
    } else {
        auto* vlan = new QPushButton(q(adapterpanel::vlanTitle));
        vlan->setObjectName(QStringLiteral("vlanToggle"));
        vlan->setToolTip(q(adapterpanel::vlanTooltip));
        connect(vlan, &QPushButton::clicked, this, [this] {
            vlanHelp_ = !vlanHelp_;
            vlanHelpBox_->setVisible(vlanHelp_);
        });
        footer->addWidget(vlan);
    }
    auto* wired = new QPushButton(q(adapterpanel::allWiredTitle));
    wired->setObjectName(QStringLiteral("allWired"));
    wired->setToolTip(q(adapterpanel::allWiredTooltip));
    connect(wired, &QPushButton::clicked, this, [this] {
        choice_.tickAllWired(net_.interfaces());
        render();
    });
    footer->addWidget(wired);
    footer->addStretch();
    auto* cancel = new QPushButton(q(adapterpanel::cancelTitle));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (close_) close_();
    });
    footer->addWidget(cancel);
    apply_ = new QPushButton(q(adapterpanel::applyTitle));
    apply_->setObjectName(QStringLiteral("apply"));
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    footer->addWidget(apply_);
    stack->addLayout(footer);

    load();
}

AdapterPanel::~AdapterPanel() { *alive_ = false; }

void AdapterPanel::load() {
    if (!client_) startSearch();
    choice_ = AdapterChoice::load(net_.config(), net_.activeInterfaces());
    render();
}

void AdapterPanel::refreshAdapters() {
    // The monitor takes the fresh list as it does when adapters come and go.
    if (!client_) net_.checkInterfaceChanges();
    load();
}

void AdapterPanel::startSearch() {
    std::set<std::string> known;
    for (const auto& adapter : net_.interfaces()) known.insert(adapter.name);
    Search search = searchOverride() ? searchOverride() : Search(unaddressed::search);
    QPointer<AdapterPanel> self(this);
    std::weak_ptr<bool> alive = alive_;
    runInBackground([search, known] { return search(known); },
                    [self, alive](std::vector<NetInterface::Adapter> found) {
                        // A result that arrives after the panel has closed is dropped.
                        if (alive.expired() || !self) return;
                        self->withoutIP_ = std::move(found);
                        self->renderUnaddressed();
                    });
}

void AdapterPanel::apply() {
    net_.setConfig(choice_.applied(net_.config(), net_.interfaces()));
    // A running monitor listens again on the new choice; a client asks its server with
    // "net.restart", which goes out only after the configuration upload before it.
    net_.restart();
    if (close_) close_();
}

void AdapterPanel::render() {
    clearLayout(boxes_);
    for (const auto& adapter : net_.interfaces()) boxes_->addWidget(adapterBox(adapter));
    const auto warning = adapterpanel::overlapWarning(adapterpanel::overlapping(net_.interfaces(), choice_.selected));
    overlap_->setText(QStringLiteral("\u25B2 ") + q(warning));
    overlap_->setProperty("message", q(warning));
    overlap_->setVisible(!warning.empty());
    apply_->setEnabled(!choice_.selected.empty());
    renderUnaddressed();
}

QWidget* AdapterPanel::adapterBox(const NetInterface& adapter) {
    const std::string name = adapter.name;
    const bool ticked = choice_.selected.count(name) != 0;
    auto* box = new QFrame;
    box->setObjectName(q("adapter:" + adapter.id()));
    box->setProperty("adapter", q(name));
    if (ticked)
        box->setStyleSheet(q("QFrame#" + std::string(box->objectName().toUtf8().constData()) +
                             " { background: rgba(0, 122, 255, 20); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("tick"));
    tick->setChecked(ticked);
    connect(tick, &QCheckBox::toggled, this, [this, name](bool on) {
        choice_.setTicked(name, on);
        render();
    });
    first->addWidget(tick);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    if (const auto badge = adapterpanel::vlanBadge(adapter)) {
        auto* label = new QLabel(q(*badge));
        label->setObjectName(QStringLiteral("vlanBadge"));
        const QColor colour(q(adapterpanel::vlanColour(adapter.vlanTag)));
        label->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 64); border-radius: 7px; padding: 1px 5px; "
                                            "font-weight: 600;")
                                 .arg(colour.red())
                                 .arg(colour.green())
                                 .arg(colour.blue()));
        titleRow->addWidget(label);
    }
    auto* title = new QLabel(q(adapterpanel::adapterTitle(adapter)));
    title->setObjectName(QStringLiteral("adapterTitle"));
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    titleRow->addWidget(title);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto* detail = caption(q(adapterpanel::adapterDetail(adapter)));
    detail->setObjectName(QStringLiteral("adapterDetail"));
    texts->addWidget(detail);
    first->addLayout(texts, 1);
    auto* counts = caption(q(adapterpanel::counts(adapter, net_.artNodes(), net_.config().devices, store_.devices())));
    counts->setWordWrap(false);
    counts->setObjectName(QStringLiteral("counts"));
    first->addWidget(counts);
    column->addLayout(first);
    if (!ticked) return box;

    auto* indented = new QVBoxLayout;
    indented->setContentsMargins(24, 0, 0, 0);
    indented->setSpacing(6);
    auto* roleRow = new QHBoxLayout;
    auto* role = new QComboBox;
    role->setObjectName(QStringLiteral("role"));
    role->setFixedWidth(260);
    for (const auto candidate : allAdapterRoles()) {
        role->addItem(q(rawValue(candidate)), static_cast<int>(candidate));
        role->setItemData(role->count() - 1, q(symbol(candidate)), Qt::UserRole + 1);
    }
    role->setCurrentIndex(role->findData(static_cast<int>(choice_.roleOf(name))));
    connect(role, &QComboBox::activated, this, [this, name, role](int index) {
        choice_.setRole(name, static_cast<AdapterRole>(role->itemData(index).toInt()));
        render();
    });
    roleRow->addWidget(role);
    auto* label = new QLineEdit;
    label->setObjectName(QStringLiteral("label"));
    label->setPlaceholderText(q(adapterpanel::labelPlaceholder));
    if (const auto stored = choice_.labels.find(name); stored != choice_.labels.end()) label->setText(q(stored->second));
    connect(label, &QLineEdit::textEdited, this,
            [this, name](const QString& text) { choice_.setLabel(name, text.toStdString()); });
    roleRow->addWidget(label, 1);
    indented->addLayout(roleRow);

    auto* igmp = new QCheckBox(q(adapterpanel::igmpTitle));
    igmp->setObjectName(QStringLiteral("igmp"));
    igmp->setToolTip(q(adapterpanel::igmpTooltip));
    igmp->setChecked(choice_.igmpExpected.count(name) != 0);
    connect(igmp, &QCheckBox::toggled, this, [this, name](bool on) { choice_.setIGMPExpected(name, on); });
    indented->addWidget(igmp);

    if (choice_.hasLightingRole(name)) indented->addWidget(protocolRow(name));
    column->addLayout(indented);
    return box;
}

QWidget* AdapterPanel::protocolRow(const std::string& name) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("protocols"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(caption(q(adapterpanel::readsWord)));
    for (const auto protocol : allLightProtocols) {
        auto* box = new QCheckBox(q(rawValue(protocol)));
        box->setObjectName(q("protocol:" + std::string(rawValue(protocol))));
        box->setChecked(choice_.readsProtocol(name, protocol));
        connect(box, &QCheckBox::toggled, this, [this, name, protocol](bool on) {
            choice_.setReadsProtocol(name, protocol, on, net_.interfaces());
            render();
        });
        layout->addWidget(box);
    }
    layout->addStretch();
    return row;
}

void AdapterPanel::renderUnaddressed() {
    auto* layout = static_cast<QVBoxLayout*>(unaddressed_->layout());
    clearLayout(layout);
    unaddressed_->setVisible(!withoutIP_.empty());
    if (withoutIP_.empty()) return;
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto* heading = caption(q(unaddressed::heading));
    QFont semibold = heading->font();
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    layout->addWidget(heading);
    for (const auto& adapter : withoutIP_) {
        auto* row = new QWidget;
        row->setObjectName(q("unaddressed:" + adapter.device));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        auto* symbol = new QLabel(adapter.linkActive ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"));
        setSymbol(symbol, adapter.linkActive ? "cable.connector" : "cable.connector.slash");
        symbol->setStyleSheet(adapter.linkActive ? QString::fromLatin1(orange)
                                                 : QStringLiteral("color: palette(placeholder-text);"));
        line->addWidget(symbol);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new QLabel(q(adapter.name));
        name->setObjectName(QStringLiteral("name"));
        texts->addWidget(name);
        auto* state = caption(q(unaddressed::stateText(adapter)), !adapter.linkActive);
        state->setObjectName(QStringLiteral("state"));
        if (adapter.linkActive) state->setStyleSheet(QString::fromLatin1(orange));
        texts->addWidget(state);
        line->addLayout(texts, 1);
        layout->addWidget(row);
    }
    if (unaddressed::showsHint(withoutIP_)) {
        auto* hintRow = new QWidget;
        hintRow->setObjectName(QStringLiteral("unaddressedHint"));
        auto* line = new QHBoxLayout(hintRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(caption(q(unaddressed::hint)), 1);
        if (!client_ && settingsProgram_) {
            auto* open = new QPushButton(q(unaddressed::settingsTitle));
            open->setObjectName(QStringLiteral("unaddressedSettings"));
            connect(open, &QPushButton::clicked, this, [this] { openSystemSettings(); });
            line->addWidget(open);
        }
        layout->addWidget(hintRow);
    }
}

void AdapterPanel::openSystemSettings() const {
    if (settingsProgram_) QProcess::startDetached(q(*settingsProgram_), {});
}

}  // namespace qv
