// How the server answers a failed action: a payload that does not read is the client's mistake
// (400, in German, even when the JSON library found it), the rest is the server's (500), and no
// library's English reaches the client.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/RemoteActions.h"

namespace {

using qv::RemoteActions;

std::exception_ptr thrownBy(const std::function<void()>& fail) {
    try {
        fail();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(RemoteActionRefusal, StatusAndGermanReasonByKindOfFailure) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        RemoteActions::Refusal expected;
    };
    const Case cases[] = {
        {"unknown action", [] { throw RemoteActions::UnknownAction("Unbekannte Aktion: x.y"); },
         {404, "Aktion „x.y“ gibt es auf diesem Server nicht"}},
        {"reader's refusal keeps its words", [] { throw qv::RemoteDecodingError("Nutzdaten ungültig"); },
         {400, "Nutzdaten ungültig"}},
        {"payload no JSON", [] { (void)nlohmann::json::parse("{\"id\":"); }, {400, "Ungültige Anfrage: kein gültiges JSON"}},
        {"member of the wrong type", [] { (void)nlohmann::json{{"id", 5}}.at("id").get<std::string>(); },
         {400, "Ungültige Anfrage: ein Wert hat den falschen Typ"}},
        {"lookup in no object", [] { (void)nlohmann::json::array().at("from"); },
         {400, "Ungültige Anfrage: ein Wert hat den falschen Typ"}},
        {"missing member is named", [] { (void)nlohmann::json::object().at("from"); },
         {400, "Ungültige Anfrage: „from“ fehlt"}},
        {"index past the end", [] { (void)nlohmann::json::array().at(3); },
         {400, "Ungültige Anfrage: ein Wert liegt außerhalb des erlaubten Bereichs"}},
        {"answer that is no UTF-8", [] { (void)nlohmann::json(std::string("\xff")).dump(); },
         {500, "Interner Fehler bei der Aktion „x.y“"}},
        {"standard library's range error", [] { (void)std::string("ab").substr(5); },
         {500, "Interner Fehler bei der Aktion „x.y“"}},
        {"empty optional", [] { (void)std::optional<int>().value(); }, {500, "Interner Fehler bei der Aktion „x.y“"}},
        {"handler's own failure keeps its words", [] { throw std::runtime_error("Gerät antwortet nicht"); },
         {500, "Gerät antwortet nicht"}},
        {"no exception type", [] { throw 42; }, {500, "Unbekannter Fehler"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto error = thrownBy(c.fail);
        ASSERT_TRUE(error);
        EXPECT_EQ(RemoteActions::refusal("x.y", error), c.expected);
    }
}

TEST(RemoteActionRefusal, CarelessReadInAHandlerIsTheSameRefusal) {
    RemoteActions::handlers()["test.careless"] = [](const std::string& payload, RemoteActions::Answer answer) {
        answer(nlohmann::json::parse(payload).at("name").get<std::string>(), nullptr);
    };
    std::optional<RemoteActions::Refusal> refused;
    const auto run = [&](const std::string& payload) {
        refused.reset();
        RemoteActions::handle("test.careless", payload, [&](std::optional<std::string>, std::exception_ptr error) {
            if (error) refused = RemoteActions::refusal("test.careless", error);
        });
    };
    run(R"({"name":"FOH"})");
    EXPECT_FALSE(refused);
    run(R"({"name":1})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    run("{}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (RemoteActions::Refusal{400, "Ungültige Anfrage: „name“ fehlt"}));
    RemoteActions::handlers().erase("test.careless");
}

}  // namespace
