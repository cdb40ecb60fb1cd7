#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTCPClient.h"
#include "ScriptedModbusPeer.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

using test::Bytes;
using test::PeerReply;
using test::readPdu;
using test::requestTid;
using test::ScriptedModbusPeer;
using test::tcpAnswer;

constexpr double kTimeout = 0.3;

// Runs the call and returns the ModbusError it throws (nothing when it succeeds).
template <class Call>
std::optional<ModbusError> failureOf(Call&& call) {
    try {
        call();
    } catch (const ModbusError& error) {
        return error;
    }
    return std::nullopt;
}

// A peer that answers every read with words 1, 2, ... of the requested count.
PeerReply answerRead(const Bytes& request) {
    const std::uint16_t count = static_cast<std::uint16_t>((request[10] << 8) | request[11]);
    std::vector<std::uint16_t> words;
    for (std::uint16_t i = 1; i <= count; ++i) words.push_back(i);
    return {tcpAnswer(requestTid(request), readPdu(request[7], words))};
}

TEST(ModbusTCPClient, RequestFrameIsByteExactAndCountsTransactionsFromOne) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) { return answerRead(request); });
    ModbusTCPClient client("127.0.0.1", peer.port(), 7, kTimeout);
    EXPECT_EQ(client.readRegisters(3, 19000, 122).size(), 122u);
    EXPECT_EQ(client.readRegisters(4, 0x1234, 1), std::vector<std::uint16_t>{1});
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x07, 0x03, 0x4A, 0x38, 0x00, 0x7A}));
    EXPECT_EQ(requests[1], (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x07, 0x04, 0x12, 0x34, 0x00, 0x01}));
}

TEST(ModbusTCPClient, TransactionIdentifierWrapsToZeroOnThe65536thRequest) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) { return answerRead(request); });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, 2.0);
    for (int i = 0; i < 65536; ++i) client.readRegisters(3, 0, 1);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 65536u);
    EXPECT_EQ(requestTid(requests[65534]), 65535);
    EXPECT_EQ(requestTid(requests[65535]), 0);
}

TEST(ModbusTCPClient, WriteSendsFunctionSixAndAcceptsTheExactEcho) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) {
        return PeerReply{tcpAnswer(requestTid(request), Bytes(request.begin() + 7, request.end()))};
    });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    EXPECT_NO_THROW(client.writeSingleRegister(0x0102, 0xBEEF));
    EXPECT_EQ(peer.requests().at(0), (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x01, 0x02, 0xBE, 0xEF}));
    EXPECT_TRUE(client.isConnected());
}

TEST(ModbusTCPClient, LateAnswerWithStaleTransactionIsDropped) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) {
        Bytes bytes = tcpAnswer(static_cast<std::uint16_t>(requestTid(request) - 1), readPdu(3, {0xDEAD}));
        const Bytes right = tcpAnswer(requestTid(request), readPdu(3, {0x0042}));
        bytes.insert(bytes.end(), right.begin(), right.end());
        return PeerReply{bytes};
    });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    EXPECT_EQ(client.readRegisters(3, 100, 1), std::vector<std::uint16_t>{0x0042});
}

// A peer that keeps sending answers to an old request must not hold the caller past its time-out.
TEST(ModbusTCPClient, ChatteringStalePeerIsBoundedByTheTimeout) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) {
        PeerReply reply{tcpAnswer(static_cast<std::uint16_t>(requestTid(request) + 100), readPdu(3, {1}))};
        reply.repeatEveryMs = 5;
        return reply;
    });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ModbusError::Kind::timeout);
    EXPECT_STREQ(error->what(), "Zeitüberschreitung – Gerät antwortet nicht");
    EXPECT_TRUE(peer.chattering()) << "the call only ended because the peer stopped talking";
}

TEST(ModbusTCPClient, TwoCleanTimeoutsKeepTheConnectionTheThirdClosesIt) {
    ScriptedModbusPeer peer([](const Bytes&, int, int) { return PeerReply{}; });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    for (int i = 1; i <= 3; ++i) {
        const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ModbusError::Kind::timeout);
        EXPECT_EQ(client.isConnected(), i < 3) << "after time-out " << i;
    }
}

