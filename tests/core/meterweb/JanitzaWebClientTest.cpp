#include "HttpStub.h"
#include "core/meterweb/Cancellation.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "core/modbus/ModbusError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace qv {
namespace {

using test::HttpStub;
using test::StubAnswer;
using test::StubRequest;

Clock::WallTime at(double unixSeconds) { return *fromUnixSeconds(unixSeconds); }
double seconds(Clock::WallTime time) { return toUnixSeconds(time); }

const RecordVariable kVoltage{0, "_ULN[0]", "V", 1};
const RecordVariable kCounter{0, "_WH[0]", "kWh", 7};

template <class Call>
std::optional<ModbusError> failureOf(Call&& call) {
    try {
        call();
    } catch (const ModbusError& error) {
        return error;
    }
    return std::nullopt;
}

// The value of a query parameter in a request target.
double param(const std::string& target, const std::string& name) {
    const auto at = target.find(name + "=");
    return std::stod(target.substr(at + name.size() + 1));
}

// A series answer with n points spread evenly over [start, end], both ends included.
std::string series(double start, double end, int n) {
    std::string body = R"({"unit":"V","data":[)";
    for (int i = 0; i < n; ++i) {
        const double t = n == 1 ? start : start + (end - start) * i / (n - 1);
        if (i) body += ",";
        body += "[" + std::to_string(static_cast<long long>(std::floor(t))) + "," + std::to_string(230 + i % 7) + "]";
    }
    return body + "]}";
}

TEST(JanitzaWebClient, DisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"_ULN[0]", "Spannung L1-N"},
        {"_ULN[3]", "Spannung Σ-N"},
        {"_ULN", "Spannung-N"},
        {"_ULL[1]", "Spannung L-L L2"},
        {"_ILN[3]", "Strom N"},
        {"_ILN[2]", "Strom L3"},
        {"_PLN[2]", "Wirkleistung L3"},
        {"_PLN[7]", "Wirkleistung [7]"},
        {"_PLN[-1]", "Wirkleistung [-1]"},
        {"_PLN[]", "Wirkleistung"},
        {"_PLN[x]", "Wirkleistung"},
        {"_QLN[0]", "Blindleistung L1"},
        {"_SLN[3]", "Scheinleistung Σ"},
        {"_COS_PHI[1]", "cos φ L2"},
        {"_FREQ[0]", "Frequenz"},
        {"_THD_ULN[0]", "THD U L1"},
        {"_THD_ILN[2]", "THD I L3"},
        {"_WH[3]", "Wirkenergie Σ"},
        {"_WH_V[3]", "Wirkenergie bezogen Σ"},
        {"_WH_Z[0]", "Wirkenergie geliefert L1"},
        {"_WHSUM[4]", "Wirkenergie Σ"},
        {"_QHSUM", "Blindenergie Σ"},
        {"_IQHSUM", "Blindenergie ind. Σ"},
        {"_CQHSUM", "Blindenergie kap. Σ"},
        {"_SHSUM", "Scheinenergie Σ"},
        {"_XYZ[1]", "_XYZ[1]"},
        {"_uln[0]", "_uln[0]"},
        {"_ULN]0[", "_ULN]0["},
    };
    for (const auto& [name, display] : cases) EXPECT_EQ(JanitzaWebClient::displayName(name), display) << name;
}

TEST(RecordVariable, IdentityCounterAndName) {
    EXPECT_EQ(kVoltage.id(), "rec0/_ULN[0]");
    EXPECT_FALSE(kVoltage.isCounter());
    EXPECT_TRUE(kCounter.isCounter());
    EXPECT_TRUE((RecordVariable{0, "_QHSUM", "varh", 0}.isCounter()));
    EXPECT_FALSE((RecordVariable{0, "x", "", 0}.isCounter()));
    EXPECT_EQ(kVoltage.displayName(), "Spannung L1-N");
    std::unordered_set<RecordVariable> set{kVoltage, kCounter, kVoltage};
    EXPECT_EQ(set.size(), 2u);
}

TEST(JanitzaWebClient, ParsePoints) {
    struct Case {
        const char* body;
        std::vector<std::pair<double, double>> points;  // NaN: listed without a value
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {R"({"values":[[1,2]]})", {}},
        {R"({"data":[[1,230.1],[61,null]]})", {{1, 230.1}, {61, nan}}},
        {R"({"data":[[1,2],[3]]})", {{1, 2}}},
        {R"({"data":[[1,2]],"unit":"V","more":[[5,6]]})", {{1, 2}}},
        {"{\"data\" : [ [ 10 , -1.5e2 ] ,\n\t[ 20 , 3 ] ] }", {{10, -150}, {20, 3}}},
        {R"({"data":[]})", {}},
        {R"({"data":[[1,2],[3,4)", {{1, 2}, {3, 4}}},
        {R"({"data":[[1,"x"],[2,5]]})", {{1, nan}, {2, 5}}},
        {R"({"data":[[1e300,5],[7,8]]})", {{7, 8}}},
    };
    for (const Case& c : cases) {
        const auto points = JanitzaWebClient::parsePoints(c.body);
        ASSERT_EQ(points.size(), c.points.size()) << c.body;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(seconds(points[i].time), c.points[i].first) << c.body;
            if (std::isnan(c.points[i].second)) {
                EXPECT_FALSE(points[i].hasValue()) << c.body;
            } else {
                EXPECT_EQ(points[i].value, c.points[i].second) << c.body;
            }
        }
    }
}

