// The field tables of stored records: written keys and their order, tolerant reading member by
// member and item by item, the stricter rules, nested records and the date and data forms.
#include "platform/JSONFields.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

enum class Mode { off, on };

struct Inner {
    int number = 7;
    std::string text = "x";
    bool operator==(const Inner&) const = default;
};

struct Record {
    std::string name = "Standard";
    int count = 3;
    std::uint8_t level = 9;
    double value = 1.5;
    bool flag = true;
    std::optional<int> limit;
    std::vector<int> numbers = {1};
    Mode mode = Mode::off;
    Inner inner;
    std::vector<Inner> inners;
    std::optional<Clock::WallTime> seen;
    std::vector<std::uint8_t> key;
    bool operator==(const Record&) const = default;
};

const JSONFields<Inner> innerFields{
    {"number", &Inner::number},
    {"text", &Inner::text},
};

const JSONFields<Record> recordFields{
    {"name", &Record::name},
    {"count", &Record::count},
    {"level", &Record::level},
    {"value", &Record::value},
    {"flag", &Record::flag},
    {"limit", &Record::limit},
    {"numbers", &Record::numbers},
    {"mode", &Record::mode, JSONEnum<Mode>{{Mode::off, "aus"}, {Mode::on, "an"}}},
    {"inner", &Record::inner, innerFields},
    {"inners", &Record::inners, innerFields},
    {"seen", &Record::seen, JSONDate{JSONDateForm::referenceSeconds}},
    {"key", &Record::key, JSONData{}},
};

Clock::WallTime at(double referenceSeconds) { return *fromReferenceSeconds(referenceSeconds); }

TEST(JSONFields, WritesEveryFieldInTableOrder) {
    Record r;
    r.limit = 10;
    r.mode = Mode::on;
    r.inners = {{1, "a"}};
    r.seen = at(100.5);
    r.key = {0x01, 0xFF};
    EXPECT_EQ(recordFields.write(r).dump(),
              R"({"name":"Standard","count":3,"level":9,"value":1.5,"flag":true,"limit":10,"numbers":[1],)"
              R"("mode":"an","inner":{"number":7,"text":"x"},"inners":[{"number":1,"text":"a"}],)"
              R"("seen":100.5,"key":{"$data":"Af8="}})");
    // An empty optional is left out; nlohmann::json holds the same members in its own order.
    const json sorted = recordFields.write<json>(Record{});
    EXPECT_FALSE(sorted.contains("limit"));
    EXPECT_FALSE(sorted.contains("seen"));
    EXPECT_EQ(sorted, json::parse(recordFields.write(Record{}).dump()));
}

TEST(JSONFields, RoundTripsThroughBothJSONKinds) {
    Record r;
    r.name = "Bühne – links";
    r.count = -2'000'000'000;
    r.level = 255;
    r.value = -0.25;
    r.flag = false;
    r.limit = 0;
    r.numbers = {};
    r.mode = Mode::on;
    r.inner = {-1, ""};
    r.inners = {{1, "a"}, {2, "b"}};
    r.seen = at(-5);
    r.key = {0, 1, 2, 3, 4};
    EXPECT_EQ(recordFields.read(recordFields.write(r)), r);
    EXPECT_EQ(recordFields.read(recordFields.write<json>(r)), r);
    EXPECT_EQ(recordFields.read(json::parse(recordFields.write(r).dump())), r);
}

TEST(JSONFields, AMemberThatDoesNotFitKeepsItsDefault) {
    struct Case {
        const char* text;
        Record expected;
        std::vector<std::string> badMembers;
    };
    const auto with = [](auto change) {
        Record r;
        change(r);
        return r;
    };
    const std::vector<Case> cases = {
        {R"({})", Record{}, {}},
        {R"({"name": null, "count": null, "limit": null})", Record{}, {}},
        {R"({"name": 5, "count": "4", "flag": 1, "value": "1"})", Record{}, {"name", "count", "value", "flag"}},
        {R"({"count": 2.0, "level": 255.0})", with([](Record& r) { r.count = 2, r.level = 255; }), {}},
        {R"({"count": 2.5, "level": 256, "limit": -1e300})", Record{}, {"count", "level", "limit"}},
        {R"({"level": -1, "count": 2147483648})", Record{}, {"count", "level"}},
        {R"({"count": -2147483648})", with([](Record& r) { r.count = std::numeric_limits<int>::min(); }), {}},
        {R"({"mode": "AN", "numbers": {}, "inner": [], "inners": 3})", Record{},
         {"numbers", "mode", "inner", "inners"}},
        {R"({"seen": "gestern", "key": "Af8="})", Record{}, {"seen", "key"}},
        {R"({"key": {"$data": "A"}})", Record{}, {"key"}},
        {R"({"limit": 4, "mode": "an", "unknown": 1})", with([](Record& r) { r.limit = 4, r.mode = Mode::on; }), {}},
        // A nested record starts from its own defaults and reports its own members.
        {R"({"inner": {"text": "y", "number": "8"}})", with([](Record& r) { r.inner = {7, "y"}; }), {"number"}},
    };
    for (const auto& c : cases) {
        JSONReadReport report;
        EXPECT_EQ(recordFields.read(json::parse(c.text), &report), c.expected) << c.text;
        EXPECT_EQ(report.badMembers, c.badMembers) << c.text;
        EXPECT_EQ(report.droppedItems, 0) << c.text;
    }
    EXPECT_EQ(recordFields.read(json::parse("[]")), std::nullopt);
    EXPECT_EQ(recordFields.read(json::parse("null")), std::nullopt);
}

