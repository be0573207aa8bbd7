#include <kvt/terminal/key_decoder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt::terminal {
namespace {

using Texts = std::vector<std::string>;

Texts drain(KeyDecoder& decoder) {
    Texts out;
    while (auto event = decoder.next()) out.push_back(event_text(*event));
    return out;
}

Texts decode(std::string_view bytes, TerminalFamily family = TerminalFamily::Xterm) {
    KeyDecoder decoder(family);
    decoder.feed(bytes);
    return drain(decoder);
}

struct Case {
    std::string bytes;
    Texts events;
};

// What the common terminals send, xterm and its kin (tmux, GNOME Terminal, Konsole) first.
const std::vector<Case> kXtermCases = {
    // Characters and control characters.
    {"a", {"a"}},
    {"A", {"A"}},
    {" ", {"SPACE"}},
    {"%", {"%"}},
    {"\r", {"ENTER"}},
    {"\n", {"ENTER"}},
    {"\t", {"TAB"}},
    {"\x7f", {"BACKSPACE"}},
    {"\x08", {"BACKSPACE"}},
    {"\x01", {"ctrl+a"}},
    {"\x18", {"ctrl+x"}},
    {"\x1a", {"ctrl+z"}},
    {std::string("\0", 1), {"ctrl+SPACE"}},
    {"\x1d", {"ctrl+]"}},
    {"\xc3\xa9", {"\xc3\xa9"}},                  // é
    {"\xe2\x82\xac", {"\xe2\x82\xac"}},          // €
    {"\xf0\x9f\x98\x80", {"\xf0\x9f\x98\x80"}},  // four bytes
    // Function keys.
    {"\x1bOP", {"F1"}},
    {"\x1bOS", {"F4"}},
    {"\x1b[11~", {"F1"}},
    {"\x1b[15~", {"F5"}},
    {"\x1b[17~", {"F6"}},
    {"\x1b[21~", {"F10"}},
    {"\x1b[23~", {"F11"}},
    {"\x1b[24~", {"F12"}},
    {"\x1b[[A", {"F1"}},
    {"\x1b[[E", {"F5"}},
    // Shift+F1 and friends, as xterm-like terminals report them.
    {"\x1b[1;2P", {"shift+F1"}},
    {"\x1bO2P", {"shift+F1"}},
    {"\x1b[1;2Q", {"shift+F2"}},
    {"\x1b[15;2~", {"shift+F5"}},
    {"\x1b[24;2~", {"shift+F12"}},
    {"\x1b[25~", {"shift+F3"}},
    {"\x1b[1;5P", {"ctrl+F1"}},
    // Cursor keys, normal and application mode, with modifiers.
    {"\x1b[A", {"UP"}},
    {"\x1bOB", {"DOWN"}},
    {"\x1b[1;5C", {"ctrl+RIGHT"}},
    {"\x1b[1;3D", {"alt+LEFT"}},
    {"\x1b[1;2B", {"shift+DOWN"}},
    {"\x1b[1;6A", {"shift+ctrl+UP"}},
    {"\x1b[1;9A", {"alt+UP"}},  // Meta counts as Alt
    {"\x1b[H", {"HOME"}},
    {"\x1bOF", {"END"}},
    {"\x1b[1~", {"HOME"}},
    {"\x1b[4~", {"END"}},
    {"\x1b[3~", {"DELETE"}},
    {"\x1b[3;5~", {"ctrl+DELETE"}},
    {"\x1b[2~", {"INSERT"}},
    {"\x1b[5~", {"PAGEUP"}},
    {"\x1b[6~", {"PAGEDOWN"}},
    {"\x1b[Z", {"shift+TAB"}},
    // Alt as an Esc prefix.
    {"\x1bx", {"alt+x"}},
    {"\x1bX", {"alt+X"}},
    {"\x1b\x18", {"ctrl+alt+x"}},
    {"\x1b\r", {"alt+ENTER"}},
    {"\x1b\x7f", {"alt+BACKSPACE"}},
    {"\x1b\xc3\xa9", {"alt+\xc3\xa9"}},
    {"\x1b\x1b[A", {"alt+UP"}},
    // Keys reported by code point (CSI u, modifyOtherKeys).
    {"\x1b[97;5u", {"ctrl+a"}},
    {"\x1b[65;5u", {"ctrl+a"}},
    {"\x1b[9;2u", {"shift+TAB"}},
    {"\x1b[27;5;9~", {"ctrl+TAB"}},
    {"\x1b[57399u", {}},  // a keypad key of the terminal's own numbering
    // The keypad in application mode.
    {"\x1bOM", {"ENTER"}},
    {"\x1bOp", {"0"}},
    {"\x1bOk", {"+"}},
    // Mouse, SGR encoding (columns and rows counted from 1 on the wire, from 0 here).
    {"\x1b[<0;5;3M", {"press left 4,2"}},
    {"\x1b[<0;5;3m", {"release left 4,2"}},
    {"\x1b[<2;1;1M", {"press right 0,0"}},
    {"\x1b[<4;10;20M", {"shift+press left 9,19"}},
    {"\x1b[<16;10;20M", {"ctrl+press left 9,19"}},
    {"\x1b[<8;10;20M", {"alt+press left 9,19"}},
    {"\x1b[<32;7;8M", {"move 6,7"}},
    {"\x1b[<64;5;3M", {}},  // wheel
    {"\x1b[<1;5;3M", {}},   // middle button
    {"\x1b[<0;0;3M", {}},   // no column 0 on the wire
    // Mouse, the original encoding: press, then a release that does not name the button.
    {"\x1b[M !!\x1b[M#!!", {"press left 0,0", "release left 0,0"}},
    {"\x1b[M\"+%\x1b[M#+%", {"press right 10,4", "release right 10,4"}},
    // Replies and reports that are not keys are dropped.
    {"\x1b[?1;2c", {}},
    {"\x1b[I", {}},
    {"\x1b[200~", {}},
    {"\x1b[99~", {}},
    {"\x1b[1 q", {}},
    // Several in one read.
    {"ab\x1b[Ac\x1bOP", {"a", "b", "UP", "c", "F1"}},
    // Malformed input: what is broken is dropped, what follows is decoded afresh.
    {"\x1b[1\x01", {"ctrl+a"}},
    {"\xff"
     "a",
     {"a"}},
    {"\xc3(", {"("}},
    {"\xed\xa0\x80z", {"z"}},  // a UTF-16 surrogate
    {"\xc0\xaf"
     "b",
     {"b"}},  // an overlong encoding
    // Longer than any key: cut after 64 bytes, what follows is read afresh.
    {"\x1b[" + std::string(62, '1') + "~x", {"~", "x"}},
};

TEST(KeyDecoder, DecodesWhatXtermLikeTerminalsSend) {
    for (const auto& c : kXtermCases)
        EXPECT_EQ(decode(c.bytes), c.events) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, ReadsRxvtAndLinuxConsoleShiftedFunctionKeys) {
    const std::vector<Case> rxvt = {
        {"\x1b[23~", {"shift+F1"}},  {"\x1b[24~", {"shift+F2"}},
        {"\x1b[25~", {"shift+F3"}},  {"\x1b[34~", {"shift+F10"}},
        {"\x1b[23$", {"shift+F11"}}, {"\x1b[24@", {"shift+ctrl+F12"}},
        {"\x1b[11^", {"ctrl+F1"}},   {"\x1b[3$", {"shift+DELETE"}},
        {"\x1b[7~", {"HOME"}},       {"\x1b[8~", {"END"}},
        {"\x1b[a", {"shift+UP"}},    {"\x1bOd", {"ctrl+LEFT"}},
        {"\x1b[11~", {"F1"}},
    };
    for (const auto& c : rxvt)
        EXPECT_EQ(decode(c.bytes, TerminalFamily::Rxvt), c.events)
            << testing::PrintToString(c.bytes);

    const std::vector<Case> linux_console = {
        {"\x1b[[A", {"F1"}},
        {"\x1b[23~", {"shift+F1"}},
        {"\x1b[24~", {"shift+F2"}},
        {"\x1b[26~", {"shift+F4"}},
    };
    for (const auto& c : linux_console)
        EXPECT_EQ(decode(c.bytes, TerminalFamily::LinuxConsole), c.events)
            << testing::PrintToString(c.bytes);
}

// A read can end anywhere, also inside a sequence or a character: every split of every case
// must decode as the whole does.
TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeAsWhole) {
    for (const auto& c : kXtermCases) {
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            KeyDecoder decoder;
            decoder.feed(std::string_view(c.bytes).substr(0, split));
            Texts events = drain(decoder);
            decoder.feed(std::string_view(c.bytes).substr(split));
            Texts rest = drain(decoder);
            events.insert(events.end(), rest.begin(), rest.end());
            EXPECT_EQ(events, c.events) << testing::PrintToString(c.bytes) << " split at " << split;
            EXPECT_FALSE(decoder.has_partial()) << testing::PrintToString(c.bytes);
        }
    }
    // Byte by byte.
    KeyDecoder decoder;
    for (char byte : std::string("\x1b[1;2P\x1b"
                                 "f\xe2\x82\xac"))
        decoder.feed(std::string_view(&byte, 1));
    EXPECT_EQ(drain(decoder), (Texts{"shift+F1", "alt+f", "\xe2\x82\xac"}));
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilFlushed) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.has_events());
    EXPECT_TRUE(decoder.has_partial());
    decoder.feed("[1;");
    EXPECT_FALSE(decoder.has_events());
    decoder.feed("5A");
    EXPECT_EQ(drain(decoder), Texts{"ctrl+UP"});
    EXPECT_FALSE(decoder.has_partial());
}

