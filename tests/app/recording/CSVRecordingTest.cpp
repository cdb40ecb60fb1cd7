// The CSV recording of meter values: the file format, that no earlier file is ever emptied, the
// server's recording folder, and a recording of the demo meter read over Modbus TCP.
#include "app/meters/MeterTestSupport.h"

#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/base/PowerRemoteError.h"
#include "Quorvantis/recording/CSVRecorder.h"
#include "Quorvantis/recording/RecordingFolder.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "platform/AtomicFile.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

std::string contents(const std::filesystem::path& path) { return readFile(path).value_or("<fehlt>"); }

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    out.push_back(text.substr(start));
    return out;
}

class CSVRecordingTest : public MeterFixture {};

TEST_F(CSVRecordingTest, FieldsHaveFourDecimalsWithACommaAndNonFiniteStaysEmpty) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {230.12346, "230,1235"},
        {230.12344, "230,1234"},
        {230.12345, "230,1234"},  // as printf's "%.4f": the double lies just below ...45
        {-1.5, "-1,5000"},
        {0, "0,0000"},
        {1234567.0, "1234567,0000"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CSVRecorder::field(c.value), c.text) << c.value;
}

TEST_F(CSVRecordingTest, HeaderNamesEveryMainBlockValueWithItsUnit) {
    const auto header = split(CSVRecorder::header(), ";");
    ASSERT_EQ(header.size(), JanitzaRegisterMap::measurements().size() + 1);
    EXPECT_EQ(header[0], "Zeitstempel");
    EXPECT_EQ(header[1], "Spannung L-N L1 [V]");
    EXPECT_EQ(header[2], "Spannung L-N L2 [V]");
    for (std::size_t i = 0; i < JanitzaRegisterMap::measurements().size(); ++i) {
        const auto& m = JanitzaRegisterMap::measurements()[i];
        if (m.unit == MeasureUnit::none) {
            EXPECT_EQ(header[i + 1], m.name());
        }
    }

    const auto line = split(CSVRecorder::line(at(0.25), {{19000, 230.5}, {19002, std::nan("")}, {90000, 1.0}}), ";");
    ASSERT_EQ(line.size(), header.size()) << "jede Zeile hat so viele Felder wie der Kopf";
    EXPECT_TRUE(std::regex_match(line[0], std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.250)"))) << line[0];
    EXPECT_EQ(line[1], "230,5000");
    EXPECT_EQ(line[2], "");
    EXPECT_EQ(line[3], "") << "fehlende Adresse";
}

TEST_F(CSVRecordingTest, FileHasCRLFLinesWithoutByteOrderMark) {
    const auto path = data / "werte.csv";
    {
        CSVRecorder recorder(path);
        EXPECT_EQ(recorder.path(), path);
        recorder.write(at(1), {{19000, 229.9}});
        recorder.write(at(2), {{19000, 230.1}});
    }
    const auto text = contents(path);
    EXPECT_EQ(text.rfind("Zeitstempel;", 0), 0u);
    const auto lines = split(text, "\r\n");
    ASSERT_EQ(lines.size(), 4u);  // header, two samples, the empty rest after the last CR LF
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(split(lines[2], ";")[1], "230,1000");
}

// A recording never empties an earlier file: the wanted name goes to the first free number.
TEST_F(CSVRecordingTest, ExistingFileIsNeverEmptied) {
    const auto wanted = data / "Messung.csv";
    writeFileAtomically(wanted, "frühere Messung\r\n");
    CSVRecorder first(wanted);
    EXPECT_EQ(first.path(), data / "Messung-2.csv");
    CSVRecorder second(wanted);
    EXPECT_EQ(second.path(), data / "Messung-3.csv") << "zwei Aufzeichnungen teilen nie eine Datei";
    EXPECT_EQ(contents(wanted), "frühere Messung\r\n");

    EXPECT_THROW(CSVRecorder(data / "fehlt" / "x.csv"), FileError);
}

TEST_F(CSVRecordingTest, ServerFolderNamesAndServing) {
    struct Case {
        const char* wanted;
        const char* cleaned;
    };
    const Case cases[] = {
        {"../x/y", "-x-y"},
        {"a/b.csv", "a-b.csv"},
        {"....", ""},
        {"Messung.csv", "Messung.csv"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordingFolder::cleanName(c.wanted), c.cleaned) << c.wanted;

    const auto named = RecordingFolder::target("../x/y", "UV", at(0));
    EXPECT_EQ(named, data / "Aufzeichnungen" / "-x-y");
    EXPECT_TRUE(std::filesystem::is_directory(data / "Aufzeichnungen"));
    EXPECT_EQ(RecordingFolder::target("", "UV 1/2", at(0)).filename(), "UV 1-2 2024-01-01T00:00:00Z.csv");
    EXPECT_EQ(RecordingFolder::target("..", "UV", at(0)).filename(), "UV 2024-01-01T00:00:00Z.csv");

    writeFileAtomically(data / "Aufzeichnungen" / "a.csv", "Zeitstempel\r\n");
    writeFileAtomically(data / "geheim.txt", "nicht für Clients");
    writeFileAtomically(data / "Aufzeichnungen" / "kaputt.csv", std::string("\xff\xfe", 2));
    const auto file = RecordingFolder::serve("a.csv");
    EXPECT_EQ(file.name, "a.csv");
    EXPECT_EQ(file.text, "Zeitstempel\r\n");
    for (const char* refused : {"../geheim.txt", "fehlt.csv", "", "kaputt.csv", "/a.csv", ".", ".."}) {
        try {
            RecordingFolder::serve(refused);
            ADD_FAILURE() << refused;
        } catch (const PowerRemoteError& e) {
            EXPECT_STREQ(e.what(), "Datei auf dem Server nicht gefunden");
        }
    }
}

class MonitorRecordingTest : public MeterFixture {
protected:
    MeterServer server;
};

TEST_F(MonitorRecordingTest, DemoMeterRecordingOverModbusTCP) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    const auto path = data / "Demo.csv";
    monitor->startRecording(path);
    EXPECT_EQ(monitor->recordingURL(), path);
    monitor->start();
    for (int cycle = 1; cycle <= 3; ++cycle) {
        if (cycle > 1) loop.advance(1s);
        ASSERT_TRUE(waitFor([&] { return monitor->okCount() == cycle; }));
    }
    monitor->stop();  // ends the recording
    EXPECT_FALSE(monitor->recordingURL());

    const auto text = contents(path);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    auto lines = split(text, "\r\n");
    lines.pop_back();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CSVRecorder::header());
    const std::regex number(R"(-?\d+,\d{4})");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = split(lines[i], ";");
        ASSERT_EQ(fields.size(), JanitzaRegisterMap::measurements().size() + 1);
        EXPECT_EQ(fields[0], CSVRecorder::timestamp(at(static_cast<double>(i - 1))));
        int filled = 0;
        for (std::size_t f = 1; f < fields.size(); ++f) {
            if (fields[f].empty()) continue;
            ++filled;
            EXPECT_TRUE(std::regex_match(fields[f], number)) << fields[f];
        }
        EXPECT_GT(filled, 50) << "die Werte des Hauptblocks";
    }
    const auto voltage = split(lines[1], ";")[1];
    const double volts = std::stod(voltage.substr(0, voltage.find(','))) ;
    EXPECT_GT(volts, 200);
    EXPECT_LT(volts, 260);
}

