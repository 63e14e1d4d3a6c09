// The numbers a project keeps of records deleted while others named them,
// "delnums.wcf", a keyed record file that any project folder may bring:
// whatever its records say, reading ends with numbers of known kinds that
// fit their keys; written into a new file they read back the same, and
// written again from what was read they give the same bytes.
#include "plintvlr/db/deleted_numbers.h"
#include "plintvlr/db/fuzz/scratch_folder.h"
#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The numbers written into a new file at path, in key order; its bytes.
std::string Written(const std::string& path, const DeletedNumbers& numbers)
{
    ::unlink(path.c_str());
    Check(DfCreate(path) == DF_OK);
    const int handle = DfOpen(path);
    Check(handle >= 0);
    for (const auto& [kind, number] : numbers) {
        const auto record = DeletedNumberRecord(number);
        Check(DfWriteRecord(handle, *DeletedNumberKey(kind, number), record.data(),
                            static_cast<std::uint16_t>(record.size())) == DF_OK);
    }
    DfClose(handle);
    std::string bytes;
    Check(ReadWholeFile(path, bytes));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string brought = JoinPath(FuzzProjectFolder(), "delnums.wcf");
    static const std::string saved = JoinPath(FuzzProjectFolder(), "saved.wcf");
    if (!WriteWholeFile(brought, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const DeletedNumbers numbers = ReadDeletedNumbers(brought);
    for (const auto& [kind, number] : numbers)
        Check(DeletedNumberKey(kind, number).has_value());
    const std::string first = Written(saved, numbers);
    Check(ReadDeletedNumbers(saved) == numbers);
    Check(Written(saved, ReadDeletedNumbers(saved)) == first);
    return 0;
}
