// The meter memory model against a scripted web interface on 127.0.0.1, and what it derives from a
// download: consumption bars, energy from power, the CSV table.
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "MeterTestSupport.h"
#include "core/meterweb/HttpStub.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "support/ReadOnlyFolder.h"

namespace {

using qv::DeviceMemoryModel;
using qv::RecordPoint;
using qv::RecordVariable;
using qv::test::StubAnswer;
using qv::test::StubRequest;
using Seconds = std::chrono::seconds;

const std::string variableList = R"([["_ULN[0]","V",1],["_PLN[3]","W",2],["_WHSUM[0]","Wh",3],["_FREQ","Hz",4]])";

// Counter points at 10:00, 12:00 and 19:00 of 2026-01-30 (UTC): a gap of 7 h splits two sessions.
std::string counterAnswer() {
    return R"({"data":[[1769767200,1000000],[1769774400,1100000],[1769799600,1234567]]})";
}

class DeviceMemoryModelTest : public qv::test::MeterFixture {
protected:
    std::shared_ptr<qv::DeviceMonitor> monitor;
    DeviceMemoryModel* memory = nullptr;

    void useMeter(qv::ConnectionKind kind, std::optional<std::uint16_t> port) {
        qv::Device d;
        d.kind = kind;
        d.host = "127.0.0.1";
        monitor = qv::DeviceMonitor::make(d);
        memory = &monitor->memory();
        if (port)
            memory->makeClient = [port] { return std::optional<qv::JanitzaWebClient>(qv::JanitzaWebClient("127.0.0.1", *port, 5)); };
    }
    bool settled() {
        return waitFor([&] { return !memory->isScanning && !memory->isDownloading; }, std::chrono::seconds(20));
    }
};

StubAnswer scriptedMeter(const StubRequest& request) {
    const std::string& t = request.target;
    if (t == "/data/records/rec0/") return qv::test::answer(200, variableList);
    if (t == "/data/records/rec1/") return qv::test::answer(500, "");
    if (t.rfind("/data/records/rec0/_WHSUM%5B0%5D/", 0) == 0) return qv::test::answer(200, counterAnswer());
    if (t.rfind("/data/records/rec0/_PLN%5B3%5D/", 0) == 0)
        return qv::test::answer(200, R"({"data":[[1769767200,1000],[1769767260,2000]]})");
    if (t.rfind("/data/records/rec0/_ULN%5B0%5D/", 0) == 0)
        return qv::test::answer(200, R"({"data":[[1769767200,230.5],[1769767260,231]]})");
    if (t.rfind("/data/records/rec0/_FREQ/", 0) == 0) return qv::test::hanging();
    return qv::test::answer(404, "");
}

}  // namespace

TEST_F(DeviceMemoryModelTest, OnlyANativeJanitzaMeterOverEthernetIsRead) {
    useMeter(qv::ConnectionKind::demo, std::nullopt);
    EXPECT_FALSE(memory->isSupported());
    memory->scan(3);
    memory->selection = {"rec0/_PLN[3]"};
    memory->download();
    EXPECT_FALSE(memory->isScanning);
    EXPECT_FALSE(memory->isDownloading);
    EXPECT_EQ(&monitor->memory(), memory);  // one model for the monitor's life
}

TEST_F(DeviceMemoryModelTest, ScanReadsTheRecordsTheSessionsAndTheResolution) {
    qv::test::HttpStub stub(scriptedMeter);
    useMeter(qv::ConnectionKind::tcp, stub.port());
    EXPECT_TRUE(memory->isSupported());
    fake.setNow(qv::Clock::WallTime(Seconds(1769904000)));  // 2026-02-01: the counter history lies before
    memory->scan(3);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(memory->error) << *memory->error;
    EXPECT_TRUE(memory->scanned);
    EXPECT_EQ(memory->variables.size(), 4u);  // record 1 answered 500 and counts as empty
    EXPECT_EQ(memory->selection, (std::set<std::string>{"rec0/_ULN[0]", "rec0/_PLN[3]", "rec0/_WHSUM[0]"}));
    ASSERT_EQ(memory->sessions.size(), 2u);
    EXPECT_EQ(memory->sessions[0].start, qv::Clock::WallTime(Seconds(1769799600)));  // newest first
    EXPECT_EQ(memory->counterResolution, 10.0);
    memory->apply(DeviceMemoryModel::Preset::all);
    EXPECT_EQ(memory->from, qv::Clock::WallTime(Seconds(1769767200)));
    memory->select(memory->sessions[0]);
    EXPECT_EQ(memory->from, qv::Clock::WallTime(Seconds(1769799600 - 300)));
}

