#include <gtest/gtest.h>

#include <kvt/progman/dde_command.h>

namespace {

using kvt::progman::DdeCommand;
using kvt::progman::parse_execute;

TEST(DdeCommandParser, ReadsCommandsAsClientsWriteThem) {
    struct Case {
        const char* text;
        std::vector<DdeCommand> expected;
    };
    const Case cases[] = {
        {"[creategroup(Vortane)]", {{"creategroup", {"Vortane"}}}},
        {R"([additem(D:\VORTANE\VORTANE.EXE,"Vortane Charts",,0)])",
         {{"additem", {R"(D:\VORTANE\VORTANE.EXE)", "Vortane Charts", "", "0"}}}},
        {"[ExitProgman(1)]", {{"ExitProgman", {"1"}}}},
        // Several commands in one execute, with blanks and line ends between them.
        {"[CreateGroup(A)] \r\n [AddItem(X.EXE)][exitprogman]",
         {{"CreateGroup", {"A"}}, {"AddItem", {"X.EXE"}}, {"exitprogman", {}}}},
        // A quoted argument keeps commas, parentheses, brackets and inner blanks.
        {R"([additem(C:\A.EXE, "Charts, Daily (1) [x]" , 2)])",
         {{"additem", {R"(C:\A.EXE)", "Charts, Daily (1) [x]", "2"}}}},
        // Blanks around names and arguments are not part of them; blanks inside are.
        {"[ creategroup ( My Group , C:\\G.GRP ) ]", {{"creategroup", {"My Group", "C:\\G.GRP"}}}},
        {"[a()][b( )][c(,)]", {{"a", {}}, {"b", {}}, {"c", {"", ""}}}},
        {R"([a(""," x ")])", {{"a", {"", " x "}}}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_execute(c.text);
        ASSERT_TRUE(parsed.ok) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.commands, c.expected) << c.text;
    }
}

TEST(DdeCommandParser, RefusesMalformedTextWhole) {
    struct Case {
        const char* text;
        std::size_t offset;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 3},
        {"creategroup(A)", 0},                    // no brackets
        {"[creategroup(A)", 15},                  // no closing bracket
        {"[creategroup(A]", 14},                  // no closing parenthesis
        {"[creategroup(A)] trailing", 17},        // text after the last command
        {"[additem(X.EXE,\"unterminated)]", 15},  // quote never closed
        {"[additem(X.EXE,\"T\" junk)]", 19},      // text after a quoted argument
        {"[additem(X\"Y\")]", 10},                // quote inside a bare argument
        {"[(A)]", 1},                             // no command name
        {"[create-group(A)]", 7},                 // not a name character
        {"[creategroup(A)][", 17},
        {"[creategroup(A][additem(B)]", 14},  // a cut command does not swallow the next
    };
    for (const auto& c : cases) {
        auto parsed = parse_execute(c.text);
        EXPECT_FALSE(parsed.ok) << c.text;
        EXPECT_TRUE(parsed.commands.empty()) << c.text;
        EXPECT_EQ(parsed.error_offset, c.offset) << c.text;
        EXPECT_FALSE(parsed.error.empty()) << c.text;
    }
}

TEST(DdeCommandParser, NamesMatchWithoutRegardToCase) {
    EXPECT_TRUE(kvt::progman::same_command_name("EXITPROGMAN", "ExitProgman"));
    EXPECT_TRUE(kvt::progman::same_command_name("additem", "AddItem"));
    EXPECT_FALSE(kvt::progman::same_command_name("additems", "AddItem"));
    EXPECT_FALSE(kvt::progman::same_command_name("addite", "AddItem"));
}

}  // namespace
