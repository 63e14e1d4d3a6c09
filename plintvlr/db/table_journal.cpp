#include "plintvlr/db/table_journal.h"

#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/db/keyed_record_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <sys/stat.h>

namespace {

constexpr char kMagic[4] = {'P', 'T', 'J', '1'};
// The journal of records an earlier build wrote, and its "done" mark.
constexpr char kRecordsMagic[4] = {'P', 'J', 'N', '2'};
constexpr char kRecordsDoneMagic[4] = {'P', 'J', 'N', 'D'};
constexpr std::size_t kHeadSize = 48;
constexpr std::size_t kHeadChecked = 44;
constexpr std::uint8_t kFileEntry = 1;
constexpr std::uint8_t kBytesEntry = 2;
constexpr std::size_t kMostFiles = 255;

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 (the polynomial of zip and Ethernet), continued from `crc`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::uint8_t b : bytes)
        crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// An entry's check starts from the journal's salt, so that no entry of
// another journal (an older one whose bytes the file still holds, or one
// planted from elsewhere) passes as one of this journal's.
std::uint32_t SaltedCrc(std::uint32_t salt, std::span<const std::uint8_t> bytes)
{
    std::uint8_t seed[4];
    PutLe32(seed, salt);
    return Crc32(bytes, Crc32(seed));
}

void PutLe64(std::uint8_t* p, std::uint64_t v)
{
    PutLe32(p, static_cast<std::uint32_t>(v));
    PutLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint64_t GetLe64(const std::uint8_t* p)
{
    return GetLe32(p) | std::uint64_t{GetLe32(p + 4)} << 32;
}

void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    std::uint8_t bytes[8];
    PutLe64(bytes, v);
    out.insert(out.end(), bytes, bytes + 8);
}

// The journal file's own identity: a copy of it, or another file put in its
// place, has another inode or another birth.
struct JournalId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birth = 0;
    bool operator==(const JournalId&) const = default;
};

bool IdOf(int handle, JournalId& id)
{
    struct statx sx {};
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    id.device = (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
    id.inode = sx.stx_ino;
    id.birth = (sx.stx_mask & STATX_BTIME)
                   ? static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec
                   : 0;
    return true;
}

std::vector<std::uint8_t> EncodeHead(std::uint32_t salt, std::uint32_t count, std::uint64_t length,
                                     const JournalId& id)
{
    std::vector<std::uint8_t> head(kHeadSize);
    std::memcpy(head.data(), kMagic, 4);
    PutLe32(head.data() + 4, salt);
    PutLe32(head.data() + 8, count);
    PutLe64(head.data() + 12, length);
    PutLe64(head.data() + 20, id.device);
    PutLe64(head.data() + 28, id.inode);
    PutLe64(head.data() + 36, static_cast<std::uint64_t>(id.birth));
    PutLe32(head.data() + kHeadChecked, SaltedCrc(salt, std::span(head.data(), kHeadChecked)));
    return head;
}

bool SyncFolder(const std::string& folder)
{
    const int handle = FileOpen(folder, FileMode::ReadOnly);
    const bool synced = handle >= 0 && FileSync(handle);
    FileClose(handle);
    return synced;
}

// A file the running command changes.
struct Covered {
    std::string path;
    std::string name;
    FileIdentity id;
    std::int64_t startSize = 0;
    bool inJournal = false;
    // Taken in ahead of its first write, by its name: the file the project
    // writes through is checked to be this one at that write. Until then
    // the command has not written it.
    bool checked = true;
    // The ranges whose old bytes the journal holds: start -> end.
    std::map<std::uint64_t, std::uint64_t> saved;
};

// The running command.
struct Active {
    JournalledProject* db = nullptr;
    int depth = 0;
    std::string folder;
    std::string path;
    int handle = -1;  // the journal, once made
    JournalId self;
    std::uint32_t salt = 0;
    std::uint32_t count = 0;
    std::uint64_t length = kHeadSize;
    std::vector<Covered> files;
    // The tables the command said it goes on to write, not yet taken in.
    std::vector<std::string> ahead;
    int flushes = 0;
    int error = 0;
    // A part of the command was refused: it writes nothing more, and is
    // put back when its outermost scope ends.
    bool refused = false;
};

// A command that has synced its journal this often keeps from then on the
// rest of each file it changes whole, so that one that writes many records
// waits for the disk a few times, not once for each record.
constexpr int kFlushesBeforeWholeFiles = 2;
std::unique_ptr<Active> g_active;

// Appends a file entry for the covered file.
void EncodeFileEntry(std::vector<std::uint8_t>& out, std::uint32_t salt, std::size_t index, const Covered& f)
{
    const std::size_t at = out.size();
    out.push_back(kFileEntry);
    out.push_back(static_cast<std::uint8_t>(index));
    const std::size_t n = std::min<std::size_t>(f.name.size(), 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), f.name.begin(), f.name.begin() + static_cast<std::ptrdiff_t>(n));
    AppendLe64(out, f.id.device);
    AppendLe64(out, f.id.inode);
    AppendLe64(out, static_cast<std::uint64_t>(f.startSize));
    AppendLe32(out, SaltedCrc(salt, std::span(out.data() + at, out.size() - at)));
}