TEST(ModbusTCPClient, SuccessBetweenTimeoutsResetsTheCount) {
    // Requests 0, 1 silent; 2 answered; 3, 4 silent: the connection stands throughout.
    ScriptedModbusPeer peer([](const Bytes& request, int index, int) {
        return index == 2 ? answerRead(request) : PeerReply{};
    });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            EXPECT_NO_THROW(client.readRegisters(3, 0, 1));
        } else {
            EXPECT_TRUE(failureOf([&] { client.readRegisters(3, 0, 1); }));
        }
        EXPECT_TRUE(client.isConnected()) << "after request " << i;
    }
    EXPECT_EQ(peer.connections(), 1);
}

TEST(ModbusTCPClient, SilentPeerTimesOutInGermanAndTheClientReconnects) {
    // The first connection never answers; the second one does.
    ScriptedModbusPeer peer([](const Bytes& request, int, int connection) {
        return connection == 1 ? PeerReply{} : answerRead(request);
    });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    for (int i = 0; i < 3; ++i) {
        const auto error = failureOf([&] { client.readRegisters(3, 0, 2); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorDescription(), "Zeitüberschreitung – Gerät antwortet nicht");
    }
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.readRegisters(3, 0, 2), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(peer.connections(), 2);
}

TEST(ModbusTCPClient, TimeoutInsideAFrameClosesAtOnce) {
    struct Case {
        const char* name;
        Bytes partial;
    };
    const Case cases[] = {
        {"3 of 7 header bytes", {0x00, 0x01, 0x00}},
        {"whole header, no data unit", {0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01}},
    };
    for (const Case& c : cases) {
        ScriptedModbusPeer peer([&](const Bytes&, int, int) { return PeerReply{c.partial}; });
        ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
        const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind(), ModbusError::Kind::timeout) << c.name;
        EXPECT_FALSE(client.isConnected()) << c.name;
    }
}

// Malformed or refusing answers: each fails with its text and closes the connection.
TEST(ModbusTCPClient, BadAnswersFailWithTheirTextAndClose) {
    struct Case {
        const char* name;
        std::function<Bytes(std::uint16_t tid)> answer;
        std::uint16_t count;
        const char* text;
    };
    const Case cases[] = {
        {"exception 1", [](std::uint16_t t) { return tcpAnswer(t, {0x83, 0x01}); }, 1,
         "Modbus-Exception 1: Funktion nicht unterstützt"},
        {"exception 2", [](std::uint16_t t) { return tcpAnswer(t, {0x83, 0x02}); }, 1,
         "Modbus-Exception 2: Ungültige Registeradresse"},
        {"exception 3", [](std::uint16_t t) { return tcpAnswer(t, {0x83, 0x03}); }, 1,
         "Modbus-Exception 3: Ungültiger Datenwert"},
        {"exception 5", [](std::uint16_t t) { return tcpAnswer(t, {0x83, 0x05}); }, 1, "Modbus-Exception 5: Unbekannt"},
        {"exception without code", [](std::uint16_t t) { return tcpAnswer(t, {0x83}); }, 1,
         "Modbus-Exception 0: Unbekannt"},
        {"length 261",
         [](std::uint16_t t) {
             Bytes b = tcpAnswer(t, Bytes(260, 0));
             return b;
         },
         1, "Ungültige Antwort: Länge 261"},
        {"length 1", [](std::uint16_t t) { return Bytes{uint8_t(t >> 8), uint8_t(t), 0, 0, 0, 1, 1}; }, 1,
         "Ungültige Antwort: Länge 1"},
        {"byte count 8 for 5 registers", [](std::uint16_t t) { return tcpAnswer(t, readPdu(3, {1, 2, 3, 4})); }, 5,
         "Ungültige Antwort: Byteanzahl 8, erwartet 10"},
        {"byte count right, data short",
         [](std::uint16_t t) { return tcpAnswer(t, {0x03, 0x04, 0x00, 0x01}); }, 2,
         "Ungültige Antwort: Byteanzahl 4, erwartet 4"},
        {"function byte without byte count", [](std::uint16_t t) { return tcpAnswer(t, {0x03}); }, 1,
         "Ungültige Antwort: Länge 2"},
        {"other function", [](std::uint16_t t) { return tcpAnswer(t, readPdu(4, {1})); }, 1,
         "Ungültige Antwort: Funktionscode 4"},
    };
    for (const Case& c : cases) {
        ScriptedModbusPeer peer([&](const Bytes& request, int, int) { return PeerReply{c.answer(requestTid(request))}; });
        ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
        const auto error = failureOf([&] { client.readRegisters(3, 0, c.count); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->errorDescription(), c.text) << c.name;
        EXPECT_FALSE(client.isConnected()) << c.name;
    }
}

TEST(ModbusTCPClient, PeerThatClosesFailsWithClosedText) {
    ScriptedModbusPeer peer([](const Bytes&, int, int) { return PeerReply{{}, true}; });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ModbusError::closed());
    EXPECT_STREQ(error->what(), "Verbindung wurde vom Gerät geschlossen");
    EXPECT_FALSE(client.isConnected());
}