TEST(KeyDecoder, FlushTakesWhatWaitsAsItStands) {
    const std::vector<Case> cases = {
        {"\x1b", {"ESC"}},       {"\x1b\x1b", {"ESC", "ESC"}},
        {"\x1b[", {"alt+["}},    {"\x1bO", {"alt+O"}},
        {"\x1b[1;5", {}},         // a broken sequence is not typed as text
        {"\xe2\x82", {}},         // half a character
        {"x\x1b", {"x", "ESC"}},  // what came before was decoded already
        {"\x1b[M !", {}},         // half a mouse report
    };
    for (const auto& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        decoder.flush();
        EXPECT_EQ(drain(decoder), c.events) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.has_partial()) << testing::PrintToString(c.bytes);
    }
    // After a lone Esc was taken as the key, what follows starts afresh.
    KeyDecoder decoder;
    decoder.feed("\x1b");
    decoder.flush();
    decoder.feed("[A");
    EXPECT_EQ(drain(decoder), (Texts{"ESC", "[", "A"}));
}

TEST(KeyDecoder, TerminalDescriptionFillsInUnknownSequencesOnly) {
    KeyDecoder decoder;
    decoder.add_sequence("\x1b[99~", KeyEvent{Key::F5, 0, {}});
    decoder.add_sequence("\x1bOz", KeyEvent{Key::F6, 0, {true, false, false}});
    decoder.add_sequence("\x1b[11~", KeyEvent{Key::F9, 0, {}});  // the built-in meaning stays
    decoder.feed("\x1b[99~\x1bOz\x1b[11~");
    EXPECT_EQ(drain(decoder), (Texts{"F5", "shift+F6", "F1"}));
}

