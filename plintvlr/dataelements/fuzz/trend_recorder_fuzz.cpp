// The trend recorder's record reader on hostile bytes: the first byte picks
// the panel (9, 14 or 5), the rest is one type-19 record, read with analog
// tags of every data type in the project. What reads well writes back,
// reads again and writes the same bytes again.

#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/remote_address.h"

#include <memory>
#include <string>

namespace {

// Analog tags 1-6 of the data types 0-5 (Unsigned Word .. Text), with 0 to
// 5 decimals, so that pens scale their limits every way.
void AddTagsOfEveryType()
{
    static const bool added = [] {
        adatabase& db = FuzzProject();
        const std::uint8_t register12[] = {0x0C, 0, 0, 0};
        for (int type = 0; type < 6; ++type) {
            atag tag;
            const std::string name = type == 0 ? "LEVEL" : type == 1 ? "TEMP" : "TYPE" + std::to_string(type);
            tag.SetName(name);
            tag.SetAddress(0, register12, 4, kAddressRegister);
            tag.SetDataType(static_cast<std::uint8_t>(type));
            tag.SetDecimals(static_cast<std::uint8_t>(type));
            tag.SetUnits("unit");
            std::uint32_t id = 0;
            db.GetAnalogRegistry()->Add(name, id);
            if (!tag.Write(type + 1))
                std::abort();
        }
        return true;
    }();
    (void)added;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AddTagsOfEveryType();
    FuzzElementRecord(data, size, [] { return std::make_unique<TTrendRecord>(); });
    return 0;
}
