// The Windows formatter.
#include <kvt/wsprintf.h>

#include <algorithm>
#include <cstring>

namespace kvt {

// Formats text from a format string and a list of typed arguments. wvsprintf_string walks the
// format, reads flags, width, precision and size for each conversion, and builds a sign or base
// prefix apart from the body so that zeros can go between them. Arguments are taken in order, and
// a missing one counts as zero or empty text. The integer accessors give 0 for an argument that
// holds no integer. wvsprintf copies the result into a caller's buffer, cut to fit and terminated.
long long WsArg::as_signed() const {
    if (kind_ == Kind::Signed) return signed_;
    if (kind_ == Kind::Unsigned) return static_cast<long long>(unsigned_);
    return 0;
}

unsigned long long WsArg::as_unsigned() const {
    if (kind_ == Kind::Unsigned) return unsigned_;
    if (kind_ == Kind::Signed) return static_cast<unsigned long long>(signed_);
    return 0;
}

namespace {

// Collects digits from the lowest up and reverses them at the end. The loop body runs at least
// once, so 0 gives "0" and not an empty string.
std::string digits(unsigned long long v, int base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
        out += set[v % static_cast<unsigned>(base)];
        v /= static_cast<unsigned>(base);
    } while (v);
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

std::string wvsprintf_string(std::string_view f, std::span<const WsArg> args) {
    std::string out;
    std::size_t next = 0;
    // Takes the next argument, or gives null once they have run out. It must be called once per
    // conversion to keep later ones in step.
    auto arg = [&]() -> const WsArg* { return next < args.size() ? &args[next++] : nullptr; };
    for (std::size_t i = 0; i < f.size() && out.size() < wsprintf_limit; ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        // Remembers where the '%' stood, so a conversion that can't be carried out is copied as
        // written.
        std::size_t start = i++;
        bool left = false, zero = false, alt = false, is_long = false;
        for (; i < f.size(); ++i) {
            if (f[i] == '-')
                left = true;
            else if (f[i] == '0')
                zero = true;
            else if (f[i] == '#')
                alt = true;
            else
                break;
        }
        int width = 0, precision = -1;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') width = width * 10 + (f[i++] - '0');
        if (i < f.size() && f[i] == '.') {
            precision = 0;
            ++i;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                precision = precision * 10 + (f[i++] - '0');
        }
        if (i < f.size() && (f[i] == 'l' || f[i] == 'L')) {
            is_long = true;
            ++i;
        } else if (i < f.size() && f[i] == 'h') {
            ++i;
        }
        if (i >= f.size()) {
            // The format ended inside a conversion: "50%" keeps its final '%'.
            out.append(f.substr(start));
            break;
        }
        char type = f[i];
        std::string body, prefix;
        bool numeric = true;
        switch (type) {
            case '%':
                out += '%';
                continue;
            case 'c':
            case 'C': {
                const WsArg* a = arg();
                char c = a ? static_cast<char>(a->as_signed()) : 0;
                // A zero character adds nothing, so the result holds no embedded terminator from
                // here.
                if (c) body = std::string(1, c);
                numeric = false;
                break;
            }
            case 's':
            case 'S': {
                const WsArg* a = arg();
                std::string_view t = a ? a->text() : std::string_view();
                if (precision >= 0) t = t.substr(0, static_cast<std::size_t>(precision));
                body = t;
                numeric = false;
                break;
            }
            case 'd':
            case 'i': {
                const WsArg* a = arg();
                long long v = a ? a->as_signed() : 0;
                if (v < 0) prefix = "-";
                // Negates in unsigned arithmetic, because the lowest long long has no positive
                // counterpart and negating it as signed would overflow.
                body = digits(v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                    : static_cast<unsigned long long>(v),
                              10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                const WsArg* a = arg();
                unsigned long long v = a ? a->as_unsigned() : 0;
                // A negative signed value arrives widened to 64 bits and is cut to the size asked
                // for: -1 gives ffff with %x and ffffffff with %lx.
                if (a && a->kind() == WsArg::Kind::Signed && a->as_signed() < 0)
                    v &= is_long ? 0xFFFFFFFFull : 0xFFFFull;
                body = digits(v, type == 'u' ? 10 : 16, type == 'X');
                if (alt && type != 'u' && v) prefix = type == 'X' ? "0X" : "0x";
                break;
            }
            default:
                // An unknown letter is copied with its '%' and flags, and takes no argument.
                out.append(f.substr(start, i - start + 1));
                continue;
        }
        // Precision is the least number of digits, not counting the sign: -42 with %.4d gives
        // -0042.
        if (numeric && precision >= 0 && static_cast<int>(body.size()) < precision)
            body.insert(0, static_cast<std::size_t>(precision) - body.size(), '0');
        int len = static_cast<int>(prefix.size() + body.size());
        // Zeros go between prefix and digits, blanks before the prefix: -42 gives "-0042" with
        // %05d and "  -42" with %5d. The '-' flag wins over '0', and a given precision turns zero
        // padding off.
        if (len < width) {
            std::size_t pad = static_cast<std::size_t>(width - len);
            if (left)
                body.append(pad, ' ');
            else if (zero && numeric && precision < 0)
                body.insert(0, pad, '0');
            else
                prefix.insert(0, pad, ' ');
        }
        out += prefix;
        out += body;
    }
    // The loop checks the limit only between pieces, so one long piece can overshoot it. The cut
    // leaves one place below the limit.
    if (out.size() > wsprintf_limit - 1) out.resize(wsprintf_limit - 1);
    return out;
}

int wvsprintf(char* out, std::size_t size, const char* format, std::span<const WsArg> args) {
    if (!out || size == 0) return 0;
    std::string s = wvsprintf_string(format ? format : "", args);
    // Keeps one byte for the terminating zero: "hello" in a buffer of 4 becomes "hel", and 3 is
    // returned.
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

}  // namespace kvt