// Appends a bytes entry: the old bytes at the offset of the file.
bool EncodeBytesEntry(std::vector<std::uint8_t>& out, std::uint32_t salt, std::size_t index, const Covered& f,
                      std::uint64_t offset, std::uint64_t count)
{
    const std::size_t at = out.size();
    out.push_back(kBytesEntry);
    out.push_back(static_cast<std::uint8_t>(index));
    AppendLe64(out, offset);
    AppendLe32(out, static_cast<std::uint32_t>(count));
    out.resize(at + 14 + count);
    const int handle = FileOpen(f.path, FileMode::ReadOnly);
    const long read = handle >= 0 ? FileReadAt(handle, out.data() + at + 14, count, static_cast<std::int64_t>(offset)) : -1;
    FileClose(handle);
    if (read != static_cast<long>(count))
        return false;
    AppendLe32(out, SaltedCrc(salt, std::span(out.data() + at, out.size() - at)));
    return true;
}

// The parts of [from, to) that the saved ranges do not hold.
std::vector<std::pair<std::uint64_t, std::uint64_t>> Gaps(const std::map<std::uint64_t, std::uint64_t>& saved,
                                                          std::uint64_t from, std::uint64_t to)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    auto it = saved.upper_bound(from);
    if (it != saved.begin() && std::prev(it)->second > from)
        from = std::prev(it)->second;
    for (; from < to; ++it) {
        if (it == saved.end() || it->first >= to) {
            gaps.emplace_back(from, to);
            break;
        }
        if (it->first > from)
            gaps.emplace_back(from, it->first);
        from = std::max(from, it->second);
    }
    return gaps;
}

void MarkSaved(std::map<std::uint64_t, std::uint64_t>& saved, std::uint64_t from, std::uint64_t to)
{
    auto it = saved.upper_bound(from);
    if (it != saved.begin() && std::prev(it)->second >= from) {
        --it;
        from = it->first;
        to = std::max(to, it->second);
        it = saved.erase(it);
    }
    while (it != saved.end() && it->first <= to) {
        to = std::max(to, it->second);
        it = saved.erase(it);
    }
    saved.emplace(from, to);
}