TEST_F(MonitorRecordingTest, RestartingIntoTheSameFileKeepsTheFirstRecording) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    const auto path = data / "Lauf.csv";
    monitor->startRecording(path);
    monitor->applyValues({{19000, 230}}, at(1), 0);
    monitor->startRecording(path);
    EXPECT_EQ(monitor->recordingURL(), data / "Lauf-2.csv");
    monitor->applyValues({{19000, 231}}, at(2), 0);
    monitor->stopRecording();
    monitor->stopRecording();  // nothing running: only publishes the end again
    EXPECT_EQ(split(contents(path), "\r\n").size(), 3u);
    EXPECT_EQ(split(contents(data / "Lauf-2.csv"), "\r\n").size(), 3u);
    EXPECT_THROW(monitor->startRecording(data / "fehlt" / "x.csv"), FileError);
    EXPECT_FALSE(monitor->recordingURL());
}

TEST_F(MonitorRecordingTest, RecordingForAClientGoesIntoTheServersFolder) {
    Device meter = tcpMeter(server.port());
    meter.name = "UV/Bühne";
    auto monitor = DeviceMonitor::make(meter);
    monitor->recordForClient(true, "");
    ASSERT_TRUE(monitor->recordingURL());
    EXPECT_EQ(monitor->recordingURL()->parent_path(), data / "Aufzeichnungen");
    EXPECT_EQ(monitor->recordingURL()->filename(), "UV-Bühne 2024-01-01T00:00:00Z.csv");
    EXPECT_EQ(monitor->remoteState().recordingFile, "UV-Bühne 2024-01-01T00:00:00Z.csv");
    monitor->recordForClient(false, "egal");
    EXPECT_FALSE(monitor->recordingURL());
}

TEST_F(MonitorRecordingTest, ClientFetchesTheFinishedFileIntoItsDownloads) {
    clientMode->set(true);
    const auto home = data / "home";
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    struct RestoreHome {
        std::string value;
        ~RestoreHome() { ::setenv("HOME", value.c_str(), 1); }
    } restore{previousHome};
    std::vector<std::string> asked;
    bool offersFiles = true;
    MeterHooks::shared().serverHas = [&](const std::string&) { return offersFiles; };
    MeterHooks::shared().remoteAction = [&](const std::string& name, const nlohmann::json& payload,
                                            MeterHooks::ActionDone done) {
        asked.push_back(name + " " + payload.dump());
        if (name == "meter.recording.get")
            return done(std::string(R"({"name":"../Lauf.csv","text":"Zeitstempel\r\n"})"), nullptr);
        done(std::string(R"({"ok":true})"), nullptr);
    };
    auto monitor = DeviceMonitor::make(Device{});
    MeterRemoteState state;
    state.deviceID = monitor->device().id;
    state.recordingFile = "Lauf.csv";
    monitor->applyRemote(state);

    std::optional<std::filesystem::path> fetched;
    bool done = false;
    monitor->stopRecordingAndFetch([&](std::optional<std::filesystem::path> file, std::exception_ptr error) {
        EXPECT_FALSE(error);
        fetched = file;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->parent_path().parent_path(), home);
    EXPECT_EQ(fetched->filename(), "Lauf.csv");
    EXPECT_EQ(contents(*fetched), "Zeitstempel\r\n");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], R"(meter.recording.get {"name":"Lauf.csv"})");

    offersFiles = false;
    done = false;
    asked.clear();
    monitor->stopRecordingAndFetch([&](std::optional<std::filesystem::path> file, std::exception_ptr) {
        fetched = file;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(fetched) << "der Server kann die Datei nicht liefern";
    EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace qv::test
