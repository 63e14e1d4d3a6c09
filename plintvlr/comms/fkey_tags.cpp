/*
 * Keeps the function-key tags record in a 19-byte buffer and moves it to and from the open
 * project's system records. Init must run first, because Write and Read take the record key from
 * the buffer's first two bytes. Set stores a tag and keeps the mask byte at offset 2 in step with
 * it. Get trusts a stored tag only when that tag's mask bit is set.
 */
#include "plintvlr/comms/fkey_tags.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/qs_globals.h"

#include <cstring>

namespace {

constexpr std::size_t kMaskOffset = 2;

bool IsKey(int key)
{
    return key >= 1 && key <= kFKeyTagCount;
}

std::size_t TagOffset(int key)
{
    // Key 1 lands at bytes 3-4 and key 8 at bytes 17-18, the last two bytes of the 19.
    return 1 + 2 * static_cast<std::size_t>(key);
}

}  // namespace

void InitFKeyTagsRecord(FKeyTagsRecord& record)
{
    std::memset(record, 0, sizeof record);
    PutLe16(record, kRecFKeyTags);
}

void SetFKeyTag(FKeyTagsRecord& record, int key, std::uint16_t tag)
{
    if (!IsKey(key))
        return;
    PutLe16(record + TagOffset(key), tag);
    const auto bit = static_cast<std::uint8_t>(1u << (key - 1));
    // Tag 0 clears the bit, so the key reads back as having no tag. For example, key 3 uses mask
    // bit 0x04.
    record[kMaskOffset] = static_cast<std::uint8_t>(tag ? record[kMaskOffset] | bit : record[kMaskOffset] & ~bit);
}

std::uint16_t GetFKeyTag(const FKeyTagsRecord& record, int key)
{
    if (!IsKey(key) || (record[kMaskOffset] & (1u << (key - 1))) == 0)
        return 0;
    return GetLe16(record + TagOffset(key));
}

int WriteFKeyTagsRecord(const FKeyTagsRecord& record)
{
    return _QSglobals.GetDatabase().PutSystemRecord(GetLe16(record), record, kFKeyTagsLength);
}

int ReadFKeyTagsRecord(FKeyTagsRecord& record)
{
    // The length passed in is the buffer's 19-byte capacity.
    std::uint16_t length = kFKeyTagsLength;
    return _QSglobals.GetDatabase().GetSystemRecord(GetLe16(record), record, length);
}

void WriteFunctionKeyLine(const FKeyTagsRecord& record, int key, std::string& report, const FKeyTagName& tagName)
{
    const std::uint16_t tag = GetFKeyTag(record, key);
    std::string name;
    // Nothing is written for an untagged key, for a missing lookup, or for a lookup that finds no
    // name.
    if (tag == 0 || !tagName || !tagName(tag, name))
        return;
    report += "F" + std::to_string(key) + "\t" + name + "\n";
}
