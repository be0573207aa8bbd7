/*
 * Checks how the bytes of a list file are turned into file names. The first tests hand over whole
 * strings, while the later ones drive the reader itself, once with a scripted read function and
 * once with an open file on drive A:. The reader is asked for one name at a time until it returns
 * nothing, and it has to carry an unfinished name from one read to the next.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <kvt/installer_disks/list_file.h>

#include <kvt/kernel.h>

using namespace kvt::installer;

namespace {

// Leaves out the mark for cut names, which only the test of the length limit compares.
std::vector<std::string> texts(const std::vector<ListName>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(n.text);
    return out;
}

TEST(ListFile, NamesFromLines) {
    // CR ends a name, LF is dropped wherever it stands, and a name of fewer than two characters is
    // skipped. In "A\r\nB.EXE\r\n" the CR ends "A", which is too short, the LF vanishes and B.EXE
    // is read whole. The NUL row gives its lengths explicitly because a string built from a plain
    // literal would stop at the NUL.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"CR LF lines", "KVT.INI\r\nVORTANE.EXE\r\n", {"KVT.INI", "VORTANE.EXE"}},
        {"CR alone ends a name", "A.EXE\rB.EXE\r", {"A.EXE", "B.EXE"}},
        {"LF alone ends nothing", "A.EXE\nB.EXE\n", {"A.EXEB.EXE"}},
        {"LF dropped inside a name", "VORT\nANE.EXE\r\n", {"VORTANE.EXE"}},
        {"last name without a line end", "A.EXE\r\nB.EXE", {"A.EXE", "B.EXE"}},
        {"one character is skipped, the next line read whole", "A\r\nB.EXE\r\n", {"B.EXE"}},
        {"two characters are a name", "AB\r\nC\r", {"AB"}},
        {"empty lines", "\r\n\r\n\r\nX.DAT\r\n\r\n\n\r", {"X.DAT"}},
        {"empty list", "", {}},
        {"only line ends", "\r\n\n\r", {}},
        {"blanks and 8-bit bytes are kept",
         " A.EXE\r\n\xe9T\xc9.DAT\r\n",
         {" A.EXE", "\xe9T\xc9.DAT"}},
        {"a NUL is a character", std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
    };
    for (const auto& tc : cases) EXPECT_EQ(texts(list_names(tc.bytes)), tc.names) << tc.what;
}

TEST(ListFile, NamesLongerThanTheLimitAreCutAndMarked) {
    std::string limit(list_name_limit, 'N');
    // A name of exactly the limit is whole and unmarked; with "XY" added, the two extra characters
    // are lost and the mark is set.
    auto names = list_names(limit + "\r\n" + limit + "XY\r\nAFTER.EXE\r\n");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], (ListName{limit, false}));
    EXPECT_EQ(names[1], (ListName{limit, true}));
    EXPECT_EQ(names[2], (ListName{"AFTER.EXE", false}));  // the long line does not spill over
}

TEST(ListFile, ReadErrorEndsTheListAndDropsTheNameItCut) {
    // B.EXE is split between the two reads. PART has no line end: at end of file it is a complete
    // last name, but after a read error it may be only a fragment, so it is dropped.
    std::vector<std::string> pieces = {"A.EXE\r\nB.E", "XE\r\nPART"};
    for (bool fails : {false, true}) {
        std::size_t next = 0;
        // The read function returns the number of bytes stored, 0 at the end and a negative value
        // for an error.
        ListNameReader reader([&](char* buffer, std::size_t size) -> long {
            if (next == pieces.size()) return fails ? -1 : 0;
            const std::string& piece = pieces[next++];
            EXPECT_LE(piece.size(), size);
            std::copy(piece.begin(), piece.end(), buffer);
            return static_cast<long>(piece.size());
        });
        std::vector<std::string> got;
        while (auto name = reader.next()) got.push_back(name->text);
        std::vector<std::string> want = {"A.EXE", "B.EXE"};
        if (!fails) want.push_back("PART");
        EXPECT_EQ(got, want) << (fails ? "read error" : "end of file");
    }
}

TEST(ListFile, OpenFileIsReadNameByNameAcrossReadPieces) {
    kvt::test::TempMachine machine;
    auto a = machine.map_drive('A', "a");
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; i < 300; ++i) {  // far more than one read's worth, names cut at every offset
        // The name length varies with i: 10 gives "FILE10XXX.DAT", since 10 % 7 is 3.
        std::string name =
            "FILE" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'X') + ".DAT";
        want.push_back(name);
        // Every third name ends in CR alone, so both line ends occur across read boundaries.
        bytes += name + (i % 3 ? "\r\n" : "\r");
    }
    kvt::test::write_file(a / "DATA.LS3", bytes);

    kvt::OFSTRUCT of;
    kvt::HFILE list = kvt::OpenFile("A:\\DATA.LS3", &of, kvt::OF_READ);
    ASSERT_NE(list, kvt::HFILE_ERROR);
    ListNameReader reader = read_list_names(list);
    std::vector<std::string> got;
    while (auto name = reader.next()) got.push_back(name->text);
    // The test closes the handle itself, and only after the reader has given its last name.
    kvt::_lclose(list);
    EXPECT_EQ(got, want);
}

}  // namespace
