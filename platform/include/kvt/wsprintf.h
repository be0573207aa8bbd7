// The Windows formatter: %d %i %u %x %X %c %s %%, with the flags '-', '0' and '#', a width, a
// precision and the size prefixes 'l' and 'h'. As in Windows there are no floating-point
// conversions, and the result is cut at 1024 characters.
//
// The arguments are typed, so a number prints right whatever its width, and a conversion that
// has no argument, or one of the wrong kind, prints as 0 or as an empty text. The unsigned
// conversions show a negative number as a 16-bit value (a 32-bit one with 'l').
//
//   char text[256];
//   wsprintf(text, "Select %d File &Name(s):", count + 1);   // text is filled, never overrun
//   std::string s = format_windows("%3d%%", percent);
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kvt {

class WsArg {
  public:
    enum class Kind { Signed, Unsigned, Text };

    template <typename T>
    requires std::is_integral_v<T> WsArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            signed_ = static_cast<long long>(v);
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = static_cast<unsigned long long>(v);
        }
    }
    template <typename T>
    requires std::is_enum_v<T> WsArg(T v) : WsArg(static_cast<std::underlying_type_t<T>>(v)) {}
    WsArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    WsArg(char* s) : WsArg(static_cast<const char*>(s)) {}
    WsArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    WsArg(std::string_view s) : kind_(Kind::Text), text_(s) {}

    Kind kind() const { return kind_; }
    long long as_signed() const;
    unsigned long long as_unsigned() const;
    std::string_view text() const { return kind_ == Kind::Text ? text_ : std::string_view(); }

  private:
    Kind kind_ = Kind::Signed;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    std::string_view text_;
};

constexpr std::size_t wsprintf_limit = 1024;

std::string wvsprintf_string(std::string_view format, std::span<const WsArg> args);
// Formats into `out` of `size` bytes (at most size - 1 characters and a NUL); returns the
// characters written.
int wvsprintf(char* out, std::size_t size, const char* format, std::span<const WsArg> args);

template <typename... A>
std::string format_windows(const char* format, const A&... args) {
    const WsArg list[] = {WsArg(args)..., WsArg(0)};
    return wvsprintf_string(format ? format : "", std::span<const WsArg>(list, sizeof...(A)));
}

template <std::size_t N, typename... A>
int wsprintf(char (&out)[N], const char* format, const A&... args) {
    const WsArg list[] = {WsArg(args)..., WsArg(0)};
    return wvsprintf(out, N, format, std::span<const WsArg>(list, sizeof...(A)));
}

}  // namespace kvt