TEST(KeyDecoder, ModifiersReachTheEvent) {
    KeyDecoder decoder;
    decoder.feed(
        "\x1b[1;2P\x1b"
        "a\x01");
    auto shift_f1 = std::get<KeyEvent>(*decoder.next());
    EXPECT_EQ(shift_f1.key, Key::F1);
    EXPECT_EQ(shift_f1.mods, (Modifiers{true, false, false}));
    auto alt_a = std::get<KeyEvent>(*decoder.next());
    EXPECT_EQ(alt_a.key, Key::Character);
    EXPECT_EQ(alt_a.ch, U'a');
    EXPECT_EQ(alt_a.mods, (Modifiers{false, false, true}));
    auto ctrl_a = std::get<KeyEvent>(*decoder.next());
    EXPECT_EQ(ctrl_a.ch, U'a');
    EXPECT_EQ(ctrl_a.mods, (Modifiers{false, true, false}));
}

TEST(TerminalFamily, FollowsTheTermName) {
    EXPECT_EQ(terminal_family_from_name("xterm-256color"), TerminalFamily::Xterm);
    EXPECT_EQ(terminal_family_from_name("tmux-256color"), TerminalFamily::Xterm);
    EXPECT_EQ(terminal_family_from_name("screen"), TerminalFamily::Xterm);
    EXPECT_EQ(terminal_family_from_name(""), TerminalFamily::Xterm);
    EXPECT_EQ(terminal_family_from_name("rxvt-unicode-256color"), TerminalFamily::Rxvt);
    EXPECT_EQ(terminal_family_from_name("rxvt"), TerminalFamily::Rxvt);
    EXPECT_EQ(terminal_family_from_name("linux"), TerminalFamily::LinuxConsole);
    EXPECT_EQ(terminal_family_from_name("linux-16color"), TerminalFamily::LinuxConsole);
}

}  // namespace
}  // namespace kvt::terminal
