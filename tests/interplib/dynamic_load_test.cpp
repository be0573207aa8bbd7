// Loads the built library the way the interpreter does and calls every export, once found by
// name and once by number.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kvtlib1.h"

namespace {

struct Export {
    int ordinal;
    const char* name;
};

// The numbers are part of the library's interface: each must give the same address as the name
// beside it.
const Export kExports[] = {
    {1, "WEP"},        {2, "ISDELIM"},    {3, "ISVARSTART"}, {4, "ISOPERATOR"},
    {5, "FLTCOMPARE"}, {6, "ISNUMBER"},   {7, "_PERROR"},    {8, "ISWHITE"},
    {9, "_PRINTF"},    {10, "ISVARCHAR"}, {11, "C_INCLUDE"},
};

class DynamicLoad : public ::testing::Test {
  protected:
    // A fatal assertion here keeps the test body from running, so the tests can use both pointers
    // unchecked.
    void SetUp() override {
        handle_ = ::dlopen(KVTLIB1_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        ordinal_ =
            reinterpret_cast<decltype(&kvtlib1_ordinal)>(::dlsym(handle_, "kvtlib1_ordinal"));
        ASSERT_NE(ordinal_, nullptr);
    }

    // Also runs after a failed SetUp, when there may be no handle to close.
    void TearDown() override {
        if (handle_ != nullptr) ::dlclose(handle_);
    }

    template <typename Function>
    Function by_name(const char* name) const {
        return reinterpret_cast<Function>(::dlsym(handle_, name));
    }

    // The lookup returns a pointer to const, and reinterpret_cast may not drop that, so const_cast
    // comes first.
    template <typename Function>
    Function by_ordinal(int n) const {
        return reinterpret_cast<Function>(const_cast<void*>(ordinal_(n)));
    }

    void* handle_ = nullptr;
    // The type comes from the header, but the address comes from the loaded library.
    decltype(&kvtlib1_ordinal) ordinal_ = nullptr;
};

TEST_F(DynamicLoad, EveryNameAndItsNumberGiveTheSameExport) {
    for (const Export& e : kExports) {
        void* named = ::dlsym(handle_, e.name);
        ASSERT_NE(named, nullptr) << e.name;
        EXPECT_EQ(ordinal_(e.ordinal), named) << e.name;
    }
    // Values just outside 1 to 11, a negative one and one beyond a byte must all give null; 256
    // would look like 0 if it were cut to 8 bits.
    for (int n : {0, 12, -1, 256}) EXPECT_EQ(ordinal_(n), nullptr) << n;
}

TEST_F(DynamicLoad, EveryExportAnswersByNameAndByNumber) {
    using CharTest = int (*)(uint16_t);
    struct CharCall {
        int ordinal;
        const char* name;
        uint16_t yes;
        uint16_t no;
    };
    // Each pair has one member and one near miss: '_' may stand within a variable name but not
    // start one, and '=' is a delimiter but no operator.
    const CharCall char_calls[] = {
        {2, "ISDELIM", ';', '\n'}, {3, "ISVARSTART", 'q', '_'}, {4, "ISOPERATOR", '^', '='},
        {6, "ISNUMBER", '.', '-'}, {8, "ISWHITE", '\t', '\r'},  {10, "ISVARCHAR", '_', '$'},
    };

    // Relative names in a directory of our own keep within the include name limit.
    std::string dir = (std::filesystem::temp_directory_path() / "kvtlib1-load-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const auto previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back at the end, before the
    // directory is removed.
    std::filesystem::current_path(dir);
    {
        std::FILE* f = std::fopen("in", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x\r\n", f);
        std::fclose(f);
    }

    for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "by number" : "by name");
        // The last argument is a null function pointer that serves only to pass the type; its
        // value is not used.
        auto find = [&]<typename Function>(int n, const char* name, Function) {
            return numbered ? by_ordinal<Function>(n) : by_name<Function>(name);
        };
        for (const CharCall& c : char_calls) {
            const CharTest test = find(c.ordinal, c.name, CharTest{});
            ASSERT_NE(test, nullptr) << c.name;
            EXPECT_EQ(test(c.yes), 1) << c.name;
            EXPECT_EQ(test(c.no), 0) << c.name;
        }

        const auto compare = find(5, "FLTCOMPARE", decltype(&FLTCOMPARE){});
        const float one = 1.0f;
        const float two = 2.0f;
        EXPECT_EQ(compare('<', &one, &two), 1.0f);
        EXPECT_EQ(compare('>', &one, &two), 0.0f);

        // WEP is called in the middle of each pass, so the exports called after it must still
        // work.
        find(1, "WEP", decltype(&WEP){})(0);
        find(7, "_PERROR", decltype(&_PERROR){})("text");
        find(9, "_PRINTF", decltype(&_PRINTF){})("%d", 1);

        const int fd = ::open("out", O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        find(11, "C_INCLUDE", decltype(&C_INCLUDE){})(fd, "in");
        char got[8] = {};
        // The input's 3 bytes "x\r\n" come out as the 2 bytes "x\n". The rest of the zeroed buffer
        // ends the string for the next check.
        EXPECT_EQ(::pread(fd, got, sizeof got, 0), 2);
        EXPECT_STREQ(got, "x\n");
        ::close(fd);
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
