// Copying the predecessor's settings domain into ours: when it happens, what is kept, and the
// markers that make it happen only once.
#include <chrono>

#include "MigrationTestSupport.h"

namespace qv::testing {
namespace {

constexpr const char* kOld = "zeltravine";
constexpr const char* kNew = "quorvantis";
constexpr const char* kNotice40 = "Einstellungen und Messgeräte der Vorgängerversion übernommen (40 Einträge)";

// A marker written at an earlier start.
json earlierDate() { return UserDefaults::dateValue(std::chrono::system_clock::from_time_t(1'600'000'000)); }

// kNow in an expected domain stands for the fake clock's current date.
const json kNow = "<now>";

json withNow(json values, const json& now) {
    for (auto& [key, value] : values.items())
        if (value == kNow) value = now;
    return values;
}

json merged(json base, const json& top) {
    for (const auto& [key, value] : top.items()) base[key] = value;
    return base;
}

struct Case {
    const char* name;
    std::optional<json> oldBefore;  // none: no old domain at all
    json newBefore;
    std::optional<std::string> notice;
    json newAfter;                  // entries equal to kNow hold the current date
    std::optional<json> oldAfter;   // none: still no old domain
};

std::vector<Case> cases() {
    const json forty = numbered(40);
    const json fortyMarked = merged(forty, {{"quorvantis.migrated", earlierDate()}});
    const json twoOwn = {{"key.5", "eigener Wert"}, {"server.address", "10.0.0.5"}};
    const json threeOwn = merged(twoOwn, {{"sound.enabled", false}});
    return {
        {"NewInstallation", std::nullopt, json::object(), std::nullopt, {{"legacy.migrated", kNow}}, std::nullopt},
        {"FortyIntoEmpty", forty, json::object(), kNotice40, merged(forty, {{"legacy.migrated", kNow}}),
         merged(forty, {{"quorvantis.migrated", kNow}})},
        // Two own entries are still a fresh installation: copied below them, theirs win.
        {"FortyUnderTwoOwn", forty, twoOwn, kNotice40, merged(merged(forty, twoOwn), {{"legacy.migrated", kNow}}),
         merged(forty, {{"quorvantis.migrated", kNow}})},
        // Three are the user's own settings: nothing copied, the old domain is still marked.
        {"ThreeOwnCopyNothing", forty, threeOwn, std::nullopt, merged(threeOwn, {{"legacy.migrated", kNow}}),
         merged(forty, {{"quorvantis.migrated", kNow}})},
        // Our settings were reset after an earlier takeover: copied never again, marker kept as it was.
        {"OldAlreadyTakenOver", fortyMarked, json::object(), std::nullopt, {{"legacy.migrated", kNow}},
         fortyMarked},
        // Migrated before the predecessor's settings appeared: only the old domain is marked.
        {"NewAlreadyMigrated", forty, {{"legacy.migrated", earlierDate()}, {"a", 1}}, std::nullopt,
         {{"legacy.migrated", earlierDate()}, {"a", 1}}, merged(forty, {{"quorvantis.migrated", kNow}})},
    };
}

class MigrateDefaultsTable : public MigrationTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MigrateDefaultsTable, CopiesOnlyWhenTheRulesAllow) {
    const Case& c = GetParam();
    if (c.oldBefore) setDomain(kOld, *c.oldBefore);
    if (!c.newBefore.empty()) setDomain(kNew, c.newBefore);

    EXPECT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), c.notice);

    EXPECT_EQ(domain(kNew), withNow(c.newAfter, dateNow(clock_)));
    if (c.oldAfter) {
        EXPECT_EQ(domain(kOld), withNow(*c.oldAfter, dateNow(clock_)));
    } else {
        EXPECT_EQ(domain(kOld), std::nullopt);
        EXPECT_FALSE(domainFileExists(kOld)) << "a missing old domain must not be created";
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, MigrateDefaultsTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An old domain that exists but holds nothing counts as no old domain.
TEST_F(MigrationTest, EmptyOldDomainCopiesNothing) {
    fs::create_directories(UserDefaults::folder());
    std::ofstream(UserDefaults::folder() / "zeltravine.json") << "{}";

    EXPECT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), std::nullopt);
    EXPECT_EQ(domain(kNew), json({{"legacy.migrated", dateNow(clock_)}}));
}

// Every kind of stored value arrives with its type: data stays data, a date stays a date.
TEST_F(MigrationTest, ValuesOfEveryTypeSurviveTheCopy) {
    const UserDefaults::Bytes bytes{0x00, 0xFF, 0x10, 0x80};
    const auto when = std::chrono::system_clock::from_time_t(1'700'000'000);
    json old = {
        {"flag", true},
        {"count", -42},
        {"big", 9'007'199'254'740'993LL},
        {"ratio", 0.1},
        {"name", "Bühne Süd – Verteiler 3"},
        {"blob", json::binary(bytes)},
        {"when", UserDefaults::dateValue(when)},
        {"devices.v1", {{"list", {1, "zwei", json::binary({1, 2})}}, {"nested", {{"deep", {{"x", 1.5}}}}}}},
        {"empty", json::object()},
        {"none", json::array()},
    };
    setDomain(kOld, old);

    ASSERT_TRUE(LegacyMigration::migrateDefaults(kOld, kNew).has_value());

    const auto copied = domain(kNew);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*copied, merged(old, {{"legacy.migrated", dateNow(clock_)}}));
    const UserDefaults fresh(kNew);
    EXPECT_EQ(fresh.data("blob"), bytes);
    EXPECT_EQ(fresh.date("when"), when);
    EXPECT_EQ(fresh.date("legacy.migrated"), clock_.now());
    EXPECT_EQ(fresh.string("name"), "Bühne Süd – Verteiler 3");
    EXPECT_EQ(fresh.integer("big"), 9'007'199'254'740'993LL);
}

// The second start copies nothing and leaves both domains and their dates as they were.
TEST_F(MigrationTest, SecondStartCopiesNothing) {
    setDomain(kOld, numbered(40));
    ASSERT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), kNotice40);
    const auto newAfterFirst = domain(kNew);
    const auto oldAfterFirst = domain(kOld);

    // The user changes something and the predecessor's settings change too: still nothing copied.
    clock_.advance(std::chrono::hours(24));
    UserDefaults(kNew).set("key.3", "geändert");
    UserDefaults(kOld).set("key.99", "neu im alten");

    EXPECT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), std::nullopt);
    EXPECT_EQ(domain(kNew), merged(*newAfterFirst, {{"key.3", "geändert"}}));
    EXPECT_EQ(domain(kOld), merged(*oldAfterFirst, {{"key.99", "neu im alten"}}));
}

// Resetting our settings after the takeover must not bring the old ones back.
TEST_F(MigrationTest, DeletedNewDomainIsNotRefilled) {
    setDomain(kOld, numbered(40));
    ASSERT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), kNotice40);
    const json firstDate = dateNow(clock_);

    UserDefaults(kNew).removePersistentDomain(kNew);
    ASSERT_EQ(domain(kNew), std::nullopt);
    clock_.advance(std::chrono::hours(1));

    EXPECT_EQ(LegacyMigration::migrateDefaults(kOld, kNew), std::nullopt);
    EXPECT_EQ(domain(kNew), json({{"legacy.migrated", dateNow(clock_)}}));
    EXPECT_EQ(domain(kOld), merged(numbered(40), {{"quorvantis.migrated", firstDate}}));
}

}  // namespace
}  // namespace qv::testing
