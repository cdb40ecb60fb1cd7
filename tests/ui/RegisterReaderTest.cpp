// The raw register reader: its rules (range check, chunks, rows, raw and value texts, stored
// settings) as tables, and the "Register" tab reading the demo meter over Modbus TCP on loopback,
// refusing a range past the last register and showing the meter's refusal of an unknown block.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/RegisterReaderRules.h"
#include "Quorvantis/ui/meters/RegisterReaderView.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

namespace R = RegisterReaderRules;
using T = RegisterDataType;

TEST(RegisterReaderRules, RangeAndChunks) {
    struct Case {
        std::int64_t address, count;
        T type;
        bool valid;
        std::vector<R::Chunk> chunks;
    };
    const Case cases[] = {
        {19000, 10, T::float32, true, {{19000, 20}}},
        {65534, 1, T::float32, true, {{65534, 2}}},
        {65534, 2, T::float32, false, {}},
        {-1, 1, T::int16, false, {}},
        {1000, 60, T::float64, true, {{1000, 120}, {1120, 120}}},
        {0, 60, T::int16, true, {{0, 60}}},
        {19000, 0, T::float32, true, {}},   // a stored count of 0 reads nothing
        {19000, -5, T::uint64, true, {}},
    };
    for (const auto& c : cases) {
        const auto total = R::registerTotal(c.type, c.count);
        EXPECT_EQ(R::rangeValid(c.address, total), c.valid) << c.address << " " << c.count;
        if (c.valid) EXPECT_EQ(R::chunks(c.address, total), c.chunks) << c.address << " " << c.count;
    }
    EXPECT_EQ(R::functionCode(4), 4);
    EXPECT_EQ(R::functionCode(300), 3);
    EXPECT_EQ(R::functionCode(-2), 3);
}

TEST(RegisterReaderRules, RowsRawTextAndValueText) {
    struct Case {
        std::vector<std::uint16_t> words;
        T type;
        WordOrder order;
        const char* raw;
        const char* value;
    };
    const Case cases[] = {
        {{0x4366, 0x0000}, T::float32, WordOrder::bigEndian, "4366 0000", "230"},
        {{0x0000, 0x4366}, T::float32, WordOrder::wordSwapped, "0000 4366", "230"},
        {{0xFFFF}, T::int16, WordOrder::bigEndian, "FFFF", "-1"},
        {{0xFFFF}, T::uint16, WordOrder::bigEndian, "FFFF", "65535"},
        {{0x7FC0, 0x0000}, T::float32, WordOrder::bigEndian, "7FC0 0000", "NaN"},
        {{0x0001, 0x86A0}, T::uint32, WordOrder::bigEndian, "0001 86A0", "100000"},  // no grouping
        {{0x4049, 0x0FDB}, T::float32, WordOrder::bigEndian, "4049 0FDB", "3,141592741"},
        {{0x47C3, 0x5000}, T::float32, WordOrder::bigEndian, "47C3 5000", "100.000"},
    };
    for (const auto& c : cases) {
        const auto rows = R::rows(c.words, 19000, 1, c.type, c.order);
        ASSERT_EQ(rows.size(), 1u) << c.raw;
        EXPECT_EQ(rows[0].raw, c.raw);
        EXPECT_EQ(R::valueText(rows[0].value, c.type), c.value) << c.raw;
    }
    // Changing the type afterwards changes only the text: -1 decoded as Int 16, written as a float.
    EXPECT_EQ(R::valueText(-1, T::float64), "-1");

    const std::vector<std::uint16_t> words(20, 0x4366);
    const auto rows = R::rows(words, 19000, 10, T::float32, WordOrder::bigEndian);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1].address, 19002);
    EXPECT_EQ(rows[9].address, 19018);
    EXPECT_EQ(rows[9].id, 9);
    // Too few words give only whole values.
    EXPECT_EQ(R::rows(std::vector<std::uint16_t>(3, 0), 0, 2, T::float32, WordOrder::bigEndian).size(), 1u);
}

class RegisterReaderFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override {
        for (const char* key : {R::addressKey, R::countKey, R::functionKey, "detailTab"})
            UserDefaults::standard().remove(key);
        clientMode.emplace(false);
        server.run();
        Device d;
        d.name = "Hauptverteiler";
        d.host = "127.0.0.1";
        d.port = server.port();
        d.timeout = 1;
        monitor = DeviceMonitor::make(d);
    }
    void TearDown() override {
        monitor->stop();
        clientMode.reset();
        for (const char* key : {R::addressKey, R::countKey, R::functionKey}) UserDefaults::standard().remove(key);
    }
    bool readDone(RegisterReaderView& view) {
        return loop.runUntil([&] { return !view.busy(); }, std::chrono::seconds(10));
    }
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    ModbusTCPServer server{0, std::make_shared<DemoDevice>(), 30};
    std::shared_ptr<DeviceMonitor> monitor;
};