TEST(JanitzaWebClient, ParseVariables) {
    const std::string body = R"({"rec":[["_ULN[0]","V",1], [ "_WH[3]" , "kWh" , 42 ],["_FREQ","",3],)"
                             R"(["bad",1,2],["_X","",99999999999999999999999],["",  "V", 5],["_Y","A",])"
                             "[\"_Z\"\t,\n\"%\",\t7\n]]}";
    const auto list = JanitzaWebClient::parseVariables(body, 3);
    const std::vector<RecordVariable> expected{{3, "_ULN[0]", "V", 1}, {3, "_WH[3]", "kWh", 42}, {3, "_FREQ", "", 3},
                                               {3, "_X", "", 0},       {3, "_Z", "%", 7}};
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(JanitzaWebClient::parseVariables("keine Liste", 0).empty());
}

TEST(JanitzaWebClient, VariablesRequestAndAnswer) {
    HttpStub stub([](const StubRequest&) { return test::answer(200, std::string(R"([["_ULN[0]","V",1],["_W)") + "\xFF" + R"(","Wh",2]])"); });
    JanitzaWebClient client("127.0.0.1", stub.port(), 5);
    const auto list = client.variables(0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (RecordVariable{0, "_ULN[0]", "V", 1}));
    EXPECT_EQ(list[1].name, "_W\xEF\xBF\xBD") << "an invalid byte becomes U+FFFD";
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/data/records/rec0/");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvantis");
    EXPECT_EQ(requests[0].headers.count("cookie"), 0u);
}

// Names come from the meter: every character that is not plain in a URL is percent-encoded, so a
// name can never change the path or the query of the request.
TEST(JanitzaWebClient, SeriesRequestEncodesTheVariableName) {
    HttpStub stub([](const StubRequest&) { return test::answer(200, R"({"data":[[1000,1]]})"); });
    JanitzaWebClient client("127.0.0.1", stub.port(), 5);
    struct Case {
        const char* name;
        const char* encoded;
    };
    const Case cases[] = {
        {"_ULN[0]", "_ULN%5B0%5D"},
        {"a/b?c d&e=f#g", "a%2Fb%3Fc%20d%26e%3Df%23g"},
        {"..", ".."},
        {"Wärme~-._%", "W%C3%A4rme~-._%25"},
    };
    for (const Case& c : cases) client.data(RecordVariable{2, c.name, "V", 0}, at(1000.9), at(2000.2));
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(requests[i].target, std::string("/data/records/rec2/") + cases[i].encoded +
                                          "/?_data_stime=1000&_data_etime=2000");
    EXPECT_EQ(JanitzaWebClient::seriesPath(kVoltage, at(1), at(2)).text, "/data/records/rec0/_ULN[0]/?_data_stime=1&_data_etime=2");
}

TEST(JanitzaWebClient, HostsThatCannotStandInAURLAreRefused) {
    HttpStub stub([](const StubRequest&) { return test::answer(200, "[]"); });
    for (const std::string host : {"127.0.0.1/evil?", "a b", "user@127.0.0.1", "127.0.0.1#x", "127.0.0.1:80", ""}) {
        const auto error = failureOf([&] { JanitzaWebClient(host, stub.port(), 2).variables(0); });
        ASSERT_TRUE(error) << host;
        EXPECT_EQ(*error, ModbusError::invalidResponse("Ungültige Adresse " + host));
    }
    EXPECT_TRUE(stub.requests().empty());
    EXPECT_NO_THROW(JanitzaWebClient("localhost", stub.port(), 5).variables(0));
}

TEST(JanitzaWebClient, StatusAndTransportFailures) {
    HttpStub stub([](const StubRequest& request) {
        if (request.target.find("rec1/") != std::string::npos) return test::answer(404, "nichts");
        if (request.target.find("rec2/") != std::string::npos) return test::answer(500, "kaputt");
        if (request.target.find("rec3/") != std::string::npos) return test::hanging();
        return test::rawAnswer("kein HTTP\r\n\r\n");
    });
    JanitzaWebClient client("127.0.0.1", stub.port(), 0.3);
    EXPECT_TRUE(client.variables(1).empty());
    EXPECT_TRUE(client.data(RecordVariable{1, "_ULN[0]", "V", 1}, at(0), at(10)).empty());

    const auto status = failureOf([&] { client.data(RecordVariable{2, "_ULN[0]", "V", 1}, at(0), at(10)); });
    ASSERT_TRUE(status);
    EXPECT_STREQ(status->what(), "Ungültige Antwort: HTTP 500 für /data/records/rec2/_ULN[0]/?_data_stime=0&_data_etime=10");

    EXPECT_EQ(failureOf([&] { client.variables(3); }), ModbusError::timeout());
    EXPECT_EQ(failureOf([&] { client.variables(4); }), ModbusError::invalidResponse("HTTP 0 für /data/records/rec4/"));

    const auto refused = failureOf([] { JanitzaWebClient("127.0.0.1", 1, 1).variables(0); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), ModbusError::Kind::connect);
}