// Writes the entries after the journal's last, with its head, and puts them
// onto the disk (with the journal's name, when it is new, and the names of
// the folder when `names` is set). False, with the command's error set,
// when they could not be had.
bool Flush(Active& a, std::vector<std::uint8_t>& entries, std::uint32_t count, bool names = false)
{
    bool made = false;
    if (a.handle < 0) {
        errno = 0;
        a.handle = FileCreate(a.path);
        if (a.handle < 0 || !IdOf(a.handle, a.self)) {
            a.error = errno ? errno : EIO;
            FileClose(a.handle);
            a.handle = -1;
            return false;
        }
        a.count = 0;
        a.length = kHeadSize;
        made = true;
    }
    errno = 0;
    const std::vector<std::uint8_t> head = EncodeHead(a.salt, a.count + count, a.length + entries.size(), a.self);
    bool kept;
    if (made) {
        // One write for the head and the first entries.
        entries.insert(entries.begin(), head.begin(), head.end());
        kept = FileWriteAt(a.handle, entries.data(), entries.size(), 0) == static_cast<long>(entries.size());
    } else {
        kept = FileWriteAt(a.handle, entries.data(), entries.size(), static_cast<std::int64_t>(a.length)) ==
                   static_cast<long>(entries.size()) &&
               FileWriteAt(a.handle, head.data(), head.size(), 0) == static_cast<long>(head.size());
    }
    if (kept && (made || names)) {
        // The journal and its name in the folder, both before any change.
        const int folder = FileOpen(a.folder, FileMode::ReadOnly);
        const int both[] = {a.handle, folder};
        kept = folder >= 0 && FileSyncAll(both);
        FileClose(folder);
    } else {
        kept = kept && FileSyncData(a.handle);
    }
    if (!kept) {
        a.error = errno ? errno : EIO;
        if (made) {
            FileClose(a.handle);
            a.handle = -1;
            FileDelete(a.path);
        }
        return false;
    }
    a.length += entries.size() - (made ? kHeadSize : 0);
    a.count += count;
    ++a.flushes;
    return true;
}

// Adds to the journal's next batch, whole, each table the command said it
// goes on to write and has not covered yet. A table that is not there is
// left out.
bool TakeInAhead(Active& a, std::vector<std::uint8_t>& entries, std::uint32_t& n)
{
    for (const std::string& path : a.ahead) {
        if (std::any_of(a.files.begin(), a.files.end(), [&](const Covered& f) { return f.path == path; }))
            continue;
        if (a.files.size() >= kMostFiles)
            break;
        const int handle = FileOpen(path, FileMode::ReadOnly);
        if (handle < 0)
            continue;
        Covered f;
        f.path = path;
        f.name = path.substr(path.find_last_of('/') + 1);
        f.id = FileIdentityOf(handle);
        f.startSize = FileLength(handle);
        FileClose(handle);
        if (f.startSize < 0)
            continue;
        f.checked = false;
        const std::size_t index = a.files.size();
        EncodeFileEntry(entries, a.salt, index, f);
        ++n;
        if (f.startSize > 0) {
            if (!EncodeBytesEntry(entries, a.salt, index, f, 0, static_cast<std::uint64_t>(f.startSize))) {
                a.error = errno ? errno : EIO;
                return false;
            }
            ++n;
            MarkSaved(f.saved, 0, static_cast<std::uint64_t>(f.startSize));
        }
        a.files.push_back(std::move(f));
    }
    return true;
}

