#include <gtest/gtest.h>

#include <kvt/installer_flows/install_steps.h>
#include <kvt/progman/dde_command.h>

using namespace kvt::installer;

namespace {

// Row 0 is left alone. Rows 2, 5 and 6 move under the product directory, while rows 3 and 4 only
// gain the default drive. With product "VORT" and drive "C:\", "VORTANE\DATA" becomes
// "C:\VORT\DATA", but the plain "VORTANE" of row 3 becomes "C:\VORTANE". With use_current set, the
// table stays as it was given.
TEST(PlanDirectories, RowsFollowTheProductDirectoryOrTheDefaultDrive) {
    struct Case {
        const char* product;
        const char* defaultdrive;
        bool use_current;
        std::array<const char*, 7> rows;
    } cases[] = {
        {"D:\\VORTANE",
         "D:\\",
         false,
         {"C:\\WINDOWS", "D:\\VORTANE", "D:\\VORTANE\\DATA", "D:\\VORTANE", "D:\\BIN",
          "D:\\VORTANE\\DATA", "D:\\VORTANE\\SYS"}},
        // A product directory without a drive takes the default drive like the others.
        {"VORT",
         "C:\\",
         false,
         {"C:\\WINDOWS", "C:\\VORT", "C:\\VORT\\DATA", "C:\\VORTANE", "C:\\BIN", "C:\\VORT\\DATA",
          "C:\\VORT\\SYS"}},
        // A product directory typed with its closing backslash, or a drive's root, takes no second.
        {"D:\\VORTANE\\",
         "D:\\",
         false,
         {"C:\\WINDOWS", "D:\\VORTANE\\", "D:\\VORTANE\\DATA", "D:\\VORTANE", "D:\\BIN",
          "D:\\VORTANE\\DATA", "D:\\VORTANE\\SYS"}},
        {"D:\\",
         "D:\\",
         false,
         {"C:\\WINDOWS", "D:\\", "D:\\DATA", "D:\\VORTANE", "D:\\BIN", "D:\\DATA", "D:\\SYS"}},
        {"E:\\NEW",
         "E:\\",
         true,
         {"C:\\WINDOWS", "E:\\NEW", "VORTANE\\DATA", "VORTANE", "BIN", "VORTANE\\DATA",
          "VORTANE\\SYS"}},
    };
    for (const auto& c : cases) {
        Settings s;
        // The table before planning: only row 1 differs between the cases, and the other rows are
        // relative except the Windows directory.
        s.dirArray = {"C:\\WINDOWS", c.product,       "VORTANE\\DATA", "VORTANE",
                      "BIN",         "VORTANE\\DATA", "VORTANE\\SYS"};
        s.defaultdrive = c.defaultdrive;
        plan_directories(s, c.use_current);
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(s.dirArray[row], c.rows[row]) << c.product << row;
    }
}

// Names are compared without regard to case, and an unknown name falls back to the signal library
// instead of failing.
TEST(FeedLibrary, EachFeedHasItsLibraryAndTheRestTheSignalOne) {
    EXPECT_STREQ(feed_library("SIGNAL"), "FEEDSIG.DLL");
    EXPECT_STREQ(feed_library("knight"), "FEEDKNT.DLL");
    EXPECT_STREQ(feed_library("ComStock"), "FEEDCMS.DLL");
    EXPECT_STREQ(feed_library("BONNVL"), "FEEDBNV.DLL");
    EXPECT_STREQ(feed_library("PCQUOTE"), "FEEDSIG.DLL");
    EXPECT_STREQ(feed_library("NONE"), "FEEDSIG.DLL");
}

TEST(GroupCommands, ItemsDependOnFirstInstallationAndTheKeptIni) {
    // The flags true and false give all five items; the opposite pair below leaves just the main
    // program. Creating the group comes first because items are added to the current group, and
    // the exit comes last because it ends the server.
    const auto all = group_commands(group_items("D:\\VORTANE", true, false));
    EXPECT_EQ(
        all, (std::vector<std::string>{
                 "[creategroup(\"Vortane\")]",
                 "[additem(\"D:\\VORTANE\\VORTANE.EXE\",\"Vortane Charts\",,0)]",
                 "[additem(\"D:\\VORTANE\\PALVERT.EXE\",\"Symbol Manager\",,0)]",
                 "[additem(\"D:\\VORTANE\\QNDSETUP.EXE\",\"Setup\",,0)]",
                 "[additem(\"D:\\VORTANE\\ORBANEX.EXE\",\"Data Manager\",,0)]",
                 "[additem(\"D:\\VORTANE\\TORVILD.EXE\",\"CD Manager\",,0)]", "[ExitProgman(1)]"}));
    const auto kept = group_commands(group_items("D:\\VORTANE", false, true));
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "[creategroup(\"Vortane\")]",
                        "[additem(\"D:\\VORTANE\\VORTANE.EXE\",\"Vortane Charts\",,0)]",
                        "[ExitProgman(1)]"}));
}

// Program Manager reads back exactly the paths and titles sent, whatever the directory holds.
TEST(GroupCommands, OddProductDirectoriesArriveWhole) {
    // These directories hold characters with a meaning in the command syntax: commas, parentheses,
    // brackets and blanks. Unquoted, "D:\A,B" would be read as two arguments.
    for (const char* dir :
         {"D:\\A,B", "D:\\A)B", "D:\\MY DIR", "D:\\A(B", "D:\\[X]", "D:\\ LEAD"}) {
        const auto items = group_items(dir, true, false);
        const auto commands = group_commands(items);
        // Two more than the items, for the commands that create the group and leave; the loop
        // below therefore looks at commands[i + 1].
        ASSERT_EQ(commands.size(), items.size() + 2) << dir;
        const auto group = kvt::progman::parse_execute(commands.front());
        ASSERT_TRUE(group.ok) << commands.front() << ": " << group.error;
        EXPECT_EQ(group.commands.at(0).args, std::vector<std::string>{"Vortane"});
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto parsed = kvt::progman::parse_execute(commands[i + 1]);
            // Must be fatal, since the lines after it index into the parsed commands.
            ASSERT_TRUE(parsed.ok) << commands[i + 1] << ": " << parsed.error;
            ASSERT_EQ(parsed.commands.size(), 1u);
            // The arguments are the path, the title, an empty icon path and the icon index.
            EXPECT_EQ(parsed.commands[0].args,
                      (std::vector<std::string>{items[i].path, items[i].title, "", "0"}))
                << commands[i + 1];
        }
    }
}

}  // namespace
