// Names found through their indexes (symbols, macros, labels, structure
// members) against independent models: random programs of nested scopes
// that shadow one another are held against the host's C compiler; macros
// defined, undefined, rolled back and removed by source against a map;
// labels and members against the order and values the test chose.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "HostCompilerRun.h"

namespace {

class NameLookupTest : public CompilerFixture {
protected:
    void TearDown() override {
        remove_symbols_of_source("names.c");
        remove_macros_of_source("first.c");
        remove_macros_of_source("second.c");
        CompilerFixture::TearDown();
    }
};

// Names that share one symbol bucket, so that a look-up passes over the
// others' symbols, plus a few of other buckets.
std::vector<std::string> name_pool() {
    std::vector<std::string> names;
    const int bucket = hash_name("v0");
    for (int i = 0; names.size() < 8; ++i) {
        std::string name = "v" + std::to_string(i);
        if (hash_name(name.c_str()) == bucket)
            names.push_back(name);
    }
    for (const char* other : {"a", "count", "x1", "y"})
        names.push_back(other);
    return names;
}

// Programs of nested blocks in which every block may declare names of the
// pool again (shadowing the globals and the outer blocks), assign them and
// print them; the generator only keeps track of which names are visible, so
// that the program is valid C. What each use finds is the host's business.
class scope_program_t {
public:
    explicit scope_program_t(unsigned seed) : random_(seed), names_(name_pool()) {}

    std::string text() {
        std::string out;
        scopes_.assign(1, {});
        for (const std::string& name : names_)
            if (pick(2)) {
                out += "int " + name + " = " + std::to_string(pick(1000)) + ";\n";
                scopes_.back().insert(name);
            }
        out += "void program(void) {\n";
        block(&out, 1);
        out += "}\n";
        return out;
    }

private:
    int pick(int n) { return int(random_() % unsigned(n)); }

    std::vector<std::string> visible() const {
        std::set<std::string> all;
        for (const auto& scope : scopes_)
            all.insert(scope.begin(), scope.end());
        return {all.begin(), all.end()};
    }

    // A number, or a visible name other than `except` plus a number.
    std::string value(const std::string& except = "") {
        std::vector<std::string> seen = visible();
        seen.erase(std::remove(seen.begin(), seen.end(), except), seen.end());
        std::string number = std::to_string(pick(100));
        return seen.empty() || pick(3) == 0 ? number : seen[size_t(pick(int(seen.size())))] + " + " + number;
    }

    void block(std::string* out, int depth) {
        scopes_.push_back({});
        std::string indent(size_t(depth) * 2, ' ');
        for (int d = pick(4); d > 0; --d) {
            const std::string& name = names_[size_t(pick(int(names_.size())))];
            if (scopes_.back().count(name))
                continue;
            // A declarator is in scope in its own initialiser: the
            // initialiser must not read the name it declares.
            std::string initial = value(name);
            *out += indent + "int " + name + " = " + initial + ";\n";
            scopes_.back().insert(name);
        }
        for (int s = 3 + pick(4); s > 0; --s) {
            std::vector<std::string> seen = visible();
            int kind = pick(4);
            if (kind == 0 && depth < 5) {
                *out += indent + "{\n";
                block(out, depth + 1);
                *out += indent + "}\n";
            } else if (kind == 1 && !seen.empty()) {
                *out += indent + seen[size_t(pick(int(seen.size())))] + " = " + value() + ";\n";
            } else if (!seen.empty()) {
                const std::string& name = seen[size_t(pick(int(seen.size())))];
                *out += indent + "out(\"" + name + "=%d\\n\", " + name + ");\n";
            }
        }
        scopes_.pop_back();
    }

    std::mt19937 random_;
    std::vector<std::string> names_;
    std::vector<std::set<std::string>> scopes_;
};

TEST_F(NameLookupTest, ShadowingScopesFindWhatTheHostCompilerFinds) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::string program = scope_program_t(seed).text();
        std::string error;
        std::string expected = run_with_host_compiler(program, &error);
        ASSERT_EQ(error, "") << program;
        script_output().clear();
        messages().clear();
        ASSERT_EQ(run_named_script_text(program.c_str(), "names.c"), 0) << program << messages();
        EXPECT_EQ(run_script_text("program();"), 0) << messages();
        EXPECT_EQ(script_output(), expected) << program << "\n" << messages();
        remove_symbols_of_source("names.c");
    }
}