bool Guard(int handle, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges)
{
    Active& a = *g_active;
    if (a.refused) {
        errno = ECANCELED;
        return false;
    }
    // A file the command covers already is known by its path, which the
    // project names without looking at a file: at every write of a command
    // nothing is asked of the file system here.
    const std::string path = a.db->JournalledFileOf(handle);
    if (path.empty())
        return true;  // not a file of the project
    auto found = std::find_if(a.files.begin(), a.files.end(), [&](const Covered& f) { return f.path == path; });
    if (found == a.files.end()) {
        const FileIdentity id = FileIdentityOf(handle);
        if (a.files.size() >= kMostFiles) {
            errno = EMFILE;
            return false;
        }
        Covered f;
        f.path = path;
        f.name = path.substr(path.find_last_of('/') + 1);
        f.id = id;
        f.startSize = FileLength(handle);
        if (f.startSize < 0)
            return false;
        a.files.push_back(std::move(f));
        found = a.files.end() - 1;
    }
    if (!found->checked) {
        // Another file than the one taken in ahead under its name: its old
        // bytes are not in the journal.
        if (!(FileIdentityOf(handle) == found->id)) {
            a.error = errno = ESTALE;
            return false;
        }
        found->checked = true;
    }
    const std::size_t index = static_cast<std::size_t>(found - a.files.begin());
    // Valid until the tables said ahead are taken in.
    const Covered& f = *found;
    std::vector<std::uint8_t> entries;
    std::uint32_t n = 0;
    bool names = false;
    if (!f.inJournal) {
        EncodeFileEntry(entries, a.salt, index, f);
        ++n;
        // The folder was synced when the journal was made, with the name of
        // every file there then. A file made since (the recipe counter file
        // of a page's first counts) could lose its name to a power failure
        // while the journal names it, and a journal naming a file that is
        // not there is taken for another's and never put back.
        JournalId born;
        names = a.handle >= 0 && (!IdOf(handle, born) || born.birth == 0 || born.birth >= a.self.birth);
    }
    const std::uint64_t size = static_cast<std::uint64_t>(f.startSize);
    // The old bytes of what lay within the file when the command began;
    // past that only its old size is needed. A range named twice is kept
    // once.
    std::map<std::uint64_t, std::uint64_t> wanted = f.saved;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    const bool whole = a.flushes >= kFlushesBeforeWholeFiles;
    for (const auto& [offset, count] : ranges) {
        if (offset >= size)
            continue;
        const std::uint64_t end = count > size - offset ? size : offset + count;
        if (whole && !Gaps(wanted, offset, end).empty()) {
            for (const auto& gap : Gaps(wanted, 0, size))
                gaps.push_back(gap);
            MarkSaved(wanted, 0, size);
            break;
        }
        for (const auto& gap : Gaps(wanted, offset, end)) {
            gaps.push_back(gap);
            MarkSaved(wanted, gap.first, gap.second);
        }
    }
    if (n == 0 && gaps.empty())
        return true;
    for (const auto& [from, to] : gaps) {
        if (!EncodeBytesEntry(entries, a.salt, index, f, from, to - from)) {
            a.error = errno ? errno : EIO;
            return false;
        }
        ++n;
    }
    // The tables said ahead go with this wait for the disk, not each with
    // one of its own.
    const std::size_t covered = a.files.size();
    if (!TakeInAhead(a, entries, n) || !Flush(a, entries, n, names)) {
        a.files.resize(covered);
        return false;
    }
    for (std::size_t i = covered; i < a.files.size(); ++i)
        a.files[i].inJournal = true;
    a.ahead.clear();
    a.files[index].inJournal = true;
    a.files[index].saved = std::move(wanted);
    return true;
}

// A journal as read back.
struct Parsed {
    using Found = TableJournalRecovery::Found;
    Found found = Found::Unknown;
    bool done = false;  // marked done, or left by an earlier build marked done
    std::uint32_t salt = 0;
    JournalId self;
    struct File {
        std::string name;
        FileIdentity id;
        std::int64_t startSize = 0;
    };
    struct Bytes {
        std::size_t file = 0;
        std::uint64_t offset = 0;
        std::span<const std::uint8_t> old;
    };
    std::vector<File> files;
    std::vector<Bytes> bytes;
    std::uint64_t damagedAt = 0;
};

