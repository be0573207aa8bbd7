/*
 * Parses a string of bracketed commands, such as [Name(one,"two")], into names and argument lists,
 * with one function for each level of the grammar. The functions share a position that only moves
 * forward; one that fails records a message and returns false, which ends the whole parse. The
 * result is all or nothing: a bad command also discards the good ones before it. Names are kept as
 * written, and comparing them without regard to case is a separate call.
 */
#include <kvt/progman/dde_command.h>

namespace kvt::progman {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Folds ASCII letters only, so unlike std::tolower it does not depend on the locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Holds only a view, so the text must outlive the reader. The position is never reset, so one
// reader serves one read().
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    ParsedExecute read() {
        ParsedExecute result;
        skip_blanks();
        while (pos_ < text_.size()) {
            DdeCommand command;
            if (!read_command(command)) return failure();
            result.commands.push_back(std::move(command));
            skip_blanks();
        }
        if (result.commands.empty()) {
            error_ = "no command";
            return failure();
        }
        result.ok = true;
        return result;
    }

  private:
    // Starts from a fresh result so that commands already collected do not escape with the error.
    // The offset is where reading stopped: "[a" gives 2, the end of the text.
    ParsedExecute failure() const {
        ParsedExecute result;
        result.error_offset = pos_;
        result.error = error_;
        return result;
    }

    bool at_end() const { return pos_ >= text_.size(); }
    // The end reads as '\0', which is none of the characters the parser tests for, so expect()
    // fails there without a separate check.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void skip_blanks() {
        while (!at_end() && is_blank(text_[pos_])) ++pos_;
    }
    bool expect(char c, const char* what) {
        if (peek() != c) {
            error_ = what;
            return false;
        }
        ++pos_;
        return true;
    }

    // The parentheses are optional: [a] and [a()] both give a command without arguments.
    bool read_command(DdeCommand& command) {
        if (!expect('[', "expected '['")) return false;
        skip_blanks();
        std::size_t start = pos_;
        while (!at_end() && is_name_char(text_[pos_])) ++pos_;
        if (pos_ == start) {
            error_ = "expected a command name";
            return false;
        }
        command.name = std::string(text_.substr(start, pos_ - start));
        skip_blanks();
        if (peek() == '(') {
            ++pos_;
            if (!read_arguments(command.args)) return false;
            skip_blanks();
        }
        return expect(']', "expected ']'");
    }

    // After the '(' up to and including the ')'. "()" and "( )" hold no argument; "(,)" two
    // empty ones.
    bool read_arguments(std::vector<std::string>& args) {
        skip_blanks();
        if (peek() == ')') {
            ++pos_;
            return true;
        }
        // Every comma leads to another argument, even an empty one, so "(a,)" gives "a" and "".
        for (;;) {
            std::string arg;
            if (!read_argument(arg)) return false;
            args.push_back(std::move(arg));
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            return expect(')', "expected ',' or ')'");
        }
    }

    // One argument, leaving the position on the ',' or ')' that follows it. An unquoted
    // argument may hold anything but quotes and brackets; a quoted one anything but a quote.
    bool read_argument(std::string& arg) {
        skip_blanks();
        if (peek() == '"') {
            std::size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) {
                // The position still stands on the opening quote, so the error offset points there
                // and not at the end of the text.
                error_ = "unterminated quoted argument";
                return false;
            }
            // Quoted text is taken as it stands, with its blanks, commas and brackets. There is no
            // escape for a quote inside it.
            arg = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            skip_blanks();
            if (peek() != ',' && peek() != ')') {
                error_ = "text after a quoted argument";
                return false;
            }
            return true;
        }
        std::size_t start = pos_;
        while (!at_end() && text_[pos_] != ',' && text_[pos_] != ')') {
            // A bracket here means a command was cut short; reading on would swallow the
            // next command into this argument.
            if (text_[pos_] == '"' || text_[pos_] == '[' || text_[pos_] == ']') {
                error_ = "quote or bracket inside an unquoted argument";
                return false;
            }
            ++pos_;
        }
        if (at_end()) {
            error_ = "expected ',' or ')'";
            return false;
        }
        // Leading blanks were skipped above, so this removes the trailing ones: "( a b , c)" gives
        // "a b" first.
        arg = std::string(trim(text_.substr(start, pos_ - start)));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

ParsedExecute parse_execute(std::string_view text) {
    return Reader(text).read();
}

bool same_command_name(std::string_view a, std::string_view b) {
    // The loop indexes b by the length of a, so the lengths must be known to match first.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace kvt::progman
