#include "Quorvantis/consoles/MARemote.h"

#include <nlohmann/json.hpp>
#include <string>

#include "Quorvantis/consoles/MALineLog.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

namespace {

// "ma.lines": the payload is an object; "after" is optional (from the start), but when given it
// must be a whole number.
std::int64_t maRemoteAfterNumber(const std::string& payload) {
    const auto body = RemoteStateJSON::decode(payload);
    if (!body.is_object()) throw RemoteDecodingError("Die Anfrage passt nicht.");
    const auto after = body.find("after");
    if (after == body.end()) return 0;
    if (!after->is_number_integer()) throw RemoteDecodingError("Die Anfrage passt nicht.");
    return after->get<std::int64_t>();
}

// Three lines of a console as a server would hold them.
void maRemoteFillSample(MALineLog& log, Clock::WallTime start) {
    log.append(start, "FOH", "ROOT : Anna 0 CMD INPUT : Go Executor 1", MALine::Kind::command);
    log.append(start + fromSeconds(1.5), "FOH", "SM_STATION_STATUS", MALine::Kind::session);
    log.append(start + fromSeconds(2.25), "Backup", "Show file was successfully saved", MALine::Kind::save);
}

template <typename Lines>
std::vector<std::int64_t> maRemoteNumbers(const Lines& lines) {
    std::vector<std::int64_t> numbers;
    for (const auto& line : lines) numbers.push_back(line.number);
    return numbers;
}

// The server's log reaches the client's through the two logs' mirrors, as in a poll.
bool maRemoteTransfer(RemoteMirror& server, RemoteMirror& client) {
    try {
        client.applyRemote(server.remoteSnapshot());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::shared_ptr<RemoteMirror> MARemote::linesMirror(MALineLog& log) {
    return std::make_shared<StoreMirror<MALineBatch>>(
        "malines", 2.0, [&log] { return log.batch(log.lastNumber() - static_cast<std::int64_t>(mirrorTail)); },
        [&log](const MALineBatch& batch) { log.take(batch); });
}

void MARemote::registerRemote() {
    RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("ma", 2.0));
    RemoteRegistry::registerMirror(linesMirror(MALineLog::shared()));
    // The statistics and the leaderboard come with the console reader.
    RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("mastats", 5.0));
    RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("maleaderboard", 15.0));
    if (ClientMode::active()) return;
    auto& actions = RemoteActions::handlers();
    actions["ma.lines"] = [](const std::string& payload, RemoteActions::Answer answer) {
        const auto after = maRemoteAfterNumber(payload);
        answer(RemoteStateJSON::encode(MALineLog::shared().batch(after).toJSON()), nullptr);
    };
    actions["ma.lines.clear"] = [](const std::string&, RemoteActions::Answer answer) {
        MALineLog::shared().clear();
        answer(RemoteOK{}.encode(), nullptr);
    };
}

void MARemote::selfTest(bool& ok, std::ostream& out) {
    SelfTestPrinter printer(out);
    const auto check = [&](bool passed, const char* text) {
        if (!printer.check(passed, text)) ok = false;
    };
    const auto start = clock().now();
    MALineLog server, client;
    const auto serverMirror = linesMirror(server);
    const auto clientMirror = linesMirror(client);

    maRemoteFillSample(server, start);
    check(maRemoteNumbers(server.lines()) == std::vector<std::int64_t>{1, 2, 3} &&
              maRemoteNumbers(server.after(1)) == std::vector<std::int64_t>{2, 3} && server.after(3).empty(),
          "MA-Protokoll: Zeilen fortlaufend nummeriert, ab Nummer abrufbar");

    // The second poll carries the first three lines again beside the new one.
    bool appended = maRemoteTransfer(*serverMirror, *clientMirror);
    server.append(start + fromSeconds(3), "FOH", "Trying to Update a CMD_", MALine::Kind::info);
    appended = maRemoteTransfer(*serverMirror, *clientMirror) && appended;
    check(appended && maRemoteNumbers(client.lines()) == std::vector<std::int64_t>{1, 2, 3, 4} &&
              client.lines().back().text == "Trying to Update a CMD_",
          "MA-Protokoll: Client hängt nur neue Zeilen an");

    const bool sameState = client.checksum() == server.checksum();
    server.append(start + fromSeconds(4), "FOH", "Login", MALine::Kind::login);
    const bool changedState = client.checksum() != server.checksum();

    server.clear();
    server.append(start + fromSeconds(5), "Backup", "neu nach dem Leeren", MALine::Kind::warning);
    const bool restarted = maRemoteTransfer(*serverMirror, *clientMirror) && client.lines().size() == 1 &&
                           client.lines().front().number == 1 && client.lines().front().text == "neu nach dem Leeren";
    check(restarted, "MA-Protokoll: Leeren beginnt im Client von vorn");

    check(sameState && changedState && client.checksum() == server.checksum() &&
              server.batch(0).checksum == server.checksum(),
          "MA-Spiegel: gleiche Prüfsumme bei gleichem Zustand");

    // The kind travels as its code: a command line's bytes hold no kind name, and it reads back.
    MALineLog single;
    single.append(start, "FOH", "ROOT : Tom 0 CMD INPUT : Store", MALine::Kind::command);
    const std::string bytes = linesMirror(single)->remoteSnapshot();
    MALineLog received;
    bool kindOK = false;
    try {
        linesMirror(received)->applyRemote(bytes);
        const auto json = RemoteStateJSON::decode(bytes);
        kindOK = bytes.find("command") == std::string::npos && json.at("lines").at(0).at("k").is_number_integer() &&
                 received.lines().size() == 1 && received.lines().front().kind == MALine::Kind::command;
    } catch (...) {
    }
    check(kindOK, "MA-Spiegel: Zeilenart ohne Namen übertragen");
}

}  // namespace qv
