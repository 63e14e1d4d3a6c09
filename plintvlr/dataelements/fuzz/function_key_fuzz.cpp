// The function key's record reader on hostile bytes: the first byte picks the
// panel (9, 14 or 5), the rest is one function-key record, read in a project
// with two recipe groups (the second of an analog and a digital tag) so that
// recipe codes find their groups. What reads well and is written (an
// unconfigured key writes nothing) reads again and writes the same bytes.

#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/fuzz/fuzz_project.h"

#include <cstdlib>
#include <memory>

namespace {

std::vector<std::uint8_t> Write(const EFKeyElem& key)
{
    std::vector<std::uint8_t> bytes(65536, 0);
    RecordWriter out(bytes);
    if (!key.WriteRecord(out) || out.Failed())
        std::abort();
    bytes.resize(out.Written());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    InstallFuzzRecipeGroups();
    const FuzzProjectScope panel(data[0]);
    EFKeyElem key(0, false);
    RecordReader in(data + 1, size - 1);
    if (!key.ReadRecord(in))
        return 0;
    const std::vector<std::uint8_t> first = Write(key);
    if (first.empty()) {
        if (key.IsConfigured())
            std::abort();
        return 0;
    }
    EFKeyElem again(0, false);
    RecordReader second(first.data(), first.size());
    if (!again.ReadRecord(second) || second.Remaining() != 0 || Write(again) != first)
        std::abort();
    return 0;
}
