// Terminal input is outside input. Any bytes, split into reads anyhow, must decode without
// fault and to the same events as when they come in one read.
#include <kvt/terminal/key_decoder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> decode(kvt::terminal::TerminalFamily family, std::string_view bytes,
                                std::uint8_t split_seed) {
    kvt::terminal::KeyDecoder decoder(family);
    std::vector<std::string> out;
    std::size_t at = 0;
    unsigned step = split_seed;
    while (at < bytes.size()) {
        std::size_t length = split_seed == 0 ? bytes.size() : 1 + step % 7;
        step = step * 31 + 7;
        decoder.feed(bytes.substr(at, length));
        at += length < bytes.size() - at ? length : bytes.size() - at;
        while (auto event = decoder.next()) out.push_back(kvt::terminal::event_text(*event));
    }
    decoder.flush();
    while (auto event = decoder.next()) out.push_back(kvt::terminal::event_text(*event));
    if (decoder.has_partial()) std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto family = static_cast<kvt::terminal::TerminalFamily>(data[0] % 3);
    std::uint8_t seed = static_cast<std::uint8_t>(data[0] / 3 + 1);
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (decode(family, bytes, 0) != decode(family, bytes, seed)) std::abort();
    return 0;
}
