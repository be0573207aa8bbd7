// The plain integer types and handles that the programs' Windows-era code is written in.
#pragma once

#include <cstdint>

namespace kvt {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONG = std::int32_t;
using HFILE = int;
using HGLOBAL = WORD;
using HINSTANCE = WORD;
using LPSTR = char*;
using LPCSTR = const char*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

}  // namespace kvt
