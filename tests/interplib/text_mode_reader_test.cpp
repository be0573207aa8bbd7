// The text-mode reader over a source that hands out its bytes in short pieces, as a pipe or a
// FIFO may: the converted data must not depend on where the pieces end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <kvt/interplib/text_mode_reader.h>

namespace {

using kvt::interplib::TextModeReader;

// The reader gets this object as an untyped context pointer, so it must outlive the reader that
// uses it.
struct ScriptedSource {
    ScriptedSource(std::string bytes, std::size_t most, std::size_t failing_after = 0)
        : data{std::move(bytes)}, piece{most}, fail_after{failing_after} {}

    std::string data;
    std::size_t piece;       // most bytes handed out per call
    std::size_t fail_after;  // calls before every call fails; 0 never fails
    std::size_t offset = 0;
    // The size asked for in each call, failed calls included, so its length is also the number of
    // calls.
    std::vector<std::size_t> requests;

    static ssize_t read(void* context, unsigned char* buffer, std::size_t size) {
        auto& self = *static_cast<ScriptedSource*>(context);
        self.requests.push_back(size);
        // The call is counted before this test, so with fail_after 1 the first call succeeds and
        // the second is the first to fail.
        if (self.fail_after != 0 && self.requests.size() > self.fail_after) return -1;
        // Once the data is used up the last term is 0, and the resulting return of 0 tells the
        // reader that the source has ended.
        const std::size_t n = std::min({size, self.piece, self.data.size() - self.offset});
        std::copy_n(self.data.data() + self.offset, n, buffer);
        self.offset += n;
        return static_cast<ssize_t>(n);
    }
};

// Reads everything with a buffer of `size` bytes, as C_INCLUDE does, checking each delivery.
std::string read_all(ScriptedSource& source, std::size_t size) {
    TextModeReader reader{ScriptedSource::read, &source};
    std::vector<unsigned char> buffer(size);
    std::string out;
    for (;;) {
        const ssize_t n = reader.read(buffer);
        // Both the end (0) and a failure (negative) stop the loop, so a reader that returned 0 too
        // early would show up as missing text.
        if (n <= 0) break;
        EXPECT_LE(static_cast<std::size_t>(n), size);
        out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    }
    return out;
}

struct Case {
    std::string input;
    std::string expected;
};

// A CR is dropped only when the very next byte is an LF: in "\r\r\r\n\r" the third one goes, while
// the first two and the last stay. The run of 1000 CRs puts one at the end of many pieces, where
// the reader cannot yet know what follows.
const Case kCases[] = {
    {"a\r\nb\r\nc", "a\nb\nc"},
    {"\r\r\r\n\r", "\r\r\n\r"},
    {"x\r\ry\r", "x\r\ry\r"},
    {"ab\r\x1a"
     "cd",
     "ab\r"},
    {"\r\n\r\n\x1a\r\n", "\n\n"},
    {std::string(1000, '\r') + "\n", std::string(999, '\r') + "\n"},
};

TEST(TextModeReader, ShortPiecesAndSmallBuffersGiveTheSameData) {
    for (const Case& c : kCases) {
        for (std::size_t piece : {1u, 2u, 3u, 7u, 499u, 500u, 4096u}) {
            for (std::size_t size : {1u, 2u, 3u, 500u}) {
                // Reading moves the offset, so each combination needs a fresh source. With pieces
                // of 1 a CR arrives alone, and the reader must fetch more instead of returning 0.
                ScriptedSource source{c.input, piece};
                EXPECT_EQ(read_all(source, size), c.expected)
                    << "piece " << piece << ", buffer " << size << ", input size "
                    << c.input.size();
            }
        }
    }
}

TEST(TextModeReader, AReadAsksForAtMostOneBufferOfRawBytes) {
    // The source would hand out up to 4096 bytes at once, so only the reader itself keeps the
    // requests down to 500.
    ScriptedSource source{std::string(1200, 'a') + "\r\n", 4096};
    EXPECT_EQ(read_all(source, 500), std::string(1200, 'a') + "\n");
    ASSERT_FALSE(source.requests.empty());
    EXPECT_EQ(source.requests.front(), 500u);
    for (std::size_t request : source.requests) EXPECT_LE(request, 500u);
}

TEST(TextModeReader, ASourceFailureEndsTheData) {
    ScriptedSource source{"abcdef", 3, 1};
    TextModeReader reader{ScriptedSource::read, &source};
    std::array<unsigned char, 500> buffer{};
    // The short piece is delivered at once. A reader that went on to fill all 500 bytes would meet
    // the failure in this same call.
    EXPECT_EQ(reader.read(buffer), 3);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");
    EXPECT_LT(reader.read(buffer), 0);
    // The error is reported once; after that the reader answers 0 by itself, without calling the
    // source again.
    const std::size_t calls = source.requests.size();
    EXPECT_EQ(reader.read(buffer), 0);
    EXPECT_EQ(source.requests.size(), calls) << "no reads after the failure";
}

}  // namespace