Parsed Parse(std::span<const std::uint8_t> file)
{
    Parsed p;
    const auto starts = [&](const char* magic) {
        return file.size() >= 4 && std::memcmp(file.data(), magic, 4) == 0;
    };
    if (starts(kRecordsDoneMagic)) {
        p.done = true;
        return p;
    }
    if (file.size() >= kHeadSize && std::all_of(file.begin(), file.begin() + kHeadSize, [](std::uint8_t b) { return b == 0; })) {
        p.done = true;
        return p;
    }
    if (starts(kRecordsMagic))
        return p;  // an earlier build's journal of records: Unknown
    // Its head is on the disk before any table is changed: a journal cut
    // within it covers no change, but is cut short all the same.
    if (file.size() < kHeadSize) {
        const std::size_t n = std::min<std::size_t>(file.size(), 4);
        if (std::memcmp(file.data(), kMagic, n) == 0) {
            p.found = Parsed::Found::CutShort;
            p.damagedAt = file.size();
        }
        return p;
    }
    if (!starts(kMagic))
        return p;
    p.salt = GetLe32(file.data() + 4);
    if (GetLe32(file.data() + kHeadChecked) != SaltedCrc(p.salt, file.first(kHeadChecked))) {
        p.found = Parsed::Found::DamagedHead;
        return p;
    }
    const std::uint32_t count = GetLe32(file.data() + 8);
    const std::uint64_t length = GetLe64(file.data() + 12);
    p.self.device = GetLe64(file.data() + 20);
    p.self.inode = GetLe64(file.data() + 28);
    p.self.birth = static_cast<std::int64_t>(GetLe64(file.data() + 36));
    p.found = Parsed::Found::Applied;
    std::size_t at = kHeadSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t left = file.size() - at;
        const std::uint8_t* e = file.data() + at;
        std::size_t size = 0;
        if (left >= 3 && e[0] == kFileEntry)
            size = 3 + std::size_t{e[2]} + 24 + 4;
        else if (left >= 14 && e[0] == kBytesEntry)
            size = 14 + std::size_t{GetLe32(e + 10)} + 4;
        const bool whole = size != 0 && size <= left &&
                           GetLe32(e + size - 4) == SaltedCrc(p.salt, std::span(e, size - 4)) &&
                           (e[0] == kFileEntry ? e[1] == p.files.size() : e[1] < p.files.size());
        if (!whole) {
            p.found = Parsed::Found::CutShort;
            p.damagedAt = at;
            return p;
        }
        if (e[0] == kFileEntry) {
            Parsed::File f;
            f.name.assign(reinterpret_cast<const char*>(e + 3), e[2]);
            f.id.device = GetLe64(e + 3 + e[2]);
            f.id.inode = GetLe64(e + 3 + e[2] + 8);
            f.startSize = static_cast<std::int64_t>(GetLe64(e + 3 + e[2] + 16));
            p.files.push_back(std::move(f));
        } else {
            p.bytes.push_back({e[1], GetLe64(e + 2), std::span(e + 14, GetLe32(e + 10))});
        }
        at += size;
    }
    // Bytes past the length its head gives are a batch whose head did not
    // reach the disk: it covers no change yet. A journal shorter than its
    // head says lost a batch that did.
    if (at != length) {
        p.found = Parsed::Found::CutShort;
        p.damagedAt = at;
    }
    return p;
}

// A name in the folder for a journal kept aside, saying what it is.
std::string KeepAside(const std::string& path, const std::string& folder, const char* what)
{
    for (int n = 1; n < 1000; ++n) {
        std::string name = std::string("dtb-undo-") + what + (n > 1 ? "-" + std::to_string(n) : "") + ".jnl";
        const std::string to = JoinPath(folder, name);
        if (FileExists(to))
            continue;
        if (!FileRename(path, to))
            return {};
        SyncFolder(folder);
        return to;
    }
    return {};
}