TEST_F(RegisterReaderFixture, ReadsTheDemoMetersVoltagesWithTheDefaults) {
    RegisterReaderView view(monitor);
    EXPECT_EQ(view.functionPicker()->currentText(), QStringLiteral("03 Holding"));
    EXPECT_EQ(view.addressField()->text(), QStringLiteral("19000"));
    EXPECT_EQ(view.countStepper()->text(), QStringLiteral("Anzahl Werte: 10"));
    EXPECT_EQ(view.typePicker()->currentText(), QStringLiteral("Float 32"));
    EXPECT_EQ(view.orderPicker()->currentText(), QStringLiteral("ABCD (Big Endian)"));

    view.readButton()->click();
    EXPECT_FALSE(view.readButton()->isEnabled());
    view.read();  // ignored while the first read runs
    ASSERT_TRUE(readDone(view));
    EXPECT_TRUE(view.readButton()->isEnabled());
    EXPECT_EQ(view.errorText(), QString());
    ASSERT_EQ(view.table()->rowCount(), 10);
    EXPECT_EQ(view.table()->item(0, 0)->text(), QStringLiteral("19000"));
    EXPECT_EQ(view.table()->item(9, 0)->text(), QStringLiteral("19018"));
    EXPECT_EQ(view.table()->item(0, 1)->text().size(), 9);  // "4366 0000"
    // L1-N of the demo meter is near 230 V, written with a decimal comma.
    EXPECT_NEAR(view.rows()[0].value, 230, 15);
    EXPECT_TRUE(view.table()->item(0, 2)->text().contains(QLatin1Char(','))) << view.table()->item(0, 2)->text().toStdString();

    // Sorting by the value column puts the largest value first.
    view.table()->sortByColumn(2, Qt::DescendingOrder);
    double largest = -std::numeric_limits<double>::infinity();
    for (const auto& row : view.rows()) largest = std::max(largest, row.value);
    EXPECT_EQ(view.table()->item(0, 2)->data(Qt::UserRole).toDouble(), largest);
}

TEST_F(RegisterReaderFixture, RefusesARangePastTheLastRegisterAndKeepsTheRows) {
    RegisterReaderView view(monitor);
    view.read();
    ASSERT_TRUE(readDone(view));
    ASSERT_EQ(view.rows().size(), 10u);

    view.addressField()->setText(QStringLiteral("65534"));
    emit view.addressField()->textEdited(view.addressField()->text());
    view.countStepper()->setValue(2);
    view.read();
    EXPECT_FALSE(view.busy());  // refused before anything is sent
    EXPECT_EQ(view.errorText(), QStringLiteral("Adressbereich ungültig"));
    EXPECT_EQ(view.rows().size(), 10u);
    // The choices are stored for every meter's reader.
    EXPECT_EQ(UserDefaults::standard().integer(R::addressKey), 65534);
    EXPECT_EQ(UserDefaults::standard().integer(R::countKey), 2);
}

TEST_F(RegisterReaderFixture, AFailedReadEmptiesTheTableAndTheNextGoodReadClearsTheError) {
    RegisterReaderView view(monitor);
    view.read();
    ASSERT_TRUE(readDone(view));
    ASSERT_EQ(view.rows().size(), 10u);

    // The demo meter refuses reads outside its blocks with an exception answer.
    view.addressField()->setText(QStringLiteral("1000"));
    emit view.addressField()->textEdited(view.addressField()->text());
    view.read();
    ASSERT_TRUE(readDone(view));
    EXPECT_FALSE(view.errorText().isEmpty());
    EXPECT_EQ(view.table()->rowCount(), 0);

    view.addressField()->setText(QStringLiteral("19000"));
    emit view.addressField()->textEdited(view.addressField()->text());
    view.read();
    ASSERT_TRUE(readDone(view));
    EXPECT_EQ(view.errorText(), QString());
    EXPECT_EQ(view.table()->rowCount(), 10);
}

TEST_F(RegisterReaderFixture, AStoredCountOfZeroReadsNothingAndTheTabShowsTheReader) {
    UserDefaults::standard().set(R::countKey, 0);
    RegisterReaderView view(monitor);
    view.read();
    EXPECT_FALSE(view.busy());
    EXPECT_EQ(view.errorText(), QString());
    EXPECT_EQ(view.table()->rowCount(), 0);

    DeviceDetailView page(monitor);
    page.selectTab(DetailTab::registers);
    EXPECT_NE(qobject_cast<RegisterReaderView*>(page.content()), nullptr);
}

}  // namespace
}  // namespace qv
