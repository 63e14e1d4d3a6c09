/*
 * Converts names between the programs' 8-bit Latin-1 characters and the file system's UTF-8, in
 * both directions. SystemName encodes. ReadEntryName sorts a disk name into Program, Legacy or
 * Foreign with the help of DecodeUtf8. PickEntry and ProgramNamesOf build look-up and listing on
 * that sorting and on the case folding of SameProgramName. ProgramPathOf converts a whole path.
 * AdoptSystemFolder records folders whose system name cannot be rebuilt from their program name,
 * in a table guarded by a mutex that AdoptedPrefix and SystemPathOf consult.
 */
#include "platform/base/file_names.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

// Letter case over the programs' characters (Latin-1): 'A'-'Z' and the
// accented capitals 0xC0-0xDE (not 0xD7, the multiplication sign).
unsigned char FoldCase(unsigned char c)
{
    // Folding adds 0x20: 'A' (0x41) becomes 'a' (0x61) and 0xC9 becomes 0xE9. 0xDF lies past the
    // range and stays as it is.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

bool IsAscii(std::string_view text)
{
    // ASCII bytes read the same in Latin-1 and UTF-8, so callers hand such text back unchanged.
    // Empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code points of valid UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF), or false.
bool DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& points)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t point = lead;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, point = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, point = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, point = lead & 0x07;
        else
            return false;
        // The last continuation byte must exist. For a lone 0xC3 at the end, i=0, extra=1 and
        // size=1, so 0+1>=1 and the function returns false.
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Two-byte overlong forms are already refused, since a lead byte must be at least 0xC2.
        // Here three-byte values below 0x800 and four-byte values below 0x10000 are overlong, and
        // a lead of 0xF4 can still reach past 0x10FFFF.
        if ((extra == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (extra == 3 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        // On a false return, `points` keeps the code points decoded before the bad sequence.
        points.push_back(point);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

struct TAdoptedFolder {
    std::string program;
    std::string system;
};

// Few folders, adopted once or twice a run and read on every look-up.
std::mutex g_adoptedLock;
// At most one entry per program path, since re-adopting a path replaces its system name. The table
// is read and written only under g_adoptedLock.
std::vector<TAdoptedFolder> g_adopted;
// Set after the first adoption and never cleared. It lets AdoptedPrefix skip the lock while
// nothing is adopted.
std::atomic<bool> g_anyAdopted{false};

}  // namespace

std::string SystemName(std::string_view programName)
{
    if (IsAscii(programName))
        return std::string(programName);
    std::string out;
    // Each byte becomes at most two bytes.
    out.reserve(programName.size() * 2);
    for (char c : programName) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            // For example, 0xE9 becomes 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

TEntryName ReadEntryName(std::string_view systemName)
{
    if (IsAscii(systemName))
        return {TEntryName::Program, std::string(systemName)};
    std::vector<std::uint32_t> points;
    if (!DecodeUtf8(systemName, points))
        return {TEntryName::Legacy, std::string(systemName)};
    // Every code point must fit in one Latin-1 byte. Otherwise no program name could produce this
    // entry.
    if (std::any_of(points.begin(), points.end(), [](std::uint32_t p) { return p > 0xFF; }))
        return {TEntryName::Foreign, {}};
    // Each code point becomes one byte, which undoes SystemName: "\xC3\xA9" reads back as the
    // single byte 0xE9.
    return {TEntryName::Program, std::string(points.begin(), points.end())};
}

bool SameProgramName(std::string_view a, std::string_view b)
{
    // Folding keeps the length, so names of different lengths never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const std::string* PickEntry(const std::vector<std::string>& entries, std::string_view programName)
{
    const std::string system = SystemName(programName);
    const std::string* legacy = nullptr;
    const std::string* other = nullptr;
    for (const std::string& entry : entries) {
        // An exact match wins even when a case-insensitive match came earlier.
        if (entry == system)
            return &entry;
        // Once a Program match is found, later entries are only checked for an exact match. Among
        // Legacy matches, the first one is kept.
        if (other)
            continue;
        const TEntryName read = ReadEntryName(entry);
        if (read.reading == TEntryName::Foreign || !SameProgramName(read.name, programName))
            continue;
        if (read.reading == TEntryName::Program)
            other = &entry;
        else if (!legacy)
            legacy = &entry;
    }
    // Example: for "Caf\xE9" with entries "CAF\xC9" (not UTF-8, so Legacy) and "caf\xC3\xA9"
    // (Program), neither is exact, and the second is returned. The pointer points into `entries`.
    return other ? other : legacy;
}

std::vector<std::string> ProgramNamesOf(const std::vector<std::string>& entries)
{
    // Every entry is read first, because dropping a Legacy entry depends on Program entries that
    // may come later.
    std::vector<TEntryName> read;
    read.reserve(entries.size());
    for (const std::string& entry : entries)
        read.push_back(ReadEntryName(entry));
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const TEntryName& r : read) {
        if (r.reading == TEntryName::Foreign)
            continue;
        // Each Legacy entry scans all entries. Program entries that differ only in case are all
        // kept.
        if (r.reading == TEntryName::Legacy &&
            std::any_of(read.begin(), read.end(), [&r](const TEntryName& other) {
                return other.reading == TEntryName::Program && SameProgramName(other.name, r.name);
            }))
            continue;
        names.push_back(r.name);
    }
    return names;
}

std::string ProgramPathOf(std::string_view systemPath)
{
    std::string out;
    out.reserve(systemPath.size());
    std::size_t pos = 0;
    // Using <= lets an empty path or a trailing '/' yield a final empty component, which reads as
    // an empty Program name.
    while (pos <= systemPath.size()) {
        std::size_t slash = systemPath.find('/', pos);
        if (slash == std::string_view::npos)
            slash = systemPath.size();
        const std::string_view part = systemPath.substr(pos, slash - pos);
        const TEntryName read = ReadEntryName(part);
        if (read.reading != TEntryName::Foreign) {
            out += read.name;
        } else {
            // One '?' a character, as a window shows a character it cannot.
            std::vector<std::uint32_t> points;
            // The result is ignored because a Foreign part has already decoded successfully inside
            // ReadEntryName.
            DecodeUtf8(part, points);
            for (std::uint32_t p : points)
                out += p > 0xFF ? '?' : static_cast<char>(p);
        }
        if (slash == systemPath.size())
            break;
        out += '/';
        pos = slash + 1;
    }
    return out;
}

std::string AdoptSystemFolder(std::string_view systemPath)
{
    std::string program = ProgramPathOf(systemPath);
    // A path that round-trips needs no record. A Legacy component "\xE9" reads as "\xE9", but
    // SystemName gives "\xC3\xA9", so that folder is recorded.
    if (SystemName(program) == systemPath)
        return program;
    const std::lock_guard<std::mutex> lock(g_adoptedLock);
    const auto known = std::find_if(g_adopted.begin(), g_adopted.end(),
                                    [&program](const TAdoptedFolder& f) { return f.program == program; });
    // When two system folders read as the same program path (for example, both shown with '?'),
    // the later one wins.
    if (known == g_adopted.end())
        g_adopted.push_back({program, std::string(systemPath)});
    else
        known->system = std::string(systemPath);
    g_anyAdopted = true;
    return program;
}

std::size_t AdoptedPrefix(std::string_view programPath, std::string& systemFolder)
{
    if (!g_anyAdopted)
        return 0;
    const std::lock_guard<std::mutex> lock(g_adoptedLock);
    std::size_t longest = 0;
    for (const TAdoptedFolder& f : g_adopted) {
        const std::size_t n = f.program.size();
        // The match must end at a component boundary: "/home/ab" matches "/home/ab/x" (n=8,
        // path[8]=='/') but not "/home/abc". Because n > longest, n is at least 1, so back() is
        // safe. `systemFolder` is left untouched when the result is 0.
        if (n > longest && programPath.substr(0, n) == f.program &&
            (programPath.size() == n || programPath[n] == '/' || f.program.back() == '/')) {
            longest = n;
            systemFolder = f.system;
        }
    }
    return longest;
}

std::string SystemPathOf(std::string_view programPath)
{
    std::string folder;
    const std::size_t adopted = AdoptedPrefix(programPath, folder);
    if (adopted == 0)
        return SystemName(programPath);
    // Only the remainder after the adopted prefix is encoded. The system's own spelling of the
    // folder is kept byte for byte.
    return folder + SystemName(programPath.substr(adopted));
}