// Puts the old bytes back into the files the journal covers, cuts them to
// their old sizes and syncs them. The files are checked to be the very ones
// the journal was written for before anything is written. False with
// `result.reason` when one could not be put back; `foreign` when one is
// another file.
bool PutBack(const Parsed& p, const std::string& folder, TableJournalRecovery& result, bool& foreign)
{
    foreign = false;
    std::vector<int> handles;
    auto closeAll = [&handles] {
        for (int h : handles)
            FileClose(h);
    };
    for (const Parsed::File& f : p.files) {
        const std::string path = JoinPath(folder, f.name);
        errno = 0;
        const int handle = FileOpen(path, FileMode::ReadWrite);
        handles.push_back(handle);
        if (handle < 0 && errno == ENOENT) {
            foreign = true;
            closeAll();
            return false;
        }
        if (handle < 0) {
            result.reason = FileErrorText(path, errno ? errno : EIO);
            closeAll();
            return false;
        }
        if (!(FileIdentityOf(handle) == f.id)) {
            foreign = true;
            closeAll();
            return false;
        }
    }
    result.files.clear();
    for (const Parsed::File& f : p.files)
        result.files.push_back({f.name, 0, 0, -1});
    // Newest first: a range journaled twice (a failed command's journal
    // carried on) ends with its oldest bytes. A range the file holds as it
    // was (a table taken in ahead and not written, or bytes a power failure
    // kept from the disk) is neither written nor said.
    std::vector<std::uint8_t> now;
    for (auto it = p.bytes.rbegin(); it != p.bytes.rend(); ++it) {
        const int handle = handles[it->file];
        now.resize(it->old.size());
        if (FileReadAt(handle, now.data(), now.size(), static_cast<std::int64_t>(it->offset)) ==
                static_cast<long>(now.size()) &&
            std::equal(now.begin(), now.end(), it->old.begin()))
            continue;
        errno = 0;
        if (FileWriteAt(handle, it->old.data(), it->old.size(), static_cast<std::int64_t>(it->offset)) !=
            static_cast<long>(it->old.size())) {
            result.reason = FileErrorText(JoinPath(folder, p.files[it->file].name), errno ? errno : EIO);
            closeAll();
            return false;
        }
        result.files[it->file].ranges += 1;
        result.files[it->file].bytes += it->old.size();
    }
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        const std::string path = JoinPath(folder, p.files[i].name);
        errno = 0;
        const std::int64_t size = FileLength(handles[i]);
        if (size > p.files[i].startSize) {
            if (!FileTruncate(handles[i], p.files[i].startSize)) {
                result.reason = FileErrorText(path, errno ? errno : EIO);
                closeAll();
                return false;
            }
            result.files[i].cutTo = p.files[i].startSize;
        }
        if (!FileSync(handles[i])) {
            result.reason = FileErrorText(path, errno ? errno : EIO);
            closeAll();
            return false;
        }
    }
    closeAll();
    // Files the command only appended to and never changed otherwise are
    // not said unless they were cut.
    std::erase_if(result.files, [](const TableJournalRecovery::File& f) { return f.ranges == 0 && f.cutTo < 0; });
    return true;
}

// Removes the journal and syncs its folder, else marks it done (its head
// zeroed) and syncs it: how it was left.
TableJournalRecovery::Left Invalidate(const std::string& path, const std::string& folder, std::string& reason)
{
    errno = 0;
    if (FileDelete(path)) {
        if (SyncFolder(folder))
            return TableJournalRecovery::Left::Removed;
        reason = FileErrorText(folder, errno ? errno : EIO);
        return TableJournalRecovery::Left::Removed;
    }
    reason = FileErrorText(path, errno ? errno : EIO);
    const int handle = FileOpen(path, FileMode::ReadWrite);
    const std::uint8_t zeros[kHeadSize] = {};
    const bool marked = handle >= 0 && FileWriteAt(handle, zeros, kHeadSize, 0) == static_cast<long>(kHeadSize) &&
                        FileSync(handle);
    FileClose(handle);
    return marked ? TableJournalRecovery::Left::MarkedDone : TableJournalRecovery::Left::StillThere;
}

