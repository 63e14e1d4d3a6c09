#pragma once
// The function-key tags record, system record 125 of the project: the tags
// that drive the status LEDs of a text panel, one per function key. u16 key
// copy, u8 mask (bit n-1 set when key Fn has a tag), eight u16 tag
// references for F1 to F8 (Fn at offset 1 + 2n).

#include <cstdint>
#include <functional>
#include <string>

constexpr std::uint16_t kRecFKeyTags = 125;
constexpr std::uint16_t kFKeyTagsLength = 19;
constexpr int kFKeyTagCount = 8;

using FKeyTagsRecord = std::uint8_t[kFKeyTagsLength];

// The name of the tag a reference names; false when it names none. The
// tag-name lookup of the elements is above this layer, so callers hand it in.
using FKeyTagName = std::function<bool(std::uint16_t tag, std::string& name)>;

// Zero-fills the record and sets the key 125.
void InitFKeyTagsRecord(FKeyTagsRecord& record);
// For key 1-8: stores the tag and sets its mask bit, or clears the bit for
// tag 0. Any other key changes nothing.
void SetFKeyTag(FKeyTagsRecord& record, int key, std::uint16_t tag);
// The tag of key 1-8 when its mask bit is set; else 0.
std::uint16_t GetFKeyTag(const FKeyTagsRecord& record, int key);
// Writes the record under the key it holds into the open project; the put's code.
int WriteFKeyTagsRecord(const FKeyTagsRecord& record);
// Reads at most 19 bytes under the record's key; the record code (0 found).
int ReadFKeyTagsRecord(FKeyTagsRecord& record);
// Appends "F<key>\t<name>\n" for a key whose tag has a name; nothing otherwise.
void WriteFunctionKeyLine(const FKeyTagsRecord& record, int key, std::string& report, const FKeyTagName& tagName);
