// The script language: words, TEXT arguments kept exactly, keys, and lines that are no command.
#include <kvt/headless.h>

#include <gtest/gtest.h>

namespace kvt {
namespace {

// Parses a text that must hold exactly one command. The ASSERT macros need a void function, so a
// failure is recorded with ADD_FAILURE and an empty command is returned, which lets the caller go
// on.
ScriptCommand only(std::string_view text) {
    auto parsed = parse_script(text);
    auto* cmds = std::get_if<std::vector<ScriptCommand>>(&parsed);
    if (!cmds || cmds->size() != 1) {
        ADD_FAILURE() << "not one command: " << text;
        return {};
    }
    return cmds->front();
}

TEST(Script, TextIsTheRestOfTheLineExactlyAsWritten) {
    struct Case {
        const char* line;
        ScriptOp op;
        int number;
        const char* text;
    };
    // One blank separates the argument from what precedes it, and any further blanks belong to the
    // text: "type 101  two  " gives " two  ". A backslash followed by n stays two characters.
    // Commands without a number leave it 0, and "expect dialog 400" keeps its 400 as text.
    const Case cases[] = {
        {"type 101  two  ", ScriptOp::Type, 101, " two  "},
        {"type 101 ", ScriptOp::Type, 101, ""},
        {"type 101", ScriptOp::Type, 101, ""},
        {"expect text 100 Hello world", ScriptOp::ExpectText, 100, "Hello world"},
        {"expect caption  KVT Demo - 1 ", ScriptOp::ExpectCaption, 0, " KVT Demo - 1 "},
        {"expect message Line one\\nLine two", ScriptOp::ExpectMessage, 0, "Line one\\nLine two"},
        {"expect message ", ScriptOp::ExpectMessage, 0, ""},
        {"expect dialog 400", ScriptOp::ExpectDialog, 0, "400"},
        {"pick 404 [-c-]", ScriptOp::Pick, 404, "[-c-]"},
        {"dblclick 404 ibm.txt", ScriptOp::DoubleClick, 404, "ibm.txt"},
        {"click -1", ScriptOp::Click, -1, ""},
        {"command 20001", ScriptOp::Command, 20001, ""},
        {"expect grayed 104", ScriptOp::ExpectGrayed, 104, ""},
        {"answer cancel", ScriptOp::Answer, 0, "cancel"},
        {"screen out/one screen.txt", ScriptOp::Screen, 0, "out/one screen.txt"},
        {"expect cursor IDC_WAIT", ScriptOp::ExpectCursor, 0, "IDC_WAIT"},
    };
    for (const auto& c : cases) {
        ScriptCommand cmd = only(c.line);
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_EQ(cmd.number, c.number) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
        EXPECT_EQ(cmd.source, c.line);
    }
    // The drive letter is stored in upper case without its colon, and the path may contain blanks.
    ScriptCommand insert = only("insert a: /tmp/disk one");
    EXPECT_EQ(insert.drive, 'A');
    EXPECT_EQ(insert.text, "/tmp/disk one");
}

TEST(Script, CommentsBlankLinesAndLineEndsAreSkippedAndLinesCounted) {
    auto parsed = parse_script("# a comment\n\ncommand 5\r\n  \nkey F1");
    // A line of blanks is no blank line: it is a command that is not one.
    auto* err = std::get_if<ScriptError>(&parsed);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->line, 4);
    auto good = std::get<std::vector<ScriptCommand>>(parse_script("# c\n\ncommand 5\r\nkey F1\n"));
    ASSERT_EQ(good.size(), 2u);
    EXPECT_EQ(good[0].line, 3);
    EXPECT_EQ(good[0].number, 5);
    EXPECT_EQ(good[1].line, 4);
}

TEST(Script, LinesThatAreNoCommandAreRefusedWithTheirLineNumber) {
    // Covers unknown words, missing or non-numeric arguments and values outside a fixed set.
    // "insert A /x" lacks the colon and "insert A:" the path. Unlike the text of "type", these
    // arguments may not be left out.
    for (const char* bad :
         {"jump 3", "command x", "command", "key NOPE", "key", "answer maybe", "expect colour red",
          "click", "insert A /x", "insert A:", "expect checked one", "screen"}) {
        auto parsed = parse_script(std::string("command 1\n") + bad);
        auto* err = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(err, nullptr) << bad;
        EXPECT_EQ(err->line, 2) << bad;
    }
}

TEST(Script, KeysHaveNamesOrAreOneCharacterWithAnyPrefixes) {
    struct Case {
        const char* word;
        Key key;
        char32_t ch;
        Modifiers mods;
    };
    // The three flags are shift, ctrl and alt, in that order. Key names ignore case, as "esc"
    // shows, but a single character keeps its own: alt+y gives 'y' and ctrl+alt+X gives 'X'. Named
    // keys have ch 0, except SPACE, which is the character itself.
    const Case cases[] = {
        {"F1", Key::F1, 0, {}},
        {"shift+F1", Key::F1, 0, {true, false, false}},
        {"shift+TAB", Key::Tab, 0, {true, false, false}},
        {"esc", Key::Escape, 0, {}},
        {"ENTER", Key::Enter, 0, {}},
        {"SPACE", Key::Character, U' ', {}},
        {"BACKSPACE", Key::Backspace, 0, {}},
        {"alt+y", Key::Character, U'y', {false, false, true}},
        {"ctrl+alt+X", Key::Character, U'X', {false, true, true}},
        {"+", Key::Character, U'+', {}},
        {"shift++", Key::Character, U'+', {true, false, false}},
        {"%", Key::Character, U'%', {}},
    };
    for (const auto& c : cases) {
        auto k = parse_key(c.word);
        ASSERT_TRUE(k) << c.word;
        EXPECT_EQ(k->key, c.key) << c.word;
        EXPECT_EQ(k->ch, c.ch) << c.word;
        EXPECT_EQ(k->mods, c.mods) << c.word;
    }
    // A word of several characters must be a known name. "shift+" has a prefix but no key after
    // it, whereas in "shift++" the last plus is the key.
    EXPECT_FALSE(parse_key("F13"));
    EXPECT_FALSE(parse_key("shift+"));
    EXPECT_FALSE(parse_key("ab"));
}

}  // namespace
}  // namespace kvt
