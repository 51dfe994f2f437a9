// The stand-in's entry rows reached as a module reaches them: through the
// entry point each row is bound to, with the row's own C signature. A row
// whose words all come in integer registers is answered directly, one
// taking a floating argument through the frame; both must log, check and
// fail alike, with the call log on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../reference/interop/bound.h"

namespace {

using namespace tzrk;

const Kind kStr{K::Str};
const Kind kInt{K::Int32};
const Kind kReal{K::Double};
const Kind kThing{K::Class, "Tests.Thing"};
const Kind* const kDirectArgs[] = {&kStr, &kInt, &kThing};
const Kind* const kFramedArgs[] = {&kStr, &kInt, &kThing, &kReal};

const Kind kStream{K::Stream};
const Kind* const kRecordArgs[] = {&kStream};
const Kind* const kFramedRecordArgs[] = {&kStream, &kReal};

// A rule answering the receiver itself.
Value answer_self(const Asked& asked) { return asked.self; }
const RuleWord kRules[] = {{"self", answer_self}};

// The managed exceptions the entries raised, "<type>: <message>", as the
// module's exception callback receives them (its str builder here keeps
// the text).
std::vector<std::string>& raised() {
    static std::vector<std::string> texts;
    return texts;
}

tzref::interop::PyObj* keep_text(const char16_t* text, int32_t length) {
    return reinterpret_cast<tzref::interop::PyObj*>(new std::u16string(text, static_cast<size_t>(length)));
}

void note_exception(tzref::interop::PyObj* type, tzref::interop::PyObj* message) {
    auto* type_text = reinterpret_cast<std::u16string*>(type);
    auto* message_text = reinterpret_cast<std::u16string*>(message);
    raised().push_back(tzref::utf8(*type_text) + ": " + tzref::utf8(*message_text));
    delete type_text;
    delete message_text;
}

const tzrk::Entry kRows[] = {
    {"Tests.Calls", "Direct", Shape::Call, false, &kThing, kDirectArgs, 3, nullptr, nullptr},
    {"Tests.Calls", "Framed", Shape::Call, false, &kThing, kFramedArgs, 4, nullptr, nullptr},
    {"Tests.Calls", "StaticDirect", Shape::StaticCall, false, &kThing, kDirectArgs, 3, nullptr, nullptr},
    {"Tests.Calls", "StaticFramed", Shape::StaticCall, false, &kThing, kFramedArgs, 4, nullptr, nullptr},
    {"Tests.Calls", "RuleDirect", Shape::Answer, false, &kThing, kDirectArgs, 3, "Member", "self"},
    {"Tests.Calls", "RuleFramed", Shape::Answer, false, &kThing, kFramedArgs, 4, "Member", "self"},
    {"Tests.Calls", "Record", Shape::StaticCall, false, &kThing, kRecordArgs, 1, nullptr, nullptr},
    {"Tests.Calls", "FramedRecord", Shape::StaticCall, false, &kThing, kFramedRecordArgs, 2, nullptr, nullptr},
};

struct Row {
    const char* name;
    bool self;    // takes a receiver
    bool framed;  // takes the floating argument
    bool rule;    // answers the receiver
};
const Row kCalls[] = {{"Direct", true, false, false},      {"Framed", true, true, false},
                      {"StaticDirect", false, false, false}, {"StaticFramed", false, true, false},
                      {"RuleDirect", true, false, true},   {"RuleFramed", true, true, true}};

tzref::AssemblyRegistry& registry() {
    static tzref::AssemblyRegistry* r = [] {
        auto* made = new tzref::AssemblyRegistry;
        define_class("Tests.Thing", "System.Object");
        tzref::interop::g_callbacks.str_builder = keep_text;
        tzref::interop::g_callbacks.exception = note_exception;
        use_rules(kRules, std::size(kRules));
        add_entries(made, kRows, std::size(kRows));
        return made;
    }();
    return *r;
}

// The arguments as words: the text's record address, the number, the thing's handle.
struct Words {
    uint64_t text;
    int32_t number;
    void* thing;
};

void* call(const Row& row, void* self, const Words& w) {
    void* entry = registry().find("Tests.Calls", row.name);
    if (row.self && row.framed)
        return reinterpret_cast<void* (*)(void*, uint64_t, int32_t, void*, double)>(entry)(self, w.text, w.number,
                                                                                           w.thing, 2.5);
    if (row.self) return reinterpret_cast<void* (*)(void*, uint64_t, int32_t, void*)>(entry)(self, w.text, w.number, w.thing);
    if (row.framed)
        return reinterpret_cast<void* (*)(uint64_t, int32_t, void*, double)>(entry)(w.text, w.number, w.thing, 2.5);
    return reinterpret_cast<void* (*)(uint64_t, int32_t, void*)>(entry)(w.text, w.number, w.thing);
}

std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (int64_t i = 0; i < tzref_log_size(); ++i) lines.emplace_back(tzref_log_entry(i));
    return lines;
}

