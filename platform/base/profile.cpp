/*
 * Reads and writes profile files on top of ProfileText. Each call first resolves the name with
 * Locate, then loads the whole file (or, for a bare name, the program folder's copy) with
 * LoadContents. Reads then look the key up; writes edit the text and replace the file in one step.
 * The free read functions build a ProfileSnapshot for that single call. TProfile stores a section
 * and a file name and forwards to the free functions. Writes always go to Location::path and never
 * to the fallback, so the first write of a shipped default creates the profile folder's own copy.
 */
#include "platform/base/profile.h"

#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/profile_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace {

// The file a profile name stands for and, for a bare name, the program
// folder's copy that reads fall back on.
struct Location {
    std::string path;
    std::string fallback;
};

Location Locate(const char* file)
{
    // Calling ProfileFolder here also creates that folder when it is missing, even for a read.
    if (IsBareName(file))
        return {JoinPath(ProfileFolder(), file), JoinPath(ProgramFolder(), file)};
    return {ToPosixPath(file), std::string()};
}

// The contents that reads and writes start from: the file, else its fallback,
// else nothing. False when a file is there but cannot be read.
bool LoadContents(const Location& where, std::string& contents)
{
    // When neither the file nor the fallback exists, contents stay empty and the answer is true,
    // so reads give defaults and a write starts a new file.
    contents.clear();
    if (FileExists(where.path))
        return ReadWholeFile(where.path, contents);
    if (!where.fallback.empty() && FileExists(where.fallback))
        return ReadWholeFile(where.fallback, contents);
    return true;
}

// Trace: "  -99999999999" skips the blanks, takes the sign, and clamps magnitude at 2147483648,
// giving INT_MIN; "-" alone or "x1" gives nullopt, and the caller then uses its default.
std::optional<int> ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    long long magnitude = 0;
    // The negative limit is one larger than INT_MAX so INT_MIN itself fits. Clamping at each digit
    // keeps magnitude * 10 far from long long overflow however many digits follow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

ProfileSnapshot::ProfileSnapshot(const char* file)
{
    // A null or empty name leaves read_ false, so every answer of this snapshot is the default.
    if (file && *file)
        read_ = LoadContents(Locate(file), contents_);
}

std::optional<std::string> ProfileSnapshot::Value(const char* section, const char* key) const
{
    if (!read_ || !section || !key)
        return std::nullopt;
    return ProfileText::Find(contents_, section, key);
}

int ProfileSnapshot::GetString(const char* section, const char* key, const char* defaultText, char* buffer,
                               int size) const
{
    if (!buffer || size < 1)
        return 0;
    std::optional<std::string> value = Value(section, key);
    std::string_view text = value ? std::string_view(*value) : std::string_view(defaultText ? defaultText : "");
    // One byte is kept for the nul: a size of 1 copies nothing and returns 0.
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

int ProfileSnapshot::GetInt(const char* section, const char* key, int defaultValue) const
{
    std::optional<std::string> value = Value(section, key);
    if (!value)
        return defaultValue;
    return ParseInt(*value).value_or(defaultValue);
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                            const char* file)
{
    if (!buffer || size < 1)
        return 0;
    return ProfileSnapshot(file).GetString(section, key, defaultText, buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    return ProfileSnapshot(file).GetInt(section, key, defaultValue);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !*file)
        return false;
    // A null section with a null key and null value succeeds at once; a null section with anything
    // else fails.
    if (!section)
        return !key && !value;  // nothing is held back, so there is nothing to flush
    Location where = Locate(file);
    std::string contents;
    if (!LoadContents(where, contents))
        return false;
    ProfileText text(contents);
    bool changed;
    if (!key)
        changed = text.DeleteSection(section);
    else if (!value)
        changed = text.DeleteKey(section, key);
    else if (!(changed = text.Set(section, key, value)))
        return false;
    // Unchanged text is not written back, so deleting an absent key neither creates the file nor
    // copies the fallback.
    if (!changed)
        return true;
    return ReplaceWholeFile(where.path, text.Text());
}

BOOL WritePrivateProfileKeysDurably(const char* section,
                                    std::initializer_list<std::pair<const char*, const char*>> keys, const char* file)
{
    if (!file || !*file || !section)
        return false;
    Location where = Locate(file);
    std::string contents;
    if (!LoadContents(where, contents))
        return false;
    ProfileText text(contents);
    for (const auto& [key, value] : keys) {
        // Any null name or value, or any Set that fails, returns before anything is written, so
        // the file never holds only some of the keys.
        if (!key || !value || !text.Set(section, key, value))
            return false;
    }
    // Unlike WritePrivateProfileString, the file is replaced even when the text did not change.
    return ReplaceWholeFileSynced(where.path, text.Text());
}

TProfile::TProfile(const char* section, const char* file)
    : section_(section ? section : ""), file_(file ? file : "")
{
}

bool TProfile::GetString(const char* key, char* buffer, unsigned size, const char* defaultText) const
{
    // An unsigned size above INT_MAX is capped rather than wrapping to a negative int, which would
    // give 0.
    int limit = size > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    // A count of 0 is false, so an empty value with no default (or an empty default) reads as not
    // found.
    return GetPrivateProfileString(section_.c_str(), key, defaultText, buffer, limit, file_.c_str()) > 0;
}

int TProfile::GetInt(const char* key, int defaultValue) const
{
    return GetPrivateProfileInt(section_.c_str(), key, defaultValue, file_.c_str());
}

bool TProfile::WriteString(const char* key, const char* value)
{
    return WritePrivateProfileString(section_.c_str(), key, value, file_.c_str());
}

bool TProfile::WriteInt(const char* key, int value)
{
    return WriteString(key, std::to_string(value).c_str());
}
