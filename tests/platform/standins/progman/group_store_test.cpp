// The group store against the desktop's own tools: desktop-file-validate for every entry,
// xmllint for the menus, and gio (GLib's desktop-entry launcher) to run each Exec line.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <kvt/progman/atomic_file.h>
#include <kvt/progman/desktop_text.h>
#include <kvt/progman/progman_commands.h>
#include "desktop_fixture.h"

namespace {

using namespace kvt::progman;
using namespace kvt::progman::test;

// An empty string means the tool was not found; callers turn that into a failure that names the
// package to install.
std::string tool(const char* name) {
    auto found = ProgramFinder::from_environment().find(name);
    return found ? found->string() : std::string();
}

// desktop-file-validate accepts the file without a single error, warning or hint.
void expect_valid_entry(const fs::path& file) {
    static const std::string validate = tool("desktop-file-validate");
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_FALSE(validate.empty()) << "desktop-file-validate (desktop-file-utils) is needed";
    RunResult r = run({validate, file.string()});
    EXPECT_EQ(r.status, 0) << file << "\n" << r.output;
    // The validator can print warnings and hints and still exit with 0, so the status alone would
    // let them through.
    EXPECT_EQ(r.output, "") << file;
}

// An XPath expression evaluated on a well-formed menu file.
std::string menu_query(const fs::path& menu, const std::string& xpath) {
    static const std::string xmllint = tool("xmllint");
    // ASSERT macros need a function returning void, so this is an EXPECT and the query goes on
    // with an empty tool name.
    EXPECT_FALSE(xmllint.empty()) << "xmllint (libxml2-utils) is needed";
    // The --nonet option keeps xmllint from fetching a DTD over the network.
    RunResult r = run({xmllint, "--nonet", "--xpath", xpath, menu.string()});
    EXPECT_EQ(r.status, 0) << menu << " " << xpath << "\n" << r.output;
    // xmllint ends its result with a line feed. Just that one is removed, because line feeds
    // inside the value matter to some callers.
    if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    return r.output;
}

void expect_all_valid(const TempDesktop& d) {
    for (const auto& f : d.files()) {
        fs::path p = d.root() / f;
        if (p.extension() == ".menu") {
            // Reading the name also proves that the menu is well-formed, as xmllint fails on a
            // broken document.
            EXPECT_EQ(menu_query(p, "string(/Menu/Name)"), "Applications") << f;
        } else {
            expect_valid_entry(p);
        }
    }
}

// GoogleTest builds a new fixture for each test, so no test sees files from another.
class GroupStoreTest : public ::testing::Test {
  protected:
    TempDesktop desktop;
};

TEST_F(GroupStoreTest, AGroupIsASubmenuListingItsEntries) {
    GroupStore store = desktop.store();
    // Used directly like this, the store has the menu on disk when the calls return. Under
    // ProgmanCommands the menu comes later, as the ProgmanMenu test shows.
    ASSERT_TRUE(store.create_group("Vortane")) << store.last_error();
    ASSERT_TRUE(store.add_item("Vortane", R"(D:\VORTANE\VORTANE.EXE)", "Vortane Charts"))
        << store.last_error();
    ASSERT_TRUE(store.add_item("Vortane", R"(D:\VORTANE\ORBANEX.EXE)", "Data Manager"));

    EXPECT_EQ(desktop.files(), (std::vector<std::string>{
                                   "config/menus/applications-merged/kvt-vortane.menu",
                                   "data/applications/kvt-vortane--data-manager.desktop",
                                   "data/applications/kvt-vortane--vortane-charts.desktop",
                                   "data/desktop-directories/kvt-vortane.directory",
                               }));
    expect_all_valid(desktop);

    fs::path menu = store.menu_file("Vortane");
    EXPECT_EQ(menu_query(menu, "string(/Menu/Menu/Directory)"), "kvt-vortane.directory");
    EXPECT_EQ(menu_query(menu, "count(/Menu/Menu/Include/Filename)"), "2");
    // The menu lists Data Manager first although it was added second, so the order does not follow
    // the calls. XPath counts from 1.
    EXPECT_EQ(menu_query(menu, "string(/Menu/Menu/Include/Filename[1])"),
              "kvt-vortane--data-manager.desktop");
    EXPECT_EQ(menu_query(menu, "string(/Menu/Menu/Include/Filename[2])"),
              "kvt-vortane--vortane-charts.desktop");
    EXPECT_EQ(key_value(store.directory_file("Vortane"), "Name"), "Vortane");
    EXPECT_EQ(key_value(store.directory_file("Vortane"), "Type"), "Directory");

    fs::path charts = store.item_file("Vortane", "Vortane Charts");
    EXPECT_EQ(key_value(charts, "Name"), "Vortane Charts");
    EXPECT_EQ(key_value(charts, "Terminal"), "false");
    // ORBANEX.EXE is one of our own programs and runs in a terminal; VORTANE.EXE is not, and its
    // entry goes to kvt-unsupported without one.
    EXPECT_EQ(key_value(store.item_file("Vortane", "Data Manager"), "Terminal"), "true");
}

TEST_F(GroupStoreTest, EachExecLineStartsTheItemsProgram) {
    static const std::string gio = tool("gio");
    ASSERT_FALSE(gio.empty()) << "gio (libglib2.0-bin) is needed";
    fs::path record = desktop.root() / "record";
    desktop.recorder("kvt-unsupported", record);
    // The script writes KVT_HOME and its arguments, each ended by a NUL, and then creates the
    // .done marker. The marker is needed because the shell creates the record file before printf
    // has filled it.
    desktop.script("orbanex", "printf '%s\\0' \"KVT_HOME=$KVT_HOME\" \"$@\" > '" + record.string() +
                                  "'\n: > '" + record.string() + ".done'\n");
    // The launcher opens a terminal for our programs; this one notes that and runs the rest.
    desktop.script("xterm",
                   ": > '" + (desktop.root() / "terminal").string() + "'\nshift\nexec \"$@\"\n");
    // The launch below has only the desktop's bin directory on PATH. Entries for our programs set
    // KVT_HOME through env, so env must be found there too.
    fs::create_symlink(tool("env"), desktop.bin() / "env");
    // The blank in this path makes the KVT_HOME argument need quotes in the Exec line.
    const std::string home = (desktop.root() / "kvt home").string();
    GroupStore store = desktop.store(home);

    struct Case {
        std::string command_line;
        std::vector<std::string> started;
        bool terminal;
    };
    // A foreign command line reaches kvt-unsupported as one argument, with its quotes, dollar and
    // percent signs intact. Blanks at the ends go, a tab becomes a blank and Windows-1252 letters
    // become UTF-8. Our own programs get no arguments: /ignored does not show up in the record.
    const std::vector<Case> cases = {
        {R"(D:\VORTANE\VORTANE.EXE)", {R"(D:\VORTANE\VORTANE.EXE)"}, false},
        {R"(C:\PROG\TOOL.EXE /a "b c" $HOME `id` 100% ;x)",
         {R"(C:\PROG\TOOL.EXE /a "b c" $HOME `id` 100% ;x)"},
         false},
        {"  TOOL.EXE\tx  ", {"TOOL.EXE x"}, false},
        {"C:\\IT'S\\\xC9T\xC9.EXE", {"C:\\IT'S\\\xC3\x89T\xC3\x89.EXE"}, false},
        {R"(D:\VORTANE\ORBANEX.EXE)", {"KVT_HOME=" + home}, true},
        {R"(d:\vortane\orbanex.exe /ignored)", {"KVT_HOME=" + home}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command_line);
        // A new title for each case gives it its own entry; a repeated title would replace the one
        // before.
        std::string title = "Item " + std::to_string(++n);
        ASSERT_TRUE(store.add_item("Vortane", c.command_line, title)) << store.last_error();
        fs::path entry = store.item_file("Vortane", title);
        expect_valid_entry(entry);
        // Leftovers of the previous case would satisfy the wait below at once and be compared in
        // place of this case's record.
        fs::remove(record);
        fs::remove(record.string() + ".done");
        fs::remove(desktop.root() / "terminal");
        RunResult r = run({gio, "launch", entry.string()}, {{"PATH", desktop.bin().string()}});
        ASSERT_EQ(r.status, 0) << r.output;
        // gio may return before the program it started has finished, so the test waits for the
        // marker and only then reads the record.
        ASSERT_TRUE(wait_for_file(record.string() + ".done"));
        EXPECT_EQ(recorded_args(record), c.started);
        // The xterm script makes its file before it runs the program, so once the .done marker
        // exists this check has no race.
        EXPECT_EQ(fs::exists(desktop.root() / "terminal"), c.terminal);
    }
}

TEST_F(GroupStoreTest, EntriesStartProgramsByAbsolutePathOrAreNotMade) {
    const std::string bin = desktop.bin().string();
    // A relative directory on the search path is where the installer happened to start, not
    // where the desktop will run the entry: it is never searched.
    fs::path elsewhere = desktop.root() / "elsewhere";
    fs::create_directories(elsewhere);
    // A decoy with the right name. If "." or the empty entry were searched, this file would be
    // found before the real program in bin.
    std::ofstream(elsewhere / "orbanex") << "#!/bin/sh\n";
    fs::permissions(elsewhere / "orbanex", fs::perms::owner_all);
    GroupStore store(desktop.paths(), ProgramFinder({".", "", desktop.bin()}));
    const fs::path saved = fs::current_path();
    // From here to the return to the saved directory only EXPECT is used: a failed ASSERT would
    // leave the test early and keep the whole process in the wrong directory.
    fs::current_path(elsewhere);
    // Blanks, brackets and commas in the directory part must not disturb the match on the last
    // component.
    EXPECT_TRUE(store.add_item("G", R"(D:\MY DIR\ORBANEX.EXE)", "Data Manager"))
        << store.last_error();
    EXPECT_TRUE(store.add_item("G", R"(C:\A)B\KVTSETUP.EXE)", "Setup")) << store.last_error();
    EXPECT_TRUE(store.add_item("G", R"(C:\A,B\OTHER.EXE)", "Other")) << store.last_error();
    fs::current_path(saved);
    // This store was given no home, so Exec is the bare path, without env or KVT_HOME.
    EXPECT_EQ(key_value(store.item_file("G", "Data Manager"), "Exec"), bin + "/orbanex");
    EXPECT_EQ(key_value(store.item_file("G", "Setup"), "Exec"), bin + "/kvtsetup");
    // One backslash of the DOS path becomes two by quoting and four by the value escapes.
    EXPECT_EQ(key_value(store.item_file("G", "Other"), "Exec"),
              bin + R"(/kvt-unsupported "C:\\\\A,B\\\\OTHER.EXE")");
    expect_all_valid(desktop);

    // Not found at all: the item is refused, saying what is missing, and nothing is written.
    for (const char* program : {"orbanex", "kvt-unsupported"}) {
        // The same store found orbanex a moment ago and must now refuse, so programs are looked up
        // at each add_item and not remembered from an earlier one.
        fs::remove(desktop.bin() / program);
        const std::string line =
            std::string(program) == "orbanex" ? R"(C:\ORBANEX.EXE)" : R"(C:\X.EXE)";
        EXPECT_FALSE(store.add_item("G", line, "Missing")) << program;
        EXPECT_NE(store.last_error().find(program), std::string::npos) << store.last_error();
        EXPECT_FALSE(fs::exists(store.item_file("G", "Missing")));
    }
}

TEST_F(GroupStoreTest, NamesFromDisksMakeValidEntriesInsideTheDesktop) {
    GroupStore store = desktop.store();
    struct Case {
        std::string group;
        std::string title;
        std::string name;  // the Name= written
    };
    // Names are expected as they stand in the file, which is why the backslash appears doubled. A
    // line feed in a title turns into a blank, so it cannot start a new line in the key file, and
    // a title that looks like a section header stays a plain value.
    const Case cases[] = {
        {"../../outside", "../../../etc/x", "../../../etc/x"},
        {"Vortane", "Caf\xE9 \x93Quotes\x94", "Caf\xC3\xA9 \xE2\x80\x9CQuotes\xE2\x80\x9D"},
        {"Vortane", "Tab\there\nand there", "Tab here and there"},
        {"Vortane", R"(Back\slash)", R"(Back\\slash)"},
        {"Vortane", "  padded  ", "padded"},
        {"\x01Grp\x02", "=[Desktop Entry]", "=[Desktop Entry]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(store.create_group(c.group)) << store.last_error();
        ASSERT_TRUE(store.add_item(c.group, R"(C:\X.EXE)", c.title)) << store.last_error();
        // The file is looked up by the converted title, because the raw bytes of a Windows-1252
        // title could give another stem.
        fs::path entry = store.item_file(c.group, display_text(c.title));
        EXPECT_EQ(key_value(entry, "Name"), c.name);
    }
    // Nothing outside the three desktop directories, and every file valid.
    for (const auto& f : desktop.files())
        EXPECT_TRUE(f.starts_with("config/menus/applications-merged/kvt-") ||
                    f.starts_with("data/applications/kvt-") ||
                    f.starts_with("data/desktop-directories/kvt-"))
            << f;
    EXPECT_FALSE(fs::exists(desktop.root() / "outside"));
    expect_all_valid(desktop);
}

TEST_F(GroupStoreTest, TheSameTitleReplacesAndGroupsStayApart) {
    GroupStore store = desktop.store();
    // "Vor" is a prefix of "Vortane", so matching files by the group's name alone would mix their
    // items. The double hyphen after the group keeps kvt-vor-- from matching kvt-vortane--.
    ASSERT_TRUE(store.create_group("Vor"));
    ASSERT_TRUE(store.add_item("Vor", R"(C:\A.EXE)", "Charts"));
    ASSERT_TRUE(store.create_group("Vortane"));
    ASSERT_TRUE(store.add_item("Vortane", R"(C:\B.EXE)", "Charts"));
    // Both spellings give the stem kvt-vortane--charts, so this call overwrites the entry. Name
    // and Exec then come from the later call.
    ASSERT_TRUE(store.add_item("Vortane", R"(C:\C.EXE)", "CHARTS"));  // same item, new program
    // Creating an existing group keeps its items.
    ASSERT_TRUE(store.create_group("VORTANE"));

    EXPECT_EQ(menu_query(store.menu_file("Vor"), "count(/Menu/Menu/Include/Filename)"), "1");
    // The string value of Include is all the text within it, line feeds and indentation included.
    // Comparing it whole shows that there is exactly one entry, but ties the test to the writer's
    // layout.
    EXPECT_EQ(menu_query(store.menu_file("Vortane"), "string(/Menu/Menu/Include)"),
              "\n      kvt-vortane--charts.desktop\n    ");
    EXPECT_EQ(key_value(store.item_file("Vortane", "Charts"), "Name"), "CHARTS");
    EXPECT_EQ(key_value(store.item_file("Vortane", "Charts"), "Exec"),
              desktop.bin().string() + R"(/kvt-unsupported "C:\\\\C.EXE")");
    EXPECT_EQ(key_value(store.item_file("Vor", "Charts"), "Exec"),
              desktop.bin().string() + R"(/kvt-unsupported "C:\\\\A.EXE")");
}

TEST_F(GroupStoreTest, AnItemWithoutATitleTakesItsProgramsName) {
    GroupStore store = desktop.store();
    // The missing title is taken from the last path component, without extension or arguments:
    // D:\VORTANE\PALVERT.EXE /x gives PALVERT. A title of blanks counts as missing too.
    ASSERT_TRUE(store.add_item("G", R"(D:\VORTANE\PALVERT.EXE /x)", ""));
    ASSERT_TRUE(store.add_item("G", "TORVILD", "   "));
    EXPECT_EQ(key_value(store.item_file("G", "PALVERT"), "Name"), "PALVERT");
    EXPECT_EQ(key_value(store.item_file("G", "TORVILD"), "Name"), "TORVILD");
    expect_all_valid(desktop);
}

TEST_F(GroupStoreTest, EntriesShowTheFamilysIconAndARemovedGroupLeavesNothing) {
    GroupStore store = desktop.store();
    ASSERT_TRUE(store.create_group("Vortane"));
    ASSERT_TRUE(store.add_item("Vortane", R"(D:\VORTANE\VORTANE.EXE)", "Charts"));
    // Nobody created "Tools": adding an item to an unknown group makes the group as well, as its
    // .directory and .menu files below show.
    ASSERT_TRUE(store.add_item("Tools", R"(D:\VORTANE\ORBANEX.EXE)", "Data"));
    EXPECT_EQ(key_value(store.directory_file("Vortane"), "Icon"), "kvt");
    EXPECT_EQ(key_value(store.item_file("Vortane", "Charts"), "Icon"), "kvt");
    EXPECT_EQ(key_value(store.item_file("Tools", "Data"), "Icon"), "kvt");
    expect_all_valid(desktop);
    // The icon is an SVG document in the user's hicolor theme.
    ASSERT_TRUE(fs::exists(desktop.icon_file()));
    // local-name ignores the XML namespace; a plain /svg path would not match an element in the
    // SVG namespace.
    EXPECT_EQ(menu_query(desktop.icon_file(), "local-name(/*)"), "svg");

    ASSERT_TRUE(store.remove_group("VORTANE")) << store.last_error();  // names without case
    // files() leaves the icon out: it is still on disk here but not in the list, which is why it
    // is checked separately.
    EXPECT_EQ(desktop.files(), (std::vector<std::string>{
                                   "config/menus/applications-merged/kvt-tools.menu",
                                   "data/applications/kvt-tools--data.desktop",
                                   "data/desktop-directories/kvt-tools.directory",
                               }));
    EXPECT_TRUE(fs::exists(desktop.icon_file())) << "another group still shows it";
    EXPECT_FALSE(store.remove_group("Vortane"));
    EXPECT_NE(store.last_error().find("no group Vortane"), std::string::npos);
    ASSERT_TRUE(store.remove_group("Tools")) << store.last_error();
    EXPECT_TRUE(desktop.files().empty());
    // The groups share one icon, and it goes with the last of them.
    EXPECT_FALSE(fs::exists(desktop.icon_file()));
}

TEST_F(GroupStoreTest, RefusalsSayWhy) {
    GroupStore store = desktop.store();
    // The third name holds only control characters. They turn into blanks, so it is refused like
    // an empty one.
    for (const char* blank : {"", "  ", "\x01\t\x7F"}) {
        EXPECT_FALSE(store.create_group(blank));
        EXPECT_FALSE(store.last_error().empty());
        EXPECT_FALSE(store.add_item(blank, R"(C:\X.EXE)", "T"));
    }
    EXPECT_FALSE(store.add_item("G", " ", "T"));
    EXPECT_FALSE(store.last_error().empty());
    // The refused item must not leave its group "G" behind either.
    EXPECT_TRUE(desktop.files().empty());
}

TEST_F(GroupStoreTest, AFailedWriteLeavesNothingBehind) {
    // The applications directory is a plain file, so no entry can be made there.
    fs::create_directories(desktop.data_home());
    std::ofstream(desktop.data_home() / "applications") << "not a directory";
    GroupStore store = desktop.store();
    EXPECT_FALSE(store.add_item("G", R"(C:\X.EXE)", "T"));
    // The error has to name the path that could not be used.
    EXPECT_NE(store.last_error().find("applications"), std::string::npos) << store.last_error();

    // The item's name is taken by a directory: the rename fails and the temporary file goes.
    fs::remove(desktop.data_home() / "applications");
    // This also creates the applications directory again. A file cannot be renamed over a
    // directory, so the write gets as far as its last step and fails there.
    fs::create_directories(store.item_file("G", "T") / "inside");
    EXPECT_FALSE(store.add_item("G", R"(C:\X.EXE)", "T"));
    EXPECT_NE(store.last_error().find("cannot replace"), std::string::npos) << store.last_error();
    std::vector<std::string> left;
    // Listing the directory itself would also reveal a hidden temporary file.
    for (const auto& e : fs::directory_iterator(desktop.data_home() / "applications"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kvt-g--t.desktop"});
}

TEST(AtomicFile, ReplacesByRenamingANewFileIntoPlace) {
    TempDesktop d;
    fs::path file = d.root() / "sub" / "dir" / "x.desktop";
    // The directories sub and dir do not exist yet; the writer has to create them.
    ASSERT_TRUE(write_file_atomically(file, "old\n"));
    // Nothing has been read through this stream yet. Had the file been rewritten in place, the
    // getline further down would return "new".
    std::ifstream reader(file);  // a menu that opened the old file
    struct stat before {};
    ::stat(file.c_str(), &before);

    ASSERT_TRUE(write_file_atomically(file, "new\n"));
    struct stat after {};
    ::stat(file.c_str(), &after);
    // A different inode proves that the file was replaced and not rewritten. The open reader keeps
    // the old inode in use, so its number cannot be given to the new file.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::string seen;
    std::getline(reader, seen);
    EXPECT_EQ(seen, "old");  // the reader still sees the whole old file
    EXPECT_EQ(read_text(file), "new\n");
    // mkstemp creates files with mode 0600; the finished file has to be readable by others as
    // well.
    EXPECT_EQ(after.st_mode & 0777, 0644u);
    int count = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path())) count += e.exists();
    EXPECT_EQ(count, 1);  // no temporary file left
}

TEST(AtomicFile, TemporariesOfKilledWritersGoAtTheNextWrite) {
    TempDesktop d;
    const fs::path dir = d.root() / "menus";
    fs::create_directories(dir);
    const fs::path killed = dir / ".kvt-vortane.menu.Ab12Cd";  // a writer killed mid-write
    const fs::path other_killed = dir / ".kvt-tools.menu.Xy34Zw";
    const fs::path writing = dir / ".kvt-vortane.menu.Qq56Rr";  // a writer at work this moment
    const fs::path not_ours = dir / ".other.menu.Ab12Cd";
    for (const auto& p : {killed, other_killed, writing, not_ours}) std::ofstream(p) << "torn";
    // A flock belongs to the open file, not to the process, so the writer called below meets this
    // lock as if another process held it.
    const int holder = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(write_file_atomically(dir / "kvt-vortane.menu", "menu\n"));
    ::close(holder);
    EXPECT_FALSE(fs::exists(killed));
    // This leftover belongs to another menu, so the clean-up covers temporaries of other kvt-
    // files in the directory and not just those of the file being written.
    EXPECT_FALSE(fs::exists(other_killed));
    EXPECT_TRUE(fs::exists(writing));
    // Without the kvt- prefix a file is left alone, even if the rest of its name has the same
    // pattern.
    EXPECT_TRUE(fs::exists(not_ours));
    EXPECT_EQ(read_text(dir / "kvt-vortane.menu"), "menu\n");
}

// The menu is written after the entries it names, once the client is done.
TEST(ProgmanMenu, WrittenLastOnceTheClientIsDone) {
    TempDesktop d;
    GroupStore store = d.store();
    {
        ProgmanCommands commands(store);
        ASSERT_TRUE(commands.execute("[creategroup(\"G\")]").accepted);
        // The quotes keep the comma in the path from splitting the argument.
        ASSERT_TRUE(commands.execute("[additem(\"C:\\A,B\\X.EXE\",\"X\",,0)]").accepted);
        EXPECT_TRUE(fs::exists(store.item_file("G", "X")));
        EXPECT_FALSE(fs::exists(store.menu_file("G")))
            << "the menu came before the client was done";
        ASSERT_TRUE(commands.execute("[ExitProgman(1)]").accepted);
        // The query runs while commands still exists, so it is ExitProgman that brings the menu to
        // disk and not the end of the object.
        EXPECT_EQ(menu_query(store.menu_file("G"), "count(/Menu/Menu/Include/Filename)"), "1");
    }
}

}  // namespace