TEST_F(DeviceMemoryModelTest, RefusedConnectionWaitsThenRetriesThenReports) {
    useMeter(qv::ConnectionKind::tcp, std::nullopt);
    {
        qv::test::HttpStub closed(scriptedMeter);  // a port that refuses once it is closed again
        memory->makeClient = [p = closed.port()] { return std::optional<qv::JanitzaWebClient>(qv::JanitzaWebClient("127.0.0.1", p, 2)); };
    }
    memory->scan(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(memory->error, DeviceMemoryModel::waitingText);
    // What may block the way on this computer is its firewall; there is no permission prompt to allow.
    EXPECT_EQ(memory->error, "Warte auf Netzwerkzugriff … (ggf. Firewall dieses Rechners prüfen)");
    loop.advance(Seconds(4));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(memory->error);
    EXPECT_EQ(memory->error->rfind("Verbindung fehlgeschlagen: ", 0), 0u) << *memory->error;
}

TEST_F(DeviceMemoryModelTest, DownloadAndCancelKeepWhatWasComplete) {
    qv::test::HttpStub stub(scriptedMeter);
    useMeter(qv::ConnectionKind::tcp, stub.port());
    memory->scan(0);
    ASSERT_TRUE(settled());
    memory->from = qv::Clock::WallTime(Seconds(1769767000));
    memory->to = qv::Clock::WallTime(Seconds(1769768000));
    memory->selection = {"rec0/_FREQ", "rec0/_ULN[0]"};  // the frequency never answers
    memory->download();
    ASSERT_TRUE(waitFor([&] { return memory->progressText == "Frequenz (2/2)"; }));
    memory->cancel();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(memory->error);
    ASSERT_EQ(memory->loaded.size(), 1u);
    EXPECT_EQ(memory->loaded[0].name, "_ULN[0]");
    EXPECT_EQ(memory->series.at("rec0/_ULN[0]").size(), 2u);
    EXPECT_EQ(memory->loadedRange->first, qv::Clock::WallTime(Seconds(1769767000)));
    EXPECT_TRUE(memory->progressText.empty());

    // A complete download replaces everything.
    memory->selection = {"rec0/_PLN[3]"};
    memory->download();
    ASSERT_TRUE(settled());
    EXPECT_EQ(memory->loaded.size(), 1u);
    EXPECT_EQ(memory->series.count("rec0/_ULN[0]"), 0u);
    EXPECT_EQ(memory->totalPoints(), 2u);
    EXPECT_EQ(memory->progress, 1.0);
}

namespace {

RecordPoint memoryPoint(long long seconds, double value) { return {qv::Clock::WallTime(Seconds(seconds)), value}; }

}  // namespace

TEST_F(DeviceMemoryModelTest, ConsumptionEnergyAndCSVOfADownload) {
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    useMeter(qv::ConnectionKind::tcp, std::nullopt);
    const RecordVariable counter{0, "_WHSUM[0]", "Wh", 3}, power{0, "_PLN[3]", "W", 2}, apparent{0, "_SLN[3]", "VA", 5};
    const long long h10 = 1769767200;  // 10:00
    memory->series[counter.id()] = {memoryPoint(h10 + 60, 100), memoryPoint(h10 + 600, 150), memoryPoint(h10 + 1200, 40),
                                    memoryPoint(h10 + 3540, 60), memoryPoint(h10 + 3600, 61)};
    const auto bars = memory->consumption(counter, DeviceMemoryModel::Bucket::hour);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], (DeviceMemoryModel::ConsumptionBar{qv::Clock::WallTime(Seconds(h10)), 70}));  // the reset is dropped
    EXPECT_EQ(bars[1], (DeviceMemoryModel::ConsumptionBar{qv::Clock::WallTime(Seconds(h10 + 3600)), 1}));  // 10:59 -> 11:00
    EXPECT_TRUE(memory->consumption(power, DeviceMemoryModel::Bucket::day).empty());  // not downloaded

    memory->series[power.id()] = {memoryPoint(h10, 1000), memoryPoint(h10 + 60, 2000), memoryPoint(h10 + 661, 5000)};
    EXPECT_DOUBLE_EQ(memory->integratedEnergy(power).value(), 25.0);  // the 601-s pair is a gap
    memory->series[apparent.id()] = memory->series[power.id()];
    EXPECT_FALSE(memory->integratedEnergy(apparent));
    EXPECT_FALSE(memory->consumptionCost(1234, "Wh"));  // no priced sub-meter
    memory->price = [] { return std::optional<double>(0.35); };
    EXPECT_FALSE(memory->consumptionCost(1234, "varh"));
    ASSERT_TRUE(memory->consumptionCost(1234, "Wh"));
    EXPECT_NE(memory->consumptionCost(1234, "Wh")->find("0,43"), std::string::npos);
    EXPECT_NE(memory->consumptionCost(1234, "Wh")->find(" (0,35 €/kWh)"), std::string::npos);

    EXPECT_EQ(memory->csv(), "Zeitstempel");
    memory->series.clear();
    memory->series[power.id()] = {memoryPoint(h10, 1234.5), memoryPoint(h10 + 60, 1200), memoryPoint(h10 + 120, -12.5),
                                  memoryPoint(h10 + 180, std::numeric_limits<double>::quiet_NaN())};
    memory->series[counter.id()] = {memoryPoint(h10, 98765.4321)};
    memory->loaded = {power, counter};
    EXPECT_EQ(memory->csv(),
              "Zeitstempel;Wirkleistung Σ [W];Wirkenergie Σ [Wh]\r\n"
              "2026-01-30 10:00:00;1234,5000;98765,4321\r\n"
              "2026-01-30 10:01:00;1200,0000;\r\n"
              "2026-01-30 10:02:00;-12,5000;\r\n"
              "2026-01-30 10:03:00;;");
    if (savedZone) ::setenv("TZ", savedZone->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST_F(DeviceMemoryModelTest, FailedCSVWriteIsReported) {
    useMeter(qv::ConnectionKind::tcp, std::nullopt);
    EXPECT_FALSE(memory->saveCSV((data / "UMG Speicher.csv").string()));
    const auto folder = data / "ro";
    std::filesystem::create_directories(folder);
    const auto run = qv::test::runWithFolderReadOnly(folder, [&] {
        return memory->saveCSV((folder / "UMG Speicher.csv").string()).value_or("");
    });
    if (!run.ready) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.output.rfind("CSV-Export: ", 0), 0u) << run.output;
}
