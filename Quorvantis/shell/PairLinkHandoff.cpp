#include "Quorvantis/shell/PairLinkHandoff.h"

#include "Quorvantis/remote/PairLinkInbox.h"
#include "Quorvantis/shell/SingleInstanceSocket.h"
#include "core/identity/QVPairLink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <utility>

namespace qv {
namespace {

std::optional<std::string>& keptPairLink() {
    static std::optional<std::string> link;
    return link;
}

}  // namespace

std::optional<std::string> PairLinkHandoff::linkArgument(const std::vector<std::string>& args) {
    const std::string prefix = std::string(QVPairLink::scheme) + ":";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), a.begin(),
                       [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); }))
            return a;
    }
    return std::nullopt;
}

std::optional<int> PairLinkHandoff::forwardIfRunning(const std::vector<std::string>& args) {
    auto link = linkArgument(args);
    if (!link) return std::nullopt;
    if (SingleInstanceSocket::send(*link)) {
        std::fprintf(stderr, "Kopplungslink an das laufende Quorvantis übergeben.\n");
        return 0;
    }
    keptPairLink() = std::move(link);
    return std::nullopt;
}

void PairLinkHandoff::start() {
    static std::unique_ptr<SingleInstanceSocket::Listener> listener;
    if (!listener) listener = std::make_unique<SingleInstanceSocket::Listener>([](std::string link) { receive(link); });
    if (auto link = std::exchange(keptPairLink(), std::nullopt)) receive(*link);
}

void PairLinkHandoff::receive(const std::string& link) {
    auto& inbox = PairLinkInbox::shared();
    inbox.open(link);
    if (inbox.error()) {
        std::cout << "Kopplungslink abgelehnt: " << *inbox.error() << std::endl;
    } else if (const auto& pending = inbox.pending()) {
        const auto& l = pending->link;
        std::cout << "Kopplungslink erhalten: " << (l.kind == PairingStore::Kind::bridge ? "Bridge" : "Server") << " "
                  << l.host << ":" << l.port << " (Kennung " << QVPairLink::kennung(l.id) << ")" << std::endl;
    }
}

}  // namespace qv
