// Work-arounds for compiler faults, each kept to the one expression it needs.
#pragma once

// GCC 12 at -O3 reports a -Wrestrict overlap of "9223372036854775810 or more
// bytes" inside std::string's operator+(const char*, std::string&&), where no
// overlap can happen: GCC bug 105329, a false positive of the inlined
// _M_replace. The pair brackets a statement that prepends a literal to a
// temporary string; other compilers, and other warnings, are left alone.
#if defined(__GNUC__) && !defined(__clang__)
#define KORVAN_GCC_BUG_105329_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define KORVAN_GCC_BUG_105329_END _Pragma("GCC diagnostic pop")
#else
#define KORVAN_GCC_BUG_105329_BEGIN
#define KORVAN_GCC_BUG_105329_END
#endif