// Reads and judges the journal in the folder; `contents` keeps the bytes
// the parse points into.
Parsed ReadJournal(const std::string& folder, TableJournalRecovery& result, std::string& contents, bool& readable)
{
    result.path = JoinPath(folder, kTableJournalFile);
    readable = false;
    Parsed p;
    if (!FileExists(result.path))
        return p;
    errno = 0;
    if (!ReadWholeFile(result.path, contents)) {
        result.found = TableJournalRecovery::Found::Unreadable;
        result.left = TableJournalRecovery::Left::StillThere;
        result.reason = FileErrorText(result.path, errno ? errno : EIO);
        return p;
    }
    readable = true;
    p = Parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    result.found = p.done ? TableJournalRecovery::Found::None : p.found;
    result.damagedAt = p.damagedAt;
    if (p.found == Parsed::Found::Applied || (p.found == Parsed::Found::CutShort && contents.size() >= kHeadSize)) {
        // Only the journal file written for these tables applies: a copy
        // of it, or another put in its place, is another file.
        JournalId id;
        const int handle = FileOpen(result.path, FileMode::ReadOnly);
        const bool known = handle >= 0 && IdOf(handle, id);
        FileClose(handle);
        if (!known || !(id == p.self))
            result.found = TableJournalRecovery::Found::Foreign;
    }
    return p;
}

// Puts back everything the ended command wrote, from its journal, and
// removes the journal: true when the tables are as before the command.
// When they cannot be put back, or the journal cannot be made invalid
// after, the journal stays for the next opening and the project is told.
bool TakeBack(Active& a)
{
    if (a.handle < 0)
        return true;  // nothing was changed
    FileClose(a.handle);
    a.handle = -1;
    std::string contents;
    bool readable = false;
    TableJournalRecovery result;
    const Parsed p = ReadJournal(a.folder, result, contents, readable);
    bool foreign = false;
    std::string reason;
    if (!readable || p.found != Parsed::Found::Applied) {
        reason = result.reason.empty() ? FileErrorText(a.path, EIO) : result.reason;
    } else if (!PutBack(p, a.folder, result, foreign)) {
        reason = result.reason.empty() ? FileErrorText(a.path, ESTALE) : result.reason;
    } else {
        a.db->TablesPutBack();
        if (Invalidate(a.path, a.folder, reason) != TableJournalRecovery::Left::StillThere)
            return true;
    }
    a.db->TellJournalNotEnded(a.path, reason);
    return false;
}

}  // namespace

TableCommand::TableCommand(JournalledProject& db)
{
    if (g_active) {
        ++g_active->depth;
        return;
    }
    if (db.GetProjectFolder().empty() || db.IsReadOnly())
        return;
    outermost_ = true;
    g_active = std::make_unique<Active>();
    g_active->db = &db;
    g_active->depth = 1;
    g_active->folder = db.GetProjectFolder();
    g_active->path = JoinPath(g_active->folder, kTableJournalFile);
    std::random_device random;
    g_active->salt = random();
    DfSetWriteGuard(Guard);
    db.CommandBegins();
}

TableCommand::~TableCommand()
{
    if (!outermost_) {
        if (g_active)
            --g_active->depth;
        return;
    }
    // Only a command all of whose parts succeeded is finished, by its
    // caller: one left unfinished (a part refused, a return on the way) is
    // put back.
    if (!ended_)
        Abandon();
}

void TableCommand::WillWrite(std::span<const int> tables)
{
    if (!g_active)
        return;
    for (int table : tables) {
        std::string path = g_active->db->TablePath(table);
        if (!path.empty())
            g_active->ahead.push_back(std::move(path));
    }
}

int TableCommand::JournalError() const
{
    return g_active ? g_active->error : 0;
}

bool TableCommand::IsRefused() const
{
    return g_active && g_active->refused;
}

bool TableCommand::Abandon()
{
    if (ended_)
        return false;
    if (!g_active)
        return true;  // a scope that journals nothing writes nothing
    g_active->refused = true;
    if (!outermost_)
        return false;  // the outermost scope puts it back when it ends
    ended_ = true;
    DfSetWriteGuard({});
    std::unique_ptr<Active> a = std::move(g_active);
    return TakeBack(*a);
}

