/*
 * Sends bracketed Program Manager commands to ProgmanCommands and checks the reported outcome
 * together with the files that its GroupStore leaves on a temporary desktop. The whole text is
 * parsed before anything is done; then the commands run in order until one fails or ExitProgman
 * ends the execute. The group created last is remembered between executes and receives the items.
 * Menus are written once the client is done, so a conversation without ExitProgman leaves entries
 * but no menu.
 */
#include <gtest/gtest.h>

#include <kvt/progman/progman_commands.h>
#include "desktop_fixture.h"

namespace {

using namespace kvt::progman;
using namespace kvt::progman::test;

class ProgmanCommandsTest : public ::testing::Test {
  protected:
    // The order of these members matters: the store is built from the desktop and the commands
    // from the store, and members are initialised in the order of declaration.
    TempDesktop desktop;
    GroupStore store = desktop.store();
    ProgmanCommands commands{store};
};

TEST_F(ProgmanCommandsTest, TheInstallationsConversationMakesTheGroup) {
    // One command an execute, as the setup program sends them.
    const char* sent[] = {
        "[creategroup(Vortane)]",
        R"([additem(D:\VORTANE\VORTANE.EXE,"Vortane Charts",,0)])",
        R"([additem(D:\VORTANE\PALVERT.EXE,"Symbol Manager",,0)])",
        R"([additem(D:\VORTANE\QNDSETUP.EXE,"Setup",,0)])",
        R"([additem(D:\VORTANE\ORBANEX.EXE,"Data Manager",,0)])",
        R"([additem(D:\VORTANE\TORVILD.EXE,"CD Manager",,0)])",
    };
    for (const char* text : sent) {
        auto outcome = commands.execute(text);
        EXPECT_TRUE(outcome.accepted) << text << ": " << outcome.error;
        EXPECT_FALSE(outcome.exit_requested);
    }
    // This has to come before the files are counted, because it brings the menu to disk.
    auto last = commands.execute("[ExitProgman(1)]");
    EXPECT_TRUE(last.accepted);
    EXPECT_TRUE(last.exit_requested);

    EXPECT_EQ(desktop.files().size(), 7u);  // menu, directory, five entries
    for (const char* title :
         {"Vortane Charts", "Symbol Manager", "Setup", "Data Manager", "CD Manager"})
        EXPECT_EQ(key_value(store.item_file("Vortane", title), "Name"), title);
    EXPECT_EQ(key_value(store.item_file("Vortane", "Data Manager"), "Terminal"), "true");
}

TEST_F(ProgmanCommandsTest, SeveralCommandsInOneExecuteInAnyCase) {
    // Blanks around commands and around unquoted arguments are dropped, while a comma inside
    // quotes stays part of the title. The last item has no title and is named B after its program.
    auto outcome = commands.execute(
        R"( [CREATEGROUP( Tools )] [AddItem( C:\T\A.EXE , "A, the first" )][ADDITEM(C:\T\B.EXE)])");
    ASSERT_TRUE(outcome.accepted) << outcome.error;
    EXPECT_EQ(commands.current_group(), "Tools");
    EXPECT_EQ(key_value(store.item_file("Tools", "A, the first"), "Name"), "A, the first");
    EXPECT_EQ(key_value(store.item_file("Tools", "B"), "Name"), "B");
}

TEST_F(ProgmanCommandsTest, RefusalsStopAtTheFirstFailure) {
    struct Case {
        const char* text;
        std::vector<std::string> files_after;  // relative to the desktop's root
    };
    const std::string menu = "config/menus/applications-merged/kvt-a.menu";
    const std::string dir = "data/desktop-directories/kvt-a.directory";
    const std::string item_x = "data/applications/kvt-a--x.desktop";
    const Case cases[] = {
        // A syntax error anywhere refuses the execute before anything is done.
        {"[creategroup(A)][additem(X.EXE", {}},
        {"[creategroup(A)] [additem(X.EXE,\"X)]", {}},
        // A command that fails ends the execute; what came before it stays done (the group's
        // menu is written once the client is done).
        {"[creategroup(A)][bogus(1)][additem(X.EXE,\"X\")]", {dir}},
        {"[additem(X.EXE,\"X\")]", {}},  // no group yet
        {"[creategroup()]", {}},
        {"[creategroup(A,B,C)]", {}},
        {"[creategroup(A)][additem(,\"X\")]", {dir}},
        {"[creategroup(A)][additem(X.EXE,X,,0,1,2,C:\\,0,0,0,extra)]", {dir}},
        {"[ExitProgman(yes)]", {}},
        {"[ExitProgman(1,1)]", {}},
        // ExitProgman ends the execute without an error; what follows is not done.
        {"[creategroup(A)][additem(X.EXE,\"X\")][ExitProgman(1)][creategroup(B)]",
         {menu, item_x, dir}},
    };
    for (const auto& c : cases) {
        // Each case gets its own desktop, so the files of one cannot be counted in the next.
        TempDesktop fresh;
        GroupStore fresh_store = fresh.store();
        ProgmanCommands fresh_commands(fresh_store);
        auto outcome = fresh_commands.execute(c.text);
        // The only case meant to succeed is the one holding ExitProgman(1), so a single flag
        // serves as the expected value for both accepted and exit_requested.
        bool exits = std::string(c.text).find("ExitProgman(1)]") != std::string::npos;
        EXPECT_EQ(outcome.accepted, exits) << c.text;
        EXPECT_EQ(outcome.exit_requested, exits) << c.text;
        if (!exits) {
            EXPECT_FALSE(outcome.error.empty()) << c.text;
        }
        // The files are listed while the client is not yet done in the refused cases, so a group
        // created there shows its .directory file but no .menu.
        EXPECT_EQ(fresh.files(), c.files_after) << c.text;
    }
}

TEST_F(ProgmanCommandsTest, ItemsGoToTheGroupCreatedLast) {
    ASSERT_TRUE(commands.execute("[creategroup(First)][creategroup(Second)]").accepted);
    // The item comes in a later execute than the groups, so the current group has to outlive the
    // execute that set it.
    ASSERT_TRUE(commands.execute("[additem(C:\\X.EXE,\"X\")]").accepted);
    EXPECT_TRUE(fs::exists(store.item_file("Second", "X")));
    EXPECT_FALSE(fs::exists(store.item_file("First", "X")));
    // A refused execute does not change the current group.
    EXPECT_FALSE(commands.execute("[creategroup(  )]").accepted);
    EXPECT_EQ(commands.current_group(), "Second");
}

}  // namespace
