#include "plintvlr/db/use_question.h"

#include <vector>

std::string InUseQuestion(std::string_view format, std::string_view name, UseKind kind, std::uint32_t number)
{
    // Copied first: a string-table text lives in a buffer that the
    // collectors' own texts take over.
    std::string text(format);
    const std::vector<std::string> uses = FindUses(kind, number);
    if (uses.empty())
        return {};
    // Filled in place rather than through printf: a name may hold a '%'.
    std::size_t from = 0;
    for (const std::string& value : {std::string(name), UseListText(uses)}) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}