TEST(EntryRows, AnswerAndLogAlikeOnEveryPath) {
    const char16_t text[] = u"ab";
    const tzref::interop::StringArg ab{2, 2, text};
    const tzref::interop::StringArg absent{-1, 2, nullptr};
    void* self = tzref_new_object("Tests.Thing", nullptr);
    void* thing = tzref_new_object("Tests.Thing", nullptr);
    const int64_t live = tzref_live_handles();
    struct Case {
        const tzref::interop::StringArg* text;
        const char* logged;  // the arguments before the floating one
    } cases[] = {{&ab, "'ab', 5, Tests.Thing"}, {&absent, "null, 5, Tests.Thing"}, {nullptr, "null, 5, Tests.Thing"}};
    for (bool logging : {true, false}) {
        tzref_log_enable(logging);
        for (const Row& row : kCalls) {
            for (const Case& c : cases) {
                tzref_log_clear();
                const int64_t exceptions = tzref_counter("exceptions");
                void* result = call(row, self, {reinterpret_cast<uintptr_t>(c.text), 5, thing});
                ASSERT_NE(result, nullptr) << row.name << " " << c.logged;
                EXPECT_EQ(tzref_counter("exceptions"), exceptions) << row.name;
                EXPECT_STREQ(tzref_type_name_of(result), "Tests.Thing");
                // a rule's result is the receiver; a method's a fresh object
                EXPECT_EQ(tzref::object_of(result) == tzref::object_of(self), row.rule) << row.name;
                tzref_free_handle(result);
                std::string line = std::string("Tests.Calls.") + row.name + "(" + c.logged +
                                   (row.framed ? ", 2.500000)" : ")");
                EXPECT_EQ(log_lines(), logging ? std::vector<std::string>{line} : std::vector<std::string>{})
                    << row.name;
            }
        }
    }
    EXPECT_EQ(tzref_live_handles(), live);
    tzref_free_handle(thing);
    tzref_free_handle(self);
}

// A number where a record is expected (a binding that disagrees with its
// row) fails as managed code would instead of being read; so does a stale
// handle, and a null receiver. Each failure names the entry.
TEST(EntryRows, WrongWordsFailOnEveryPath) {
    const char16_t text[] = u"ab";
    const tzref::interop::StringArg ab{2, 2, text};
    void* self = tzref_new_object("Tests.Thing", nullptr);
    void* stale = tzref_new_object("Tests.Thing", nullptr);
    void* thing = tzref_new_object("Tests.Thing", nullptr);
    tzref_free_handle(stale);
    const int64_t live = tzref_live_handles();
    struct Case {
        const char* what;
        bool receiver;  // the failure needs a receiver
        void* self;
        Words words;
                 const char* raised;  // the exception, before the entry's name
    } cases[] = {{"a number for the text", false, self, {0x20, 5, thing}, "System.AccessViolationException: Attempted"},
                 {"a stale thing", false, self, {reinterpret_cast<uintptr_t>(&ab), 5, stale},
                  "System.NullReferenceException: Object reference not set"},
                 {"no receiver", true, nullptr, {reinterpret_cast<uintptr_t>(&ab), 5, thing},
                  "System.NullReferenceException: Object reference not set"}};
    for (bool logging : {true, false}) {
        tzref_log_enable(logging);
        for (const Row& row : kCalls) {
            for (const Case& c : cases) {
                if (c.receiver && !row.self) continue;
                tzref_log_clear();
                raised().clear();
                const int64_t exceptions = tzref_counter("exceptions");
                EXPECT_EQ(call(row, c.self, c.words), nullptr) << row.name << ": " << c.what;
                EXPECT_EQ(tzref_counter("exceptions"), exceptions + 1) << row.name << ": " << c.what;
                ASSERT_EQ(raised().size(), 1u) << row.name << ": " << c.what;
                const std::string& text = raised()[0];
                const std::string named = std::string(" (in Tests.Calls.") + row.name + ")";
                EXPECT_EQ(text.rfind(c.raised, 0), 0u) << text;
                EXPECT_TRUE(text.size() > named.size() && text.compare(text.size() - named.size(), named.size(), named) == 0)
                    << row.name << ": " << text;
                // the entry logged, without arguments it could not read
                std::string line = std::string("Tests.Calls.") + row.name;
                EXPECT_EQ(log_lines(), logging ? std::vector<std::string>{line} : std::vector<std::string>{})
                    << row.name << ": " << c.what;
            }
        }
    }
    tzref_log_enable(0);
    EXPECT_EQ(tzref_live_handles(), live);
    tzref_free_handle(thing);
    tzref_free_handle(self);
}

// A record of a kind its row does not take (the object conversion's kind
// of a list where a stream goes) fails naming the entry before its value is
// looked at, on the direct path and through the frame; the kinds it takes
// reach the answer.
TEST(EntryRows, ARecordOfAnotherKindFailsNamingTheEntry) {
    void* stream = tzref_new_object("Tests.Thing", nullptr);
    int python = 0;  // what a record of a refused kind holds is never looked at
    struct Case {
        tzref::interop::VariantArg record;
        bool taken;
    } cases[] = {{{0, stream}, true}, {{1, stream}, true}, {{0, nullptr}, true}, {{14, &python}, false},
                 {{-1, &python}, false}, {{40, &python}, false}};
    const int64_t live = tzref_live_handles();
    for (bool logging : {true, false}) {
        tzref_log_enable(logging);
        for (const char* name : {"Record", "FramedRecord"}) {
            void* entry = registry().find("Tests.Calls", name);
            for (const Case& c : cases) {
                raised().clear();
                void* result =
                    std::string(name) == "Record"
                        ? reinterpret_cast<void* (*)(const tzref::interop::VariantArg*)>(entry)(&c.record)
                        : reinterpret_cast<void* (*)(const tzref::interop::VariantArg*, double)>(entry)(&c.record, 1.0);
                EXPECT_EQ(result != nullptr, c.taken) << name << " kind " << c.record.kind;
                if (c.taken) {
                    EXPECT_TRUE(raised().empty()) << raised()[0];
                    tzref_free_handle(result);
                    continue;
                }
                ASSERT_EQ(raised().size(), 1u);
                EXPECT_EQ(raised()[0], "System.ArgumentException: a record of kind " + std::to_string(c.record.kind) +
                                           " where the entry takes kinds 0, 1 and 2 (in Tests.Calls." + name + ")");
            }
        }
    }
    tzref_log_enable(0);
    EXPECT_EQ(tzref_live_handles(), live);
    tzref_free_handle(stream);
}

}  // namespace