TEST(ModbusTCPClient, WriteConfirmationMustEchoAddressAndValue) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes& request)> answer;
        const char* text;
    };
    const Case cases[] = {
        {"other value",
         [](const Bytes& r) { return tcpAnswer(requestTid(r), {0x06, r[8], r[9], r[10], std::uint8_t(r[11] + 1)}); },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"other address",
         [](const Bytes& r) { return tcpAnswer(requestTid(r), {0x06, r[8], std::uint8_t(r[9] + 1), r[10], r[11]}); },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"short echo", [](const Bytes& r) { return tcpAnswer(requestTid(r), {0x06, r[8], r[9]}); },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"exception", [](const Bytes& r) { return tcpAnswer(requestTid(r), {0x86, 0x04}); },
         "Modbus-Exception 4: Gerätefehler"},
    };
    for (const Case& c : cases) {
        ScriptedModbusPeer peer([&](const Bytes& request, int, int) { return PeerReply{c.answer(request)}; });
        ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
        const auto error = failureOf([&] { client.writeSingleRegister(10, 500); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->errorDescription(), c.text) << c.name;
        EXPECT_FALSE(client.isConnected()) << c.name;
    }
}

TEST(ModbusTCPClient, WriteTimeoutClosesTheConnection) {
    ScriptedModbusPeer peer([](const Bytes&, int, int) { return PeerReply{}; });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    const auto error = failureOf([&] { client.writeSingleRegister(1, 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ModbusError::Kind::timeout);
    EXPECT_FALSE(client.isConnected());
}

// Reads the protocol cannot carry are refused before anything goes out.
TEST(ModbusTCPClient, CallerErrorsAreRefusedWithoutConnecting) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) { return answerRead(request); });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout);
    EXPECT_EQ(failureOf([&] { client.readRegisters(16, 0, 1); }), ModbusError::exception(1));
    EXPECT_EQ(failureOf([&] { client.readRegisters(3, 0, 0); }), ModbusError::exception(3));
    EXPECT_EQ(failureOf([&] { client.readRegisters(3, 0, 126); }), ModbusError::exception(3));
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.readRegisters(3, 0, 125).size(), 125u);
    EXPECT_EQ(peer.connections(), 1);
}

TEST(ModbusTCPClient, ConnectFailuresPassThrough) {
    const auto missing = failureOf([] { ModbusTCPClient("127.0.0.1", 1, 1, kTimeout, "qvnosuchif0").connect(); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, ModbusError::connect("Adapter qvnosuchif0 ist nicht vorhanden"));
    EXPECT_STREQ(missing->what(), "Verbindung fehlgeschlagen: Adapter qvnosuchif0 ist nicht vorhanden");

    // A closed port on loopback: the refusal in German.
    const auto refused = failureOf([] { ModbusTCPClient("127.0.0.1", 1, 1, kTimeout).readRegisters(3, 0, 1); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), ModbusError::Kind::connect);
    EXPECT_EQ(refused->detail(), "Verbindung abgelehnt");
}

TEST(ModbusTCPClient, CloseAndConnectManageTheConnection) {
    ScriptedModbusPeer peer([](const Bytes& request, int, int) { return answerRead(request); });
    ModbusTCPClient client("127.0.0.1", peer.port(), 1, kTimeout, "");
    EXPECT_FALSE(client.interface().has_value());
    EXPECT_FALSE(client.isConnected());
    client.connect();
    EXPECT_TRUE(client.isConnected());
    client.close();
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.readRegisters(3, 0, 1).size(), 1u);
    EXPECT_TRUE(client.isConnected());
}

}  // namespace
}  // namespace qv
