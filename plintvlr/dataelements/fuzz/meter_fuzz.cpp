// The meter's record reader on hostile bytes: the first byte picks the panel
// (9, 14 or 5), the rest is one type-17 record, read with analog tags of
// every data type in the project (their limits decide how the bar part's
// limits read and write). What reads well writes back, reads again and
// writes the same bytes again.

#include "plintvlr/dataelements/fuzz/fuzz_project.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/plc_address_tables.h"

#include <cstdlib>
#include <memory>

namespace {

// Tag n + 1 of data type n (0-5), with a range and an alarm, two decimals
// on the integer types.
void WriteTagsOfEveryType()
{
    static const bool written = [] {
        FuzzProject();
        const std::uint8_t register12[] = {0x0C, 0, 0, 0};
        for (std::uint8_t type = kTypeUnsignedWord; type <= kTypeText; ++type) {
            atag tag;
            tag.SetName("T" + std::to_string(type));
            tag.SetAddress(0, register12, 4, kAddressRegister);
            tag.SetDataType(type);
            tag.SetFlag(kAtagScaling);
            tag.SetScaling(kScalingLinear);
            tag.SetFlag(kAtagAlarm);
            tag.SetAlarmType('D');
            if (type == kTypeFloat) {
                tag.SetScaleRange(1e30f, -1e30f, 1e30f, -1e30f);
                tag.SetAlarmLimits(5e29f, -5e29f);
            } else {
                tag.SetDecimals(2);
                tag.SetScaleRange(std::uint32_t{0xFFFFFFFF}, std::uint32_t{0}, std::uint32_t{0xFFFFFFFF},
                                  std::uint32_t{0});
                tag.SetAlarmLimits(std::uint32_t{40000}, std::uint32_t{100});
            }
            if (!tag.Write(type + 1u))
                std::abort();
        }
        return true;
    }();
    (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteTagsOfEveryType();
    FuzzElementRecord(data, size, [] { return std::make_unique<MeterElem>(); });
    return 0;
}
