// How deep the tables and arrays of a TOML text nest, measured before the
// TOML library reads it: the library builds and takes apart its tree by
// recursion, so a dotted key of tens of thousands of parts (a.a.a... = 1),
// a table header of as many, or inline tables and arrays inside each other
// would overflow the stack. A scene nests four deep at most; text that nests
// past kMaxSceneNesting is refused before the library sees it.
//
// The scan is one pass over the bytes with a bounded state: strings (basic,
// literal, multi-line) and comments are skipped, each dotted part of a key or
// header counts one level, each array and inline table one more, and the
// parts of the key a value is given to count for everything inside that
// value. It is exact for valid TOML and errs towards deeper on text that is
// not (which the library refuses anyway).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace armscene {

// The deepest that keys, tables and arrays may nest in a scene file.
constexpr int kMaxSceneNesting = 64;

// A place in a text: line and column from 1, the column counted in
// characters (UTF-8 code points), as the TOML library counts them.
struct TextPlace {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

// Where the text first nests deeper than kMaxSceneNesting, if it does.
std::optional<TextPlace> FirstTooDeep(std::string_view text);

}  // namespace armscene
