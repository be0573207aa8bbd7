// Reads fuzzed bytes through the text-mode reader with fuzzed short reads and buffer sizes, and
// compares the result with a conversion of the whole text at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <kvt/interplib/text_mode_reader.h>

namespace {

struct PieceSource {
    const uint8_t* data;
    std::size_t size;
    std::size_t offset;
    const uint8_t* pieces;  // sizes of successive reads, cycled
    std::size_t piece_count;
    std::size_t calls;

    static ssize_t read(void* context, unsigned char* buffer, std::size_t want) {
        auto& self = *static_cast<PieceSource*>(context);
        const std::size_t piece = self.pieces[self.calls++ % self.piece_count] + 1u;
        const std::size_t n = std::min({want, piece, self.size - self.offset});
        std::copy_n(self.data + self.offset, n, buffer);
        self.offset += n;
        return static_cast<ssize_t>(n);
    }
};

std::string convert_whole(const uint8_t* data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        out += static_cast<char>(data[i]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Layout: buffer size selector, piece count, that many piece sizes, then the text.
    if (size < 2) return 0;
    const std::size_t buffer_size = data[0] == 0 ? 500 : data[0] % 16 + 1;
    const std::size_t piece_count = data[1] % 8 + 1;
    if (size < 2 + piece_count) return 0;
    const uint8_t* text = data + 2 + piece_count;
    const std::size_t text_size = size - 2 - piece_count;

    PieceSource source{text, text_size, 0, data + 2, piece_count, 0};
    kvt::interplib::TextModeReader reader{PieceSource::read, &source};
    std::vector<unsigned char> buffer(buffer_size);
    std::string out;
    for (;;) {
        const ssize_t n = reader.read(buffer);
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) > buffer_size) std::abort();
        out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    }
    if (out != convert_whole(text, text_size)) std::abort();
    return 0;
}
