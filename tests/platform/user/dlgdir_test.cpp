// Directory listings in a dialog's list box, on a fixture drive.
#include <kvt/kernel.h>

#include <algorithm>
#include <cctype>

#include "support/temp_machine.h"
#include "user_fixture.h"

namespace kvt::test {
namespace {

// Fills list boxes from a temporary drive D with DlgDirList and reads picks back with
// DlgDirSelect. The drive holds three files at its root and one directory with a file in it. A
// successful listing also changes the current drive and directory and rewrites the path buffer, so
// calls within a test build on each other and the paths are writable arrays.
class DirList : public UserTest {
  protected:
    TempMachine machine;
    HWND dlg = 0;

    void SetUp() override {
        UserTest::SetUp();
        ensure_default_machine();
        auto d = machine.map_drive('D', "disk");
        // Names are written in mixed case because the listings are expected in lower case.
        write_file(d / "IBM.TXT", "1");
        write_file(d / "aapl.txt", "2");
        write_file(d / "notes.doc", "3");
        write_file(d / "Data" / "x.dat", "4");
        Resources r;
        // 404 sorts, 405 keeps the order of insertion and 406 allows several selections, so each
        // shows a different side of the same calls.
        r.dialogs.push_back(
            dialog("OPEN", {{403, "static", "", 4, 4, 100, 8, SS_LEFT},
                            {404, "listbox", "", 4, 16, 100, 60, LBS_SORT},
                            {405, "listbox", "", 108, 16, 40, 60, 0},
                            {406, "listbox", "", 108, 16, 40, 60, LBS_MULTIPLESEL}}));
        dlg = CreateDialog(instance(std::move(r)), "OPEN", 0,
                           [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    }
    std::vector<std::string> items(int id) {
        std::vector<std::string> out;
        HWND list = GetDlgItem(dlg, id);
        for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i)
            out.push_back(list_box_text(list, i));
        return out;
    }
    using Items = std::vector<std::string>;
};

TEST_F(DirList, ListsMatchingFilesThenDirectoriesAndDrivesAndMakesTheDirectoryCurrent) {
    char path[64] = "D:\\*.TXT";
    ASSERT_TRUE(DlgDirList(dlg, path, 404, 403, DDL_DIRECTORY | DDL_DRIVES));
    // The pattern filters files only: notes.doc is left out, while [data] is listed though it
    // doesn't match *.TXT.
    EXPECT_EQ(items(404),
              (Items{"aapl.txt", "ibm.txt", "[-c-]", "[-d-]", "[data]"}));  // no [..] at a root
    EXPECT_EQ(window_text(GetDlgItem(dlg, 403)), "d:\\");
    // The drive and directory are cut off the buffer, leaving the pattern for the next call.
    EXPECT_STREQ(path, "*.TXT");
    // Drives count from 0 for A, so 3 is D.
    EXPECT_EQ(current_drive(), 3);

    char sub[64] = "data\\*.*";  // relative to the directory just listed
    ASSERT_TRUE(DlgDirList(dlg, sub, 405, 403, DDL_DIRECTORY));
    EXPECT_EQ(items(405), (Items{"x.dat", "[..]"}));  // unsorted: files, then directories
    EXPECT_EQ(window_text(GetDlgItem(dlg, 403)), "d:\\data");
    std::string now = current_directory();
    // Upper-cased so that the check doesn't depend on the case in which the directory is kept.
    std::transform(now.begin(), now.end(), now.begin(), ::toupper);
    EXPECT_EQ(now, "D:\\DATA");
}

TEST_F(DirList, ADirectoryAloneListsEverythingInItAndExclusiveListsOnlyWhatIsAsked) {
    char path[64] = "D:\\DATA";
    // With no flags, plain files alone are listed, so [..] is absent. The static's id of 0 means
    // no control shows the path.
    ASSERT_TRUE(DlgDirList(dlg, path, 405, 0, 0));
    EXPECT_EQ(items(405), (Items{"x.dat"}));
    EXPECT_STREQ(path, "*.*");
    char dirs[64] = "D:\\*.*";
    ASSERT_TRUE(DlgDirList(dlg, dirs, 405, 0, DDL_EXCLUSIVE | DDL_DIRECTORY));
    // The new listing replaces x.dat from the one before, and DDL_EXCLUSIVE drops the root's plain
    // files.
    EXPECT_EQ(items(405), (Items{"[data]"}));
}

TEST_F(DirList, AMissingDirectoryChangesNothing) {
    char first[64] = "D:\\*.*";
    ASSERT_TRUE(DlgDirList(dlg, first, 404, 403, 0));
    char path[64] = "D:\\NOPE\\*.*";
    EXPECT_FALSE(DlgDirList(dlg, path, 404, 403, 0));
    EXPECT_STREQ(path, "D:\\NOPE\\*.*");
    // The three root files from the first listing are still there: the failed call must not empty
    // the box.
    EXPECT_EQ(items(404).size(), 3u);
    EXPECT_EQ(current_directory(), "D:\\");
}

TEST_F(DirList, DlgDirSelectTellsFilesFromDirectoriesAndDrives) {
    char path[64] = "D:\\DATA\\*.*";
    ASSERT_TRUE(DlgDirList(dlg, path, 406, 0, DDL_DIRECTORY | DDL_DRIVES));
    struct Case {
        const char* item;
        const char* picked;
        BOOL directory;
    };
    // Brackets are removed: a directory gains a backslash and a drive a colon, so a pattern can be
    // appended to the result.
    const Case cases[] = {{"x.dat", "x.dat", FALSE}, {"[..]", "..\\", TRUE}, {"[-c-]", "c:", TRUE}};
    HWND list = GetDlgItem(dlg, 406);
    for (const auto& c : cases) {
        LRESULT i = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(c.item));
        ASSERT_NE(i, LB_ERR) << c.item;
        // Earlier picks stay selected in this box, so the selection alone wouldn't tell which item
        // is meant.
        SendMessage(list, LB_SETSEL, TRUE, i);  // the caret item is the one picked
        char out[128];
        EXPECT_EQ(DlgDirSelect(dlg, out, 406), c.directory) << c.item;
        EXPECT_STREQ(out, c.picked);
    }
}

}  // namespace
}  // namespace kvt::test