TEST(JanitzaWebClient, FetchAllAdaptsItsWindowsAndDropsBorderRepeats) {
    const int counts[] = {800, 7000, 2000, 1500};
    std::atomic<int> index{0};
    HttpStub stub([&](const StubRequest& request) {
        const int n = counts[std::min(index++, 3)];
        return test::answer(200, series(param(request.target, "_data_stime"), param(request.target, "_data_etime"), n));
    });
    JanitzaWebClient client("127.0.0.1", stub.port(), 5);
    const double from = 1'700'000'000;
    const double day = 86400;
    std::vector<double> progress;
    const auto points = client.fetchAll(kVoltage, at(from), at(from + 10 * day), [&](double p) { progress.push_back(p); });

    // 2 days at first; 800 points double it, 7000 halve it, 2000 keep it.
    const std::vector<std::pair<double, double>> windows{
        {from, from + 2 * day}, {from + 2 * day, from + 6 * day}, {from + 6 * day, from + 8 * day},
        {from + 8 * day, from + 10 * day}};
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(param(requests[i].target, "_data_stime"), windows[i].first) << i;
        EXPECT_EQ(param(requests[i].target, "_data_etime"), windows[i].second) << i;
    }
    EXPECT_EQ(progress, (std::vector<double>{0.2, 0.6, 0.8, 1.0}));
    // Each window repeats the point at its start, the end of the one before: kept once.
    EXPECT_EQ(points.size(), 800u + 7000 + 2000 + 1500 - 3);
    for (std::size_t i = 1; i < points.size(); ++i) ASSERT_LT(points[i - 1].time, points[i].time) << i;
}

TEST(JanitzaWebClient, FetchAllStartsCountersAtThirtyDaysAndSkipsEmptyRanges) {
    HttpStub stub([](const StubRequest&) { return test::answer(404, ""); });
    JanitzaWebClient client("127.0.0.1", stub.port(), 5);
    EXPECT_TRUE(client.fetchAll(kCounter, at(5000), at(5000)).empty());
    EXPECT_TRUE(client.fetchAll(kCounter, at(6000), at(5000)).empty());
    EXPECT_TRUE(stub.requests().empty());

    EXPECT_TRUE(client.fetchAll(kCounter, at(0), at(40 * 86400)).empty());
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(param(requests[0].target, "_data_etime"), 30 * 86400);
}

TEST(JanitzaWebClient, FetchAllNarrowsAfterTimeoutsThenGivesUp) {
    // Windows wider than half an hour never get an answer.
    HttpStub stub([](const StubRequest& request) {
        const double start = param(request.target, "_data_stime");
        const double end = param(request.target, "_data_etime");
        if (end - start > 1800) return test::hanging();
        return test::answer(200, series(start, end, 10));
    });
    JanitzaWebClient client("127.0.0.1", stub.port(), 0.2);
    const auto points = client.fetchAll(kVoltage, at(0), at(3600));
    EXPECT_EQ(points.size(), 19u);
    const auto requests = stub.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(param(requests[requests.size() - 2].target, "_data_etime"), 1800);
    EXPECT_EQ(param(requests.back().target, "_data_stime"), 1800);

    HttpStub silent([](const StubRequest&) { return test::hanging(); });
    JanitzaWebClient slow("127.0.0.1", silent.port(), 0.2);
    EXPECT_EQ(failureOf([&] { slow.fetchAll(kVoltage, at(0), at(86400)); }), ModbusError::timeout());
    const auto tries = silent.requests();
    ASSERT_FALSE(tries.empty());
    EXPECT_EQ(param(tries.back().target, "_data_etime"), 1800) << "the last try is half an hour";
}

TEST(JanitzaWebClient, FetchAllStopsWhenCancelled) {
    HttpStub stub([](const StubRequest& request) {
        return test::answer(200, series(param(request.target, "_data_stime"), param(request.target, "_data_etime"), 5));
    });
    JanitzaWebClient client("127.0.0.1", stub.port(), 5);
    CancellationToken token;
    EXPECT_THROW(client.fetchAll(kVoltage, at(0), at(30 * 86400), [&](double) { token.cancel(); }, &token),
                 CancellationError);
    EXPECT_EQ(stub.requests().size(), 1u);
}

}  // namespace
}  // namespace qv