bool TableCommand::Finish()
{
    if (!outermost_ || ended_)
        return !IsRefused();
    ended_ = true;
    DfSetWriteGuard({});
    std::unique_ptr<Active> a = std::move(g_active);
    if (a->refused) {
        TakeBack(*a);
        return false;
    }
    if (a->handle < 0)
        return true;  // nothing was changed
    // The tables written go onto the disk together (a table taken in ahead
    // and never written has nothing to put there); a handle of its own
    // reaches what any handle of the file wrote.
    std::vector<int> handles;
    int error = 0;
    for (const Covered& f : a->files) {
        if (!f.checked)
            continue;
        errno = 0;
        const int handle = FileOpen(f.path, FileMode::ReadOnly);
        if (handle >= 0)
            handles.push_back(handle);
        else if (!error)
            error = errno ? errno : EIO;
    }
    if (!FileSyncAll(handles) && !error)
        error = errno ? errno : EIO;
    const bool synced = error == 0;
    for (int handle : handles)
        FileClose(handle);
    errno = error;
    // The journal is made invalid where it stands, its head zeroed: that
    // reaches the disk without a change of a name or a size. It is removed
    // afterwards; a power failure that loses the removal leaves a journal
    // marked done, which the next opening removes.
    const std::uint8_t zeros[kHeadSize] = {};
    const bool ended = synced && FileWriteAt(a->handle, zeros, kHeadSize, 0) == static_cast<long>(kHeadSize) &&
                       FileSyncData(a->handle);
    FileClose(a->handle);
    a->handle = -1;
    if (ended) {
        FileDelete(a->path);
        return true;
    }
    std::string reason;
    if (!synced) {
        // The tables may not be on the disk: the journal stays whole, and
        // what it holds is put back now, as the next opening would.
        reason = FileErrorText(a->files.front().path, errno ? errno : EIO);
    } else if (Invalidate(a->path, a->folder, reason) != TableJournalRecovery::Left::StillThere) {
        return true;
    }
    std::string contents;
    bool readable = false;
    TableJournalRecovery result;
    const Parsed p = ReadJournal(a->folder, result, contents, readable);
    bool foreign = false;
    if (readable && (p.found == Parsed::Found::Applied) && PutBack(p, a->folder, result, foreign)) {
        a->db->TablesPutBack();
        Invalidate(a->path, a->folder, reason);
    }
    a->db->TellJournalNotEnded(a->path, reason);
    return false;
}

TableJournalRecovery LookAtTableJournal(const std::string& folder)
{
    TableJournalRecovery result;
    std::string contents;
    bool readable = false;
    ReadJournal(folder, result, contents, readable);
    if (result.found != TableJournalRecovery::Found::None)
        result.left = TableJournalRecovery::Left::StillThere;
    return result;
}

TableJournalRecovery RecoverTableJournal(const std::string& folder)
{
    using Found = TableJournalRecovery::Found;
    TableJournalRecovery result;
    std::string contents;
    bool readable = false;
    const Parsed p = ReadJournal(folder, result, contents, readable);
    if (!readable)
        return result;  // none, or one that stays for an opening that can read it
    const char* aside = nullptr;
    switch (result.found) {
    case Found::Foreign:
        aside = "foreign";
        break;
    case Found::Unknown:
        aside = "unknown";
        break;
    case Found::DamagedHead:
        aside = "damaged";
        break;
    default:
        break;
    }
    if (!aside && (result.found == Found::Applied || result.found == Found::CutShort)) {
        bool foreign = false;
        if (!PutBack(p, folder, result, foreign)) {
            if (!foreign) {
                // Said, and kept for an opening that can put it back: the
                // tables are not written meanwhile.
                result.putBackFailed = true;
                result.left = TableJournalRecovery::Left::StillThere;
                return result;
            }
            result.found = Found::Foreign;
            aside = "foreign";
        }
    }
    if (aside) {
        result.files.clear();
        result.keptAs = KeepAside(result.path, folder, aside);
        if (result.keptAs.empty()) {
            result.reason = FileErrorText(result.path, errno ? errno : EIO);
            result.left = TableJournalRecovery::Left::StillThere;
        }
        return result;
    }
    result.left = Invalidate(result.path, folder, result.reason);
    return result;
}