// Macros defined by two sources in turn, some undefined again (from the
// middle of the table, too), one text failing after its definitions (which
// the roll-back takes back); the
// table must answer as the model, and after the removal of one source's
// macros the other's must all be left.
TEST_F(NameLookupTest, MacrosFollowDefinitionsUndefinitionsRollBackAndRemoval) {
    std::mt19937 random(7);
    std::map<std::string, std::pair<std::string, std::string>> model;  // name: source, text
    const char* sources[] = {"first.c", "second.c"};
    for (int round = 0; round < 12; ++round) {
        const char* source = sources[round % 2];
        std::string text;
        auto defined = model;
        // A failing text only defines: its definitions must all go again.
        bool failing = round == 5;
        for (int i = 0; i < 150; ++i) {
            std::string name = "M" + std::to_string(random() % 900);
            if (defined.count(name) && !failing && random() % 2) {
                text += "#undef " + name + "\n";
                defined.erase(name);
            } else if (!defined.count(name)) {
                std::string replacement = std::to_string(random() % 100000);
                text += "#define " + name + " " + replacement + "\n";
                defined[name] = {source, replacement};
            }
        }
        if (failing)
            text += "}\n";
        int status = run_named_script_text(text.c_str(), source);
        if (failing) {
            EXPECT_NE(status, 0);
        } else {
            ASSERT_EQ(status, 0) << messages();
            model = defined;
        }
        for (int i = 0; i < 900; ++i) {
            std::string name = "M" + std::to_string(i);
            int index = find_macro(name.c_str());
            auto expected = model.find(name);
            if (expected == model.end()) {
                EXPECT_LT(index, 0) << name << " round " << round;
            } else {
                ASSERT_GE(index, 0) << name << " round " << round;
                EXPECT_EQ(std::string(macro_replacement(index)), expected->second.second) << name;
            }
        }
    }
    remove_macros_of_source("first.c");
    for (const auto& entry : model) {
        int index = find_macro(entry.first.c_str());
        if (entry.second.first == std::string("first.c")) {
            EXPECT_LT(index, 0) << entry.first;
        } else {
            ASSERT_GE(index, 0) << entry.first;
            EXPECT_EQ(std::string(macro_replacement(index)), entry.second.second) << entry.first;
        }
    }
}

// Labels visited along a random cycle chosen by the test: every goto must
// reach the label of its name among hundreds.
TEST_F(NameLookupTest, GotosReachTheirLabelsAmongHundreds) {
    const int count = 400;
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    std::vector<int> next(count);
    for (int i = 0; i < count; ++i)
        next[size_t(order[size_t(i)])] = order[size_t((i + 1) % count)];
    std::string text = "void program(void) {\n  int steps = 0;\n  goto L" + std::to_string(order[0]) + ";\n";
    std::string expected;
    for (int label : order)
        expected += std::to_string(label) + "\n";
    for (int i = 0; i < count; ++i)
        text += "L" + std::to_string(i) + ": out(\"%d\\n\", " + std::to_string(i) + "); if (++steps == " +
                std::to_string(count) + ") return; goto L" + std::to_string(next[size_t(i)]) + ";\n";
    text += "}\n";
    ASSERT_EQ(run_named_script_text(text.c_str(), "names.c"), 0) << messages();
    EXPECT_EQ(run_script_text("program();"), 0) << messages();
    EXPECT_EQ(script_output(), expected);
}

TEST_F(NameLookupTest, RepeatedAndMissingLabelsAreReportedAmongHundreds) {
    struct {
        const char* extra;
        const char* message;
    } cases[] = {
        {"L137: ;\n", "Duplicate label L137"},
        {"goto L900;\n", "Missing label `L900'"},
    };
    for (const auto& c : cases) {
        std::string text = "void labelled(void) {\n";
        for (int i = 0; i < 300; ++i)
            text += "L" + std::to_string(i) + ": ;\n";
        text += c.extra;
        text += "}\n";
        messages().clear();
        EXPECT_NE(run_named_script_text(text.c_str(), "names.c"), 0);
        EXPECT_NE(messages().find(c.message), std::string::npos) << messages();
    }
}

// Members declared in a shuffled order, written through the structure and
// read back through a pointer in another order: each name reaches its own
// member.
TEST_F(NameLookupTest, MembersOfAWideStructureKeepTheirValues) {
    const int count = 300;
    std::mt19937 random(5);
    std::vector<int> declared(count);
    for (int i = 0; i < count; ++i)
        declared[size_t(i)] = i;
    std::shuffle(declared.begin(), declared.end(), random);
    std::string text = "struct wide {\n";
    for (int m : declared)
        text += (m % 3 ? "  int m" : "  char c") + std::to_string(m) + ";\n";
    text += "};\nstruct wide w;\nvoid program(void) {\n  struct wide *p = &w;\n";
    auto member = [](int m) { return (m % 3 ? "m" : "c") + std::to_string(m); };
    std::vector<int> written = declared;
    std::shuffle(written.begin(), written.end(), random);
    for (int m : written)
        text += "  w." + member(m) + " = " + std::to_string(m % 100) + ";\n";
    std::vector<int> read = declared;
    std::shuffle(read.begin(), read.end(), random);
    std::string expected;
    for (int m : read) {
        text += "  out(\"%d\\n\", p->" + member(m) + ");\n";
        expected += std::to_string(m % 100) + "\n";
    }
    text += "}\n";
    ASSERT_EQ(run_named_script_text(text.c_str(), "names.c"), 0) << messages();
    EXPECT_EQ(run_script_text("program();"), 0) << messages();
    EXPECT_EQ(script_output(), expected);

    std::string repeated = "struct twice {\n";
    for (int i = 0; i < 200; ++i)
        repeated += "  int n" + std::to_string(i) + ";\n";
    repeated += "  double n123;\n};\n";
    messages().clear();
    EXPECT_NE(run_named_script_text(repeated.c_str(), "names.c"), 0);
    EXPECT_NE(messages().find("Duplication of identifier in struct/union"), std::string::npos) << messages();
}

}  // namespace
