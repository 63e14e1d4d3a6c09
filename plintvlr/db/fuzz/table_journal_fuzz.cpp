// Reads arbitrary bytes as the table journal an opening finds in a project's
// folder: another program, a damaged disk or a folder made to harm may have
// left them. Whatever they hold, the reading must answer, and what it would
// put back must be what a command could have written: files of the folder
// by a plain name, and old bytes that lie within the input and within the
// old size of the file they belong to.
#include "plintvlr/db/fuzz/fuzz_check.h"
#include "plintvlr/db/table_journal_parts.h"

#include <cstdint>
#include <span>
#include <string>

using namespace table_journal_detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const Parsed p = Parse(file);
    using Found = TableJournalRecovery::Found;
    if (p.found != Found::Applied && p.found != Found::CutShort && p.found != Found::Damaged)
        return 0;
    for (const Parsed::File& f : p.files) {
        Check(!f.name.empty() && f.name != "." && f.name != "..");
        Check(f.name.find_first_of(std::string("/\\\0", 3)) == std::string::npos);
        Check(f.startSize >= 0);
    }
    for (const Parsed::Bytes& b : p.bytes) {
        Check(b.file < p.files.size());
        Check(b.old.data() >= data && b.old.data() + b.old.size() <= data + size);
        Check(b.offset <= static_cast<std::uint64_t>(p.files[b.file].startSize));
        Check(b.old.size() <= static_cast<std::uint64_t>(p.files[b.file].startSize) - b.offset);
    }
    Check(p.damagedAt <= size);
    return 0;
}
