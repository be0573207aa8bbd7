#include "run_harness.h"

#include <kvt/conversion/input_reader.h>

namespace {

using kvt::test::RunHarness;
namespace conv = kvt::conversion;

std::string numbered_bytes(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return out;
}

// Views as the delimited chunks take them: a run of bytes, then a step back to where its last
// whole line ended. With small blocks every view soon straddles two of them.
TEST(InputReader, ViewsHandOutTheFileInPlaceAcrossBlocks) {
    RunHarness h;
    const std::string file = numbered_bytes(50000);
    h.write("IN.TXT", file);
    kvt::OFSTRUCT of;
    const kvt::HFILE input = kvt::OpenFile("D:\\IN.TXT", &of, kvt::OF_READ);
    ASSERT_NE(input, kvt::HFILE_ERROR);
    conv::InputReader reader(4096, 3000);
    reader.start(input);
    std::uint64_t offset = 0;
    std::size_t step = 0;
    while (offset < file.size()) {
        const std::size_t want = 1000 + (step * 613) % 2001;
        reader.seek(offset);
        const std::span<const char> got = reader.view(want);
        ASSERT_FALSE(reader.failed());
        const std::size_t expected = std::min<std::size_t>(want, file.size() - offset);
        ASSERT_EQ(got.size(), expected) << "at " << offset;
        ASSERT_EQ(std::string(got.data(), got.size()), file.substr(offset, expected))
            << "at " << offset;
        offset += expected > 10 ? expected - step % 10 : expected;  // give back a cut line
        ++step;
    }
    EXPECT_TRUE(reader.view(100).empty()) << "nothing after the end";
    // A seek outside the block goes to the file; read() and view() take turns.
    reader.seek(123);
    char copied[10];
    ASSERT_EQ(reader.read(copied, sizeof copied), sizeof copied);
    EXPECT_EQ(std::string(copied, sizeof copied), file.substr(123, 10));
    const auto after = reader.view(2500);
    EXPECT_EQ(std::string(after.data(), after.size()), file.substr(133, 2500));
    EXPECT_THROW(reader.view(8192), std::length_error) << "longer than the reader keeps";
    kvt::_lclose(input);
}

}  // namespace
