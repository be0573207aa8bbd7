// MASTER, EMASTER and XMASTER of any bytes, as kvtprice reads price directories: the input is
// cut in three at the places its first two bytes tell.
#include <kvt/conversion/price_directory.h>

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    namespace conv = kvt::conversion;
    std::span<const unsigned char> rest(data + 2, size - 2);
    const std::size_t master_size = std::min<std::size_t>(rest.size(), data[0] * 53u / 4);
    const auto master = rest.first(master_size);
    rest = rest.subspan(master_size);
    const std::size_t emaster_size = std::min<std::size_t>(rest.size(), data[1] * 192u / 8);
    const auto emaster = rest.first(emaster_size);
    const auto xmaster = rest.subspan(emaster_size);
    const auto directory = conv::merge_price_directory(master, emaster, xmaster);
    for (const conv::DirectoryItem& item : directory.items) {
        if (directory.find(item.number) == nullptr) __builtin_trap();
        if (auto period = conv::item_period(item))
            conv::fields_by_count(period->kind, item.field_count);
    }
    return 0;
}
