#pragma once
// Key elements of record 119 as tests write them out by hand: code, flags,
// key number, nine legend bytes, then the operation.

#include "plintvlr/tables/recipe_groups.h"

#include <cstdio>
#include <string>

namespace arrow_key_records {

inline std::string Key(int n, const std::string& operation)
{
    return "0D 00 0" + std::to_string(n) + " 55 50 20 20 20 20 20 20 20 " + operation;
}

// A recipe load whose values make the key's record `length` bytes long (18 to
// 218): a new group of `recipes` gets as many word tags (two bytes a value)
// and at most one digital tag (one byte) as the values need, for a group
// without them loads no values at all.
inline std::string LongKey(TRecipeArray& recipes, int n, std::size_t length)
{
    const std::size_t payload = length - 18;
    TRecipeGroup group("LONG" + std::to_string(recipes.GetCount() + 1));
    for (std::size_t i = 0; i < payload / 2; ++i)
        group.AddTag(static_cast<std::uint16_t>(100 + i));
    if (payload % 2)
        group.AddTag(0x8001);
    recipes.Add(group);
    char head[32];
    std::snprintf(head, sizeof head, "1C 26 %02X 00 %02X %02X", static_cast<unsigned>(recipes.GetCount()),
                  static_cast<unsigned>(payload & 0xFF), static_cast<unsigned>(payload >> 8));
    std::string hex = Key(n, head);
    for (std::size_t i = 0; i < payload; ++i)
        hex += " 01";
    return hex;
}

}  // namespace arrow_key_records
