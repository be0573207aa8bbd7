/*
 * Checks how DOS paths become host paths and how the directory services build on that. A path is
 * completed from the current drive and that drive's directory, then matched against the names on
 * the host without regard to case. The current drive, the directory of each drive and the
 * remembered listings are state shared between calls, so the order of calls inside a test is often
 * the very thing it checks. Files are changed both through the kernel and directly on the host, to
 * see that the two views agree.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

struct PathCase {
    const char* input;
    const char* expected;  // nullptr: not a valid path
};

// Current drive C:, current directory C:\WORK\SUB on C and D:\DATA on D.
TEST(DosPaths, FullPathsAgainstCurrentDriveAndDirectory) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    auto d = m.map_drive('D', "d");
    fs::create_directories(c / "WORK" / "SUB");
    fs::create_directories(d / "DATA");
    // DOSCHDIR also makes its drive current, so D goes first and C last. D:REL.TXT then resolves
    // against D:\DATA although C is current.
    ASSERT_EQ(kvt::DOSCHDIR("D:\\DATA"), 0);
    ASSERT_EQ(kvt::DOSCHDIR("C:\\WORK\\SUB"), 0);

    // Only the drive letter is raised to upper case; the rest keeps its spelling. From
    // C:\WORK\SUB, `..\X` drops SUB and gives C:\WORK\X, while `..` at the root has nothing to
    // drop, so D:\..\..\ETC\PASSWD gives D:\ETC\PASSWD. Doubled and trailing backslashes, trailing
    // blanks and the part `...` disappear.
    const PathCase cases[] = {
        {"C:\\A\\B.TXT", "C:\\A\\B.TXT"},
        {"c:/a/b.txt", "C:\\a\\b.txt"},
        {"FILE.DAT", "C:\\WORK\\SUB\\FILE.DAT"},
        {"..\\X", "C:\\WORK\\X"},
        {"\\ROOT.INI", "C:\\ROOT.INI"},
        {"D:REL.TXT", "D:\\DATA\\REL.TXT"},
        {"D:\\..\\..\\ETC\\PASSWD", "D:\\ETC\\PASSWD"},
        {"C:\\.\\A\\.\\B\\..\\C", "C:\\A\\C"},
        {"C:\\A\\\\B\\", "C:\\A\\B"},
        {"C:\\...\\A", "C:\\A"},
        {"C:\\NAME   ", "C:\\NAME"},
        {"1:\\A", nullptr},
        {"C:\\A|B", nullptr},
        {"C:\\A\x01", nullptr},
        {"C:\\A:B", nullptr},
    };
    for (const auto& tc : cases) {
        auto full = kvt::full_dos_path(tc.input);
        if (!tc.expected) {
            EXPECT_FALSE(full.has_value()) << tc.input;
        } else {
            // ASSERT and not EXPECT, since the next line reads through full, which is undefined
            // when it is empty.
            ASSERT_TRUE(full.has_value()) << tc.input;
            EXPECT_EQ(full->text(), tc.expected) << tc.input;
        }
    }
}

TEST(DosPaths, LookupIgnoresCaseAndNewNamesKeepTheirSpelling) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "Vortane" / "Data" / "ibm.txt", "x");
    // Two names that differ only in case need a host file system that tells them apart; elsewhere
    // the second write would replace the first.
    write_file(c / "Vortane" / "exact", "1");
    write_file(c / "Vortane" / "EXACT", "2");

    EXPECT_EQ(*kvt::host_path("C:\\VORTANE\\DATA\\IBM.TXT"), c / "Vortane" / "Data" / "ibm.txt");
    // A missing file still gets a path. Vortane is found and takes the host's spelling; from
    // NewDir on nothing matches, so the caller's spelling is kept.
    EXPECT_EQ(*kvt::host_path("C:\\vortane\\NewDir\\New.Txt"),
              c / "Vortane" / "NewDir" / "New.Txt");
    // An exact match wins over another spelling.
    EXPECT_EQ(*kvt::host_path("C:\\VORTANE\\EXACT"), c / "Vortane" / "EXACT");
    EXPECT_EQ(*kvt::host_path("C:\\VORTANE\\exact"), c / "Vortane" / "exact");
    // `..` above the root stays inside the drive.
    EXPECT_EQ(*kvt::host_path("C:\\..\\..\\..\\x"), c / "x");
    // A drive with no mapping does not exist.
    EXPECT_FALSE(kvt::host_path("Q:\\X").has_value());
}

// Lookups remember directory listings; a change made outside the kernel must still be seen, and
// so must the kernel's own creations and deletions.
TEST(DosPaths, LookupSeesChangesMadeInsideAndOutside) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "D" / "first", "");
    ::usleep(80000);
    EXPECT_EQ(*kvt::host_path("C:\\D\\FIRST"), c / "D" / "first");  // the listing is kept now
    write_file(c / "D" / "Outside", "");
    EXPECT_EQ(*kvt::host_path("C:\\D\\OUTSIDE"), c / "D" / "Outside");

    kvt::OFSTRUCT of;
    kvt::_lclose(kvt::OpenFile("C:\\D\\made.txt", &of, kvt::OF_CREATE));
    EXPECT_EQ(*kvt::host_path("C:\\D\\MADE.TXT"), c / "D" / "made.txt");
    // If the listing did not know made.txt, this call would create a second file, MADE.TXT, beside
    // it.
    kvt::_lclose(kvt::OpenFile("C:\\D\\MADE.TXT", &of, kvt::OF_CREATE));  // the same file again
    EXPECT_FALSE(fs::exists(c / "D" / "MADE.TXT"));
    EXPECT_GT(kvt::OpenFile("C:\\D\\MADE.TXT", &of, kvt::OF_DELETE), 0);
    EXPECT_EQ(*kvt::host_path("C:\\D\\MADE.TXT"), c / "D" / "MADE.TXT");  // gone: as written

    ASSERT_EQ(kvt::DOSMKDIR("C:\\D\\Sub"), 0);
    kvt::_lclose(kvt::OpenFile("C:\\D\\SUB\\x.dat", &of, kvt::OF_CREATE));
    EXPECT_TRUE(fs::exists(c / "D" / "Sub" / "x.dat"));
    EXPECT_EQ(*kvt::host_path("C:\\D\\SUB\\X.DAT"), c / "D" / "Sub" / "x.dat");
}

// Names in the current directory are looked up from where it was found, and afresh once it
// is gone from there.
TEST(DosPaths, TheCurrentDirectoryMovedOrRemadeBehindOurBack) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "Work" / "a.dat", "a");
    ASSERT_EQ(kvt::DOSCHDIR("C:\\WORK"), 0);
    // Looked up before the rename, by full and by relative name, so that anything remembered has
    // the chance to go stale.
    EXPECT_EQ(*kvt::host_path("C:\\WORK\\A.DAT"), c / "Work" / "a.dat");
    EXPECT_EQ(*kvt::host_path("A.DAT"), c / "Work" / "a.dat");

    fs::rename(c / "Work", c / "Elsewhere");  // no C:\WORK any more
    // The lookup must not follow the renamed directory. With no match left, both parts come back
    // as the caller wrote them.
    EXPECT_EQ(*kvt::host_path("C:\\WORK\\A.DAT"), c / "WORK" / "A.DAT");
    kvt::OFSTRUCT of;
    EXPECT_EQ(kvt::OpenFile("C:\\WORK\\A.DAT", &of, kvt::OF_EXIST), kvt::HFILE_ERROR);

    write_file(c / "WORK" / "A.DAT", "again");  // made anew, in another spelling
    // A lookup that still held the old spelling Work would give a path that no longer exists.
    EXPECT_EQ(*kvt::host_path("C:\\WORK\\a.dat"), c / "WORK" / "A.DAT");
}

TEST(DosPaths, DriveLinksUnderDosdevices) {
    TempMachine m;
    auto target = m.root() / "media";
    fs::create_directories(target);
    fs::create_directories(m.home() / "dosdevices");
    fs::create_directory_symlink(target, m.home() / "dosdevices" / "e:");
    fs::create_directory_symlink(m.root() / "nowhere", m.home() / "dosdevices" / "f:");
    kvt::reset_machine();
    ASSERT_TRUE(kvt::drive_root('e').has_value());
    // The path goes through the link and is not resolved to its target, media.
    EXPECT_EQ(*kvt::host_path("E:\\A"), m.home() / "dosdevices" / "e:" / "A");
    EXPECT_FALSE(kvt::drive_root('F').has_value());  // a link that points nowhere: no disk
    auto drives = kvt::existing_drives();
    // Drives are numbered from A = 0, so E is 4 and F is 5.
    EXPECT_NE(std::find(drives.begin(), drives.end(), 4), drives.end());
    EXPECT_EQ(std::find(drives.begin(), drives.end(), 5), drives.end());

    // KVT_DRIVE_<LETTER> overrides the link for a run.
    auto other = m.root() / "other";
    fs::create_directories(other);
    ::setenv("KVT_DRIVE_E", other.c_str(), 1);
    kvt::reset_machine();
    EXPECT_EQ(*kvt::drive_root('E'), other);
    ::unsetenv("KVT_DRIVE_E");
}

TEST(DosPaths, WildcardsMatchAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},      {"*.*", "a.b.c", true},    {"*.DAT", "f01.dat", true},
        {"*.DAT", "f01.data", false}, {"*.DAT", "DAT", false},   {"F??.DAT", "F01.DAT", true},
        {"F??.DAT", "F1.DAT", false}, {"IBM*.*", "IBMX", true},  {"*.", "NOEXT", true},
        {"*.", "HAS.EXT", false},     {"*", "anything.x", true}, {"MASTER", "master", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvt::dos_wildcard_match(c.pattern, c.name), c.match)
            << c.pattern << " " << c.name;
}

TEST(DosPaths, ListingIsSortedAndFiltered) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "D" / "b.dat", "12");
    write_file(c / "D" / "A.DAT", "1");
    write_file(c / "D" / "c.txt", "");
    fs::create_directories(c / "D" / "SUB.DAT");
    auto all = kvt::list_directory("C:\\d", "*.dat");
    ASSERT_TRUE(all.has_value());
    // The indexing below needs all three entries, and the pattern applies to directories as well
    // as files. Plain byte order would put SUB.DAT before b.dat, as S is 83 and b is 98; here
    // b.dat comes first.
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].name, "A.DAT");
    EXPECT_EQ((*all)[1].name, "b.dat");
    EXPECT_EQ((*all)[1].size, 2);
    EXPECT_TRUE((*all)[2].is_directory);
    EXPECT_FALSE(kvt::list_directory("C:\\MISSING").has_value());
}

TEST(DosServices, ResultsOfChdirMkdirAndDrives) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    m.map_drive('D', "d");
    fs::create_directories(c / "Old");
    write_file(c / "file", "");

    // Mapping D after C does not make D current: the machine is still on C, number 2.
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 2);
    EXPECT_EQ(kvt::DOSMKDIR("C:\\NEW"), 0);
    EXPECT_TRUE(fs::is_directory(c / "NEW"));
    EXPECT_EQ(kvt::DOSMKDIR("C:\\NEW"), kvt::dos_error::access_denied);    // exists
    // One level is made per call, so a missing parent is an error.
    EXPECT_EQ(kvt::DOSMKDIR("C:\\A\\B"), kvt::dos_error::path_not_found);  // parent missing
    EXPECT_EQ(kvt::DOSMKDIR("Q:\\A"), kvt::dos_error::invalid_drive);
    EXPECT_EQ(kvt::DOSCHDIR("C:\\NOPE"), kvt::dos_error::path_not_found);
    EXPECT_EQ(kvt::DOSCHDIR("C:\\FILE"), kvt::dos_error::path_not_found);  // not a directory
    EXPECT_EQ(kvt::DOSCHDIR("Q:\\"), kvt::dos_error::invalid_drive);
    // The failed calls above, one of them for another drive, must leave the current drive as it
    // was.
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 2);

    // DOSCHDIR with a drive makes that drive current, in either letter case.
    EXPECT_EQ(kvt::DOSCHDIR("d:\\"), 0);
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 3);
    EXPECT_EQ(kvt::DOSCHDIR("c:\\old"), 0);
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 2);
    EXPECT_EQ(kvt::current_directory(), "C:\\old");  // as the caller spelled it
    kvt::SETCURRENTDRIVE(3);
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 3);
    kvt::SETCURRENTDRIVE(16);  // Q: has no disk
    EXPECT_EQ(kvt::GETCURRENTDRIVE(), 3);
    // Asks for C by number while D is current; C's directory has outlived the switch of drives.
    EXPECT_EQ(kvt::current_directory(2), "C:\\old");  // each drive keeps its own
}

TEST(DosServices, ListingSpecSelectsItsDirectory) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    m.map_drive('D', "d");
    fs::create_directories(c / "VORTANE" / "DATA");
    struct Case {
        const char* spec;
        bool ok;
        const char* dir;      // current directory afterwards
        const char* pattern;  // pattern returned
    } cases[] = {
        {"C:\\VORTANE\\*.*", true, "C:\\VORTANE", "*.*"},
        {"DATA\\*.DAT", true, "C:\\VORTANE\\DATA", "*.DAT"},
        {"C:\\VORTANE", true, "C:\\VORTANE", "*.*"},
        {"*.TXT", true, "C:\\VORTANE", "*.TXT"},
        {"C:\\MISSING\\*.*", false, "C:\\VORTANE", ""},
        {"Q:\\*.*", false, "C:\\VORTANE", ""},
        {"D:*.*", true, "D:\\", "*.*"},
        {"C:", true, "C:\\VORTANE", "*.*"},
    };
    // The rows build on each other, so their order counts. DATA\*.DAT is relative to the
    // C:\VORTANE of the first row, and *.TXT stays where the third row went. The two failing rows
    // must not move anything. D:*.* goes over to D, and the final C: returns to the directory C
    // had kept. A spec without a file part gives the pattern *.*.
    for (const auto& tc : cases) {
        std::string pattern;
        EXPECT_EQ(kvt::select_listing_directory(tc.spec, &pattern), tc.ok) << tc.spec;
        EXPECT_EQ(kvt::current_directory(), tc.dir) << tc.spec;
        // After a failure the pattern is not looked at, so the empty strings in the table promise
        // nothing about it.
        if (tc.ok) {
            EXPECT_EQ(pattern, tc.pattern) << tc.spec;
        }
    }
}

}  // namespace

TEST(DosPaths, SameExistingFileComparesTheHostFiles) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    m.map_drive('D', "c");  // a second letter for the same directory
    write_file(c / "A.TXT", "a");
    write_file(c / "B.TXT", "b");
    // A hard link is a second name of equal standing, not a pointer to the first, so comparing
    // resolved paths would miss that the two are one file.
    ASSERT_EQ(::link((c / "A.TXT").c_str(), (c / "LINKED.TXT").c_str()), 0);
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\A.TXT", "D:\\a.txt", true},       // two drive letters, one file
        {"C:\\A.TXT", "C:\\LINKED.TXT", true},  // two names of one file
        {"C:\\A.TXT", "C:\\B.TXT", false},
        {"C:\\A.TXT", "C:\\MISSING.TXT", false},
        {"C:\\MISSING.TXT", "C:\\MISSING.TXT", false},  // only existing files are the same
        {"C:\\A.TXT", "Q:\\A.TXT", false},              // no such drive
    };
    for (const auto& t : cases)
        EXPECT_EQ(kvt::same_existing_file(t.a, t.b), t.same) << t.a << " " << t.b;
}
