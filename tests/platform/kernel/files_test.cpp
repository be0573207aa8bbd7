/*
 * Runs file handles and global memory blocks through their life: opened or allocated, used,
 * released, then used once more to see the stale number refused. The file tests map temporary host
 * directories as DOS drives, call OpenFile and compare its result with the OFSTRUCT it fills and
 * with the file on the host. Some host names are in mixed case while the DOS names are not, so
 * lookup without regard to case is checked along the way. The memory test needs no drives and goes
 * by a count of live blocks.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <cstring>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

TEST(Files, CreateWriteSeekReadAndLength) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    kvt::OFSTRUCT of;
    kvt::HFILE h = kvt::OpenFile("C:\\Out.Dat", &of, kvt::OF_CREATE | kvt::OF_WRITE);
    ASSERT_NE(h, kvt::HFILE_ERROR);
    // The reported path is in upper case, while the host file keeps the spelling Out.Dat, by which
    // it is read back below.
    EXPECT_STREQ(of.szPathName, "C:\\OUT.DAT");
    EXPECT_EQ(kvt::_lwrite(h, "hello world", 11), 11u);
    EXPECT_EQ(kvt::_filelength(h), 11);
    EXPECT_EQ(kvt::_lclose(h), 0);
    EXPECT_EQ(kvt::_lclose(h), kvt::HFILE_ERROR);
    EXPECT_EQ(read_file(c / "Out.Dat"), "hello world");

    h = kvt::OpenFile("c:\\out.dat", &of, kvt::OF_READ);
    ASSERT_NE(h, kvt::HFILE_ERROR);
    char buf[16] = {};
    // Origin 0 counts from the start, 2 from the end, and the result is the new absolute offset.
    // Of 11 bytes, 5 are left after offset 6, so a request for 16 gives 5 and the next gives 0; -5
    // from the end is 11 - 5 = 6.
    EXPECT_EQ(kvt::_llseek(h, 6, 0), 6);
    EXPECT_EQ(kvt::_lread(h, buf, 16), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(kvt::_lread(h, buf, 16), 0u);
    EXPECT_EQ(kvt::_llseek(h, -5, 2), 6);
    // The byte count is unsigned, so a failure arrives as HFILE_ERROR converted to UINT and has to
    // be compared in that type.
    EXPECT_EQ(kvt::_lwrite(h, "x", 1), static_cast<kvt::UINT>(kvt::HFILE_ERROR));  // read only
    kvt::_lclose(h);

    // OF_CREATE empties an existing file.
    h = kvt::OpenFile("C:\\OUT.DAT", &of, kvt::OF_CREATE);
    kvt::_lclose(h);
    EXPECT_EQ(read_file(c / "Out.Dat"), "");
    // No open here returned 12345. The read must give the error value and not 0, which would mean
    // end of file.
    EXPECT_EQ(kvt::_lread(12345, buf, 1), static_cast<kvt::UINT>(kvt::HFILE_ERROR));
}

TEST(Files, OpenFailuresGiveMinusOneAndAnErrorCode) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    fs::create_directories(c / "DIR");
    struct Case {
        const char* name;
        kvt::UINT mode;
        kvt::WORD error;
    } cases[] = {
        {"C:\\MISSING.TXT", kvt::OF_READ, kvt::dos_error::file_not_found},
        {"C:\\NO\\SUCH\\DIR.TXT", kvt::OF_CREATE, kvt::dos_error::path_not_found},
        {"Q:\\ANY.TXT", kvt::OF_READ, kvt::dos_error::invalid_drive},
        {"C:\\DIR", kvt::OF_READ, kvt::dos_error::access_denied},
        {"C:\\*.TXT", kvt::OF_CREATE, kvt::dos_error::file_not_found},
        {"", kvt::OF_READ, kvt::dos_error::file_not_found},
    };
    for (const auto& tc : cases) {
        kvt::OFSTRUCT of;
        EXPECT_EQ(kvt::OpenFile(tc.name, &of, tc.mode), kvt::HFILE_ERROR) << tc.name;
        // The return value is the same for each cause; only nErrCode tells them apart, so OpenFile
        // must fill it on failure too.
        EXPECT_EQ(of.nErrCode, tc.error) << tc.name;
    }
}

TEST(Files, ExistSearchesCurrentWindowsProgramAndPathInOrder) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    m.map_drive('D', "d");
    fs::create_directories(c / "WINDOWS");
    fs::create_directories(c / "WORK");
    write_file(c / "PROG" / "inprog.dll", "");
    // Found through the second entry of KVT_PATH. The first, D:\NONE, is never created, so the
    // search has to pass over it.
    write_file(c / "BIN" / "onpath.dll", "");
    write_file(c / "WINDOWS" / "both.dll", "");
    write_file(c / "WORK" / "both.dll", "");
    ::setenv("KVT_PATH", "D:\\NONE;C:\\BIN", 1);
    // The order matters: KVT_PATH is set before the reset, the drives are mapped after it, and
    // DOSCHDIR comes last because it fails on a letter without a drive.
    kvt::reset_machine();
    kvt::set_drive('C', c);
    kvt::set_drive('D', m.root() / "d");
    kvt::set_program_directory("C:\\PROG");
    ASSERT_EQ(kvt::DOSCHDIR("C:\\WORK"), 0);

    struct Case {
        const char* name;
        const char* found;  // nullptr: not found
    } cases[] = {
        {"BOTH.DLL", "C:\\WORK\\BOTH.DLL"},
        {"INPROG.DLL", "C:\\PROG\\INPROG.DLL"},
        {"ONPATH.DLL", "C:\\BIN\\ONPATH.DLL"},
        {"NONE.DLL", nullptr},
        {"C:\\BIN\\ONPATH.DLL", "C:\\BIN\\ONPATH.DLL"},
        {"C:\\ONPATH.DLL", nullptr},  // a path is not searched
    };
    for (const auto& tc : cases) {
        kvt::OFSTRUCT of;
        kvt::HFILE h = kvt::OpenFile(tc.name, &of, kvt::OF_EXIST);
        if (tc.found) {
            EXPECT_GT(h, 0) << tc.name;
            EXPECT_STREQ(of.szPathName, tc.found) << tc.name;
            // Closed again at once: reading through the number fails.
            char b;
            EXPECT_EQ(kvt::_lread(h, &b, 1), static_cast<kvt::UINT>(kvt::HFILE_ERROR));
        } else {
            EXPECT_EQ(h, kvt::HFILE_ERROR) << tc.name;
        }
    }
    ::unsetenv("KVT_PATH");
}

TEST(Files, DeleteRemovesAndReportsMissing) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "Old.Dll", "x");
    kvt::OFSTRUCT of;
    EXPECT_GT(kvt::OpenFile("C:\\OLD.DLL", &of, kvt::OF_DELETE), 0);
    EXPECT_FALSE(fs::exists(c / "Old.Dll"));
    EXPECT_EQ(kvt::OpenFile("C:\\OLD.DLL", &of, kvt::OF_DELETE), kvt::HFILE_ERROR);
}

TEST(GlobalMemory, ZeroFillFailureSwitchAndRelease) {
    // Blocks may be alive already, so the later counts are compared with this value and not with
    // 0.
    const int before = kvt::testing::live_global_blocks();
    kvt::HGLOBAL h = kvt::GlobalAlloc(kvt::GHND, 32000);
    ASSERT_NE(h, 0);
    auto* p = static_cast<unsigned char*>(kvt::GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 32000; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(kvt::GlobalSize(h), 32000u);
    kvt::GlobalUnlock(h);
    EXPECT_EQ(kvt::testing::live_global_blocks(), before + 1);
    EXPECT_EQ(kvt::GlobalFree(h), 0);
    EXPECT_EQ(kvt::GlobalLock(h), nullptr);
    EXPECT_EQ(kvt::testing::live_global_blocks(), before);

    // The switch must wear off after one allocation: the first call gives 0, the second a real
    // handle.
    kvt::testing::fail_next_global_allocs(1);
    EXPECT_EQ(kvt::GlobalAlloc(kvt::GHND, 10), 0);
    kvt::HGLOBAL again = kvt::GlobalAlloc(kvt::GHND, 10);
    EXPECT_NE(again, 0);
    kvt::GlobalFree(again);
}

}  // namespace