TEST(JSONFields, AListItemThatDoesNotFitIsLeftOutAndCounted) {
    JSONReadReport report;
    const auto r = recordFields.read(
        json::parse(R"({"numbers": [1, "2", 3.5, 4], "inners": [{"number": 1}, 5, null, {"text": "z"}]})"), &report);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->numbers, (std::vector<int>{1, 4}));
    EXPECT_EQ(r->inners, (std::vector<Inner>{{1, "x"}, {7, "z"}}));
    EXPECT_EQ(report.droppedItems, 4);
    EXPECT_TRUE(report.badMembers.empty());
}

struct Strict {
    std::string id = "neu";
    int port = 502;
    std::vector<Inner> items;
    std::vector<int> numbers;
    bool operator==(const Strict&) const = default;
};

const JSONFields<Inner> requiredInner{
    {"number", &Inner::number, JSONFieldRule::required},
    {"text", &Inner::text},
};

const JSONFields<Strict> strictFields{
    {"id", &Strict::id, JSONFieldRule::required},
    {"port", &Strict::port, JSONFieldRule::strict},
    {"items", &Strict::items, requiredInner},
    {"numbers", &Strict::numbers, JSONFieldRule::strict},
};

TEST(JSONFields, StricterRulesSpoilTheRecordOrOnlyTheItem) {
    struct Case {
        const char* text;
        std::optional<Strict> expected;
    };
    const std::vector<Case> cases = {
        {R"({"id": "a"})", Strict{"a", 502, {}, {}}},
        {R"({"id": "a", "port": null})", Strict{"a", 502, {}, {}}},
        {R"({"id": "a", "port": "502"})", std::nullopt},
        {R"({"port": 1})", std::nullopt},
        {R"({"id": 1})", std::nullopt},
        // A required member of a list item drops only that item.
        {R"({"id": "a", "items": [{"text": "t"}, {"number": 2}]})", Strict{"a", 502, {{2, "x"}}, {}}},
        // In a strict list one item that does not fit spoils the record.
        {R"({"id": "a", "numbers": [1, 2]})", Strict{"a", 502, {}, {1, 2}}},
        {R"({"id": "a", "numbers": [1, "2"]})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(strictFields.read(json::parse(c.text)), c.expected) << c.text;
}

struct Dated {
    Clock::WallTime when{};
    std::vector<double> levels;
    bool operator==(const Dated&) const = default;
};

TEST(JSONFields, DateAndNumberForms) {
    const auto table = [](JSONDateForm form) {
        return JSONFields<Dated>{{"when", &Dated::when, JSONDate{form}}, {"levels", &Dated::levels, JSONNumberText{}}};
    };
    const double inf = std::numeric_limits<double>::infinity();
    Dated d{at(60), {inf, -inf, 2}};
    EXPECT_EQ(table(JSONDateForm::referenceSeconds).write(d).dump(), R"({"when":60.0,"levels":["inf","-inf",2.0]})");
    EXPECT_EQ(table(JSONDateForm::unixSeconds).write(d).dump(), R"({"when":978307260.0,"levels":["inf","-inf",2.0]})");
    EXPECT_EQ(table(JSONDateForm::settings).write(d).dump(), R"({"when":{"$date":60.0},"levels":["inf","-inf",2.0]})");
    for (const auto form : {JSONDateForm::referenceSeconds, JSONDateForm::unixSeconds, JSONDateForm::settings})
        EXPECT_EQ(table(form).read(table(form).write(d)), d);

    const auto nan = table(JSONDateForm::settings).read(json::parse(R"({"levels": ["nan", "NaN", 1]})"));
    ASSERT_TRUE(nan);
    ASSERT_EQ(nan->levels.size(), 2u);
    EXPECT_TRUE(std::isnan(nan->levels[0]));
    // A number where the settings form wants {"$date": …}, and a date outside the clock's range.
    JSONReadReport report;
    EXPECT_EQ(table(JSONDateForm::settings).read(json::parse(R"({"when": 60})"), &report), Dated{});
    EXPECT_EQ(table(JSONDateForm::referenceSeconds).read(json::parse(R"({"when": 1e300})"), &report), Dated{});
    EXPECT_EQ(report.badMembers, (std::vector<std::string>{"when", "when"}));
}

TEST(JSONFields, DataReadsFromTheSettingsStoresBinaryValue) {
    const auto r = recordFields.read(json{{"key", json::binary({9, 8})}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->key, (std::vector<std::uint8_t>{9, 8}));
}

}  // namespace
}  // namespace qv
