// Every character test over every byte value, each against the members of its class.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kvtlib1.h"

namespace {

using CharTest = int (*)(uint16_t);

const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const std::string kDigits = "0123456789";

struct CharClass {
    const char* name;
    CharTest test;
    std::string members;
};

// Members are ASCII only, so every byte from 0x80 up must test 0 in every class.
const CharClass kClasses[] = {
    {"ISDELIM", ISDELIM, std::string(" ;,+-<>/*%^=()\t\r") + '\0'},
    {"ISVARSTART", ISVARSTART, kLetters},
    {"ISOPERATOR", ISOPERATOR, "%*+-/^"},
    {"ISNUMBER", ISNUMBER, kDigits + "."},
    {"ISWHITE", ISWHITE, " \t"},
    {"ISVARCHAR", ISVARCHAR, kLetters + kDigits + "_."},
};

TEST(CharClasses, EveryByteAgainstItsClassWhateverTheHighByte) {
    for (const CharClass& cls : kClasses) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const int expected =
                cls.members.find(static_cast<char>(byte)) != std::string::npos ? 1 : 0;
            for (unsigned high : {0x00u, 0x01u, 0x80u, 0xFFu}) {
                const auto word = static_cast<uint16_t>(high << 8 | byte);
                EXPECT_EQ(cls.test(word), expected) << cls.name << "(0x" << std::hex << word << ")";
            }
        }
    }
}

}  // namespace
