// The sub-meters of one meter: start readings from samples, stop and restart, list edits, what is
// stored, a stored entry this version cannot read, and a client's whole-list write on the server.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

const std::string subMeterDevice = "5E1F0000-0000-4000-8000-000000000001";

class SubMeterStoreTest : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake{*fromUnixSeconds(1'800'000'000)};
    ScopedClock useFake{fake};

    void SetUp() override {
        auto& defaults = UserDefaults::standard();
        for (const auto& key : defaults.keys()) defaults.remove(key);
        clientMode.emplace(false);
    }
    void TearDown() override { clientMode.reset(); }

    Clock::WallTime at(double seconds) const { return *fromUnixSeconds(1'800'000'000 + seconds); }

    static SubMeter waiting(const std::string& name, Clock::WallTime start,
                            SubMeterQuantity quantity = SubMeterQuantity::activeImport) {
        SubMeter m;
        m.name = name;
        m.quantity = quantity;
        m.start = start;
        return m;
    }

    static nlohmann::json stored() { return StoredJSON::read(SubMeterStore::keyFor(subMeterDevice)).value_or(nullptr); }
};

TEST_F(SubMeterStoreTest, AWaitingSubMeterTakesItsBaselineFromTheFirstSampleAfterItsStart) {
    struct Case {
        const char* what;
        double startOffset;  // seconds before the sample (negative: after it)
        MeterValues sample;
        std::optional<double> baseline;
        std::string note;
        bool startMoves;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"Start in der Zukunft", -10, {{19068, 500}}, {}, "", false},
        {"pünktlich", 5, {{19068, 500}}, 500, "Live-Zählerstand", false},
        {"genau 60 s spät", 60, {{19068, 500}}, 500, "Live-Zählerstand", false},
        {"61 s spät", 61, {{19068, 500}}, 500, "Start beim ersten Messwert", true},
        {"Register fehlt", 5, {{19076, 500}}, {}, "", false},
        {"Wert nicht endlich", 5, {{19068, inf}}, {}, "", false},
    };
    for (const auto& c : cases) {
        SetUp();
        SubMeterStore store(subMeterDevice);
        const auto start = at(-c.startOffset);
        store.upsert(waiting("Bühne", start));
        store.update(c.sample);
        const auto& m = store.meters().at(0);
        EXPECT_EQ(m.baseline, c.baseline) << c.what;
        EXPECT_EQ(m.baselineNote, c.note) << c.what;
        EXPECT_EQ(m.start, c.startMoves ? at(0) : start) << c.what;
        EXPECT_EQ(SubMeterStore(subMeterDevice).meters(), store.meters()) << c.what << ": gespeichert";
    }
}

TEST_F(SubMeterStoreTest, StopFreezesAndRestartCountsAnew) {
    SubMeterStore store(subMeterDevice);
    auto meter = waiting("Catering", at(-100));
    meter.baseline = 1000;
    store.upsert(meter);
    fake.setNow(at(50));
    store.stop(meter.id, {{19068, 1800}});
    EXPECT_EQ(store.meters()[0].stoppedAt, at(50));
    EXPECT_EQ(store.meters()[0].energy(5000), 800) << "gestoppt: der Zählerstand zählt nicht mehr";

    store.restart(meter.id, {{19068, 5000}});
    EXPECT_TRUE(store.meters()[0].isRunning());
    EXPECT_EQ(store.meters()[0].start, at(50));
    EXPECT_EQ(store.meters()[0].energy(5600), 600);
    EXPECT_EQ(store.meters()[0].name, "Catering");

    store.stop(meter.id, {});
    EXPECT_EQ(store.meters()[0].stopValue, 5000) << "ohne Zählerstand: Energie 0";
    EXPECT_EQ(store.meters()[0].energy(9000), 0);

    store.restart(meter.id, {});
    EXPECT_FALSE(store.meters()[0].baseline) << "ohne Zählerstand wartet er";
    store.update({{19068, 7000}});
    EXPECT_EQ(store.meters()[0].baseline, 7000);

    const auto before = store.meters();
    store.stop("00000000-0000-4000-8000-000000000000", {{19068, 1}});
    store.restart("00000000-0000-4000-8000-000000000000", {{19068, 1}});
    EXPECT_EQ(store.meters(), before) << "unbekannte Id ändert nichts";
}

TEST_F(SubMeterStoreTest, UpsertKeepsThePlaceAndRemoveTakesEveryCopy) {
    SubMeterStore store(subMeterDevice);
    auto a = waiting("A", at(0)), b = waiting("B", at(0)), c = waiting("C", at(0));
    store.upsert(a);
    store.upsert(b);
    store.upsert(c);
    b.name = "B2";
    store.upsert(b);
    ASSERT_EQ(store.meters().size(), 3u);
    EXPECT_EQ(store.meters()[1].name, "B2");

    store.applyRemote({a, c, a});
    store.remove(a.id);
    ASSERT_EQ(store.meters().size(), 1u);
    EXPECT_EQ(store.meters()[0].id, c.id);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(SubMeterStoreTest, AnUnknownQuantityIsKeptAsideNotWipingTheList) {
    const auto known = waiting("Bühne", at(0)).toJSON();
    auto unknown = waiting("Zukunft", at(0)).toJSON();
    unknown["quantity"] = "Wirkenergie (künftig)";
    auto list = nlohmann::ordered_json::array({known, unknown});
    UserDefaults::standard().set(SubMeterStore::keyFor(subMeterDevice), list.dump());

    SubMeterStore store(subMeterDevice);
    ASSERT_EQ(store.meters().size(), 1u);
    EXPECT_EQ(store.meters()[0].name, "Bühne");
    EXPECT_EQ(store.unreadableCount(), 1u);

    store.upsert(waiting("Licht", at(0)));
    const auto saved = stored();
    ASSERT_EQ(saved.size(), 3u) << saved.dump();
    EXPECT_EQ(saved[2], nlohmann::json::parse(unknown.dump())) << "unverändert zurückgeschrieben";

    store.reload();  // the server re-reads its own value
    EXPECT_EQ(store.meters().size(), 2u);
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(SubMeterStoreTest, NoListStoredMeansEmptyAndUntouched) {
    UserDefaults::standard().set(SubMeterStore::keyFor(subMeterDevice), "kaputt");
    SubMeterStore store(subMeterDevice);
    EXPECT_TRUE(store.meters().empty());
    EXPECT_EQ(UserDefaults::standard().get(SubMeterStore::keyFor(subMeterDevice)).value_or(nullptr), "kaputt")
        << "bis zur nächsten Änderung";

    store.upsert(waiting("A", at(0)));
    UserDefaults::standard().remove(SubMeterStore::keyFor(subMeterDevice));
    store.reload();
    EXPECT_TRUE(store.meters().empty()) << "nichts gespeichert: die Liste leert sich";
}

// A client edits the list from its mirror, which has not yet seen the baseline the server took
// from a sample; its whole-list write must not throw that baseline away.
TEST_F(SubMeterStoreTest, AClientsWholeListKeepsTheBaselinesTheServerHolds) {
    SubMeterStore server(subMeterDevice);
    const auto late = waiting("Bühne", at(-120));
    const auto onTime = waiting("Halle", at(-10));
    const auto other = waiting("Licht", at(-10));
    server.upsert(late);
    server.upsert(onTime);
    server.upsert(other);
    const auto clientCopy = server.meters();  // all three still waiting
    server.update({{19068, 4200}});
    ASSERT_EQ(server.meters()[0].baselineNote, "Start beim ersten Messwert");

    auto edited = clientCopy;
    edited[0].name = "Bühne links";    // renamed
    edited[1].stoppedAt = at(1);        // stopped before the client knew the baseline
    edited[2].baseline = 4000;          // the user set a baseline in the editor: the client's wins
    fake.setNow(at(2));
    auto restarted = edited;
    UserDefaults::standard().set(SubMeterStore::keyFor(subMeterDevice),
                                 encodeSubMeters(edited).dump());  // as the settings applier leaves it
    server.reload();

    const auto& m = server.meters();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].name, "Bühne links");
    EXPECT_EQ(m[0].baseline, 4200);
    EXPECT_EQ(m[0].start, at(0));
    EXPECT_EQ(m[0].baselineNote, "Start beim ersten Messwert");
    EXPECT_EQ(m[1].baseline, 4200);
    EXPECT_EQ(m[1].stopValue, 4200) << "gestoppt ohne Stand: Energie 0";
    EXPECT_EQ(m[2].baseline, 4000);
    EXPECT_EQ(SubMeterStore(subMeterDevice).meters(), m) << "so auch gespeichert";

    // A sub-meter the client started anew (later start, no reading yet) waits again.
    restarted[0].start = at(2);
    server.replaceAll(restarted);
    EXPECT_FALSE(server.meters()[0].baseline);
    // Another quantity is another counter: its baseline is not carried over.
    auto switched = server.meters();
    switched[1].quantity = SubMeterQuantity::apparent;
    switched[1].baseline.reset();
    switched[1].stopValue.reset();
    server.replaceAll(switched);
    EXPECT_FALSE(server.meters()[1].baseline);
}

TEST_F(SubMeterStoreTest, AClientReadsNothingAndHoldsWhatTheMirrorDelivered) {
    SubMeterStore(subMeterDevice).upsert(waiting("lokal", at(0)));
    clientMode->set(true);
    SubMeterStore client(subMeterDevice);
    EXPECT_TRUE(client.meters().empty());
    int changes = 0;
    client.onChange = [&] { ++changes; };
    const std::vector<SubMeter> served = {waiting("Server", at(0))};
    client.applyRemote(served);
    client.applyRemote(served);
    EXPECT_EQ(client.meters(), served);
    EXPECT_EQ(changes, 1) << "gleiche Liste ändert nichts";
}

}  // namespace
}  // namespace qv
