// The function string's parser on hostile bytes: the first byte picks the
// panel (9, 14 or 5), the rest is a stored string. The string a parse leaves
// is the one the element writes; parsed again it must stay the same bytes,
// and parsing those once more must give the same fields. The macro
// rendering, macro editing and the report line must take anything.

#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/dataelements/key_operation.h"

#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const FuzzProjectScope panel(data[0]);
    TFkey parsed;
    parsed.ParseFunctionString(std::span<const std::uint8_t>(data + 1, size - 1));
    const std::vector<std::uint8_t> written(parsed.FunctionBytes().begin(), parsed.FunctionBytes().end());
    if (written.size() > TFkey::kMaxLength)
        std::abort();

    TFkey again;
    again.ParseFunctionString(written);
    if (!std::equal(written.begin(), written.end(), again.FunctionBytes().begin(), again.FunctionBytes().end()))
        std::abort();
    TFkey third;
    third.ParseFunctionString(again.FunctionBytes());
    if (!(third == again))
        std::abort();

    ReportLines lines;
    parsed.Describe(lines);
    parsed.FormatMacro(static_cast<int>(data[0] % 70) - 1);
    for (std::size_t i = 1; i < size && i < 80; ++i) {
        parsed.AddKey(data[i], static_cast<int>(data[i] % 70) - 1);
        if (parsed.FunctionStringLength() > TFkey::kMaxLength)
            std::abort();
    }
    return 0;
}
