#include "plintvlr/db/table_journal.h"

#include "platform/base/crc32.h"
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

constexpr char kMagic[4] = {'P', 'T', 'J', '2'};
// This kind's journal as an earlier build wrote it (tied to the disk's
// numbers for its files), the journal of records an earlier build wrote,
// and that one's "done" mark.
constexpr char kDiskBoundMagic[4] = {'P', 'T', 'J', '1'};
constexpr char kRecordsMagic[4] = {'P', 'J', 'N', '2'};
constexpr char kRecordsDoneMagic[4] = {'P', 'J', 'N', 'D'};
// The head: what never changes (written once, with the first entries),
// then two slots for the count of entries on the disk, written in turn.
constexpr std::size_t kFixedChecked = 32;
constexpr std::size_t kSlotsAt = 36;
constexpr std::size_t kSlotSize = 16;
constexpr std::size_t kHeadSize = kSlotsAt + 2 * kSlotSize;
constexpr std::uint8_t kFileEntry = 1;
constexpr std::uint8_t kBytesEntry = 2;
constexpr std::uint8_t kFileMade = 1;  // a file entry's flag: the command made the file
constexpr std::size_t kMostFiles = 255;

// The project's mark: its identity and the number of the last command
// ended, in two slots written in turn, each in a sector of its own.
constexpr char kMarkMagic[4] = {'P', 'I', 'D', '1'};
constexpr std::size_t kMarkSlot = 512;
constexpr std::size_t kMarkChecked = 28;
constexpr std::size_t kIdSize = 16;
using ProjectId = std::array<std::uint8_t, kIdSize>;

// An entry's check starts from the journal's salt, so that no entry of
// another journal (an older one whose bytes the file still holds, or one
// planted from elsewhere) passes as one of this journal's.
std::uint32_t SaltedCrc(std::uint32_t salt, std::span<const std::uint8_t> bytes)
{
    std::uint8_t seed[4];
    PutLe32(seed, salt);
    return Crc32(bytes, Crc32(seed));
}

bool SyncFolder(const std::string& folder)
{
    const int handle = FileOpen(folder, FileMode::ReadOnly);
    const bool synced = handle >= 0 && FileSync(handle);
    FileClose(handle);
    return synced;
}

// The project's mark as read: the slot with the higher count of the two
// that pass their check.
struct Mark {
    enum class Read { Missing, Damaged, Whole };
    Read read = Read::Missing;
    ProjectId id{};
    std::uint64_t ended = 0;
};

std::string MarkPath(const std::string& folder)
{
    return JoinPath(folder, kProjectMarkFile);
}

std::array<std::uint8_t, kMarkChecked + 4> EncodeMarkSlot(const ProjectId& id, std::uint64_t ended)
{
    std::array<std::uint8_t, kMarkChecked + 4> slot{};
    std::memcpy(slot.data(), kMarkMagic, 4);
    std::memcpy(slot.data() + 4, id.data(), kIdSize);
    PutLe64(slot.data() + 20, ended);
    PutLe32(slot.data() + kMarkChecked, Crc32(std::span(slot.data(), kMarkChecked)));
    return slot;
}

Mark ReadMark(const std::string& folder)
{
    Mark mark;
    std::string bytes;
    if (!FileExists(MarkPath(folder)))
        return mark;
    mark.read = Mark::Read::Damaged;
    if (!ReadWholeFile(MarkPath(folder), bytes))
        return mark;
    for (std::size_t at = 0; at + kMarkChecked + 4 <= bytes.size() && at < 2 * kMarkSlot; at += kMarkSlot) {
        const auto* slot = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        if (std::memcmp(slot, kMarkMagic, 4) != 0 ||
            GetLe32(slot + kMarkChecked) != Crc32(std::span(slot, kMarkChecked)))
            continue;
        const std::uint64_t ended = GetLe64(slot + 20);
        if (mark.read == Mark::Read::Whole && ended <= mark.ended)
            continue;
        mark.read = Mark::Read::Whole;
        std::memcpy(mark.id.data(), slot + 4, kIdSize);
        mark.ended = ended;
    }
    return mark;
}

// Gives the project a new identity. Only a project without a whole mark
// gets one, and no journal names it before it is on the disk, so it is
// written in place, and the file and its name in the folder are synced
// together: a power failure leaves no mark, a damaged one or the new one,
// and the next opening makes one anew where it finds none whole.
bool MakeMark(const std::string& folder, Mark& mark)
{
    std::random_device random;
    for (std::size_t i = 0; i < kIdSize; i += 4)
        PutLe32(mark.id.data() + i, random());
    mark.ended = 0;
    std::vector<std::uint8_t> bytes(2 * kMarkSlot);
    const auto slot = EncodeMarkSlot(mark.id, 0);
    std::copy(slot.begin(), slot.end(), bytes.begin());
    const std::string path = MarkPath(folder);
    const int handle = FileCreate(path);
    bool made = handle >= 0 && FileWriteAt(handle, bytes.data(), bytes.size(), 0) == static_cast<long>(bytes.size());
    if (made) {
        const int folderHandle = FileOpen(folder, FileMode::ReadOnly);
        const int both[] = {handle, folderHandle};
        made = folderHandle >= 0 && FileSyncAll(both);
        FileClose(folderHandle);
    }
    if (!made) {
        const int error = errno ? errno : EIO;
        FileClose(handle);
        FileDelete(path);
        errno = error;
        return false;
    }
    FileClose(handle);
    mark.read = Mark::Read::Whole;
    return true;
}

// The command numbered `ended` is over, stored or taken back: no journal
// of it applies from now on. Written in place, into the slot the last
// ending did not use, and synced.
bool WriteEnded(const std::string& folder, const Mark& mark, std::uint64_t ended)
{
    const auto slot = EncodeMarkSlot(mark.id, ended);
    const int handle = FileOpen(MarkPath(folder), FileMode::ReadWrite);
    const bool written = handle >= 0 &&
                         FileWriteAt(handle, slot.data(), slot.size(), static_cast<std::int64_t>(ended % 2 * kMarkSlot)) ==
                             static_cast<long>(slot.size()) &&
                         FileSyncData(handle);
    const int error = errno;
    FileClose(handle);
    errno = error;
    return written;
}

std::vector<std::uint8_t> EncodeHead(std::uint32_t salt, const ProjectId& id, std::uint64_t number)
{
    std::vector<std::uint8_t> head(kHeadSize);
    std::memcpy(head.data(), kMagic, 4);
    PutLe32(head.data() + 4, salt);
    std::memcpy(head.data() + 8, id.data(), kIdSize);
    PutLe64(head.data() + 24, number);
    PutLe32(head.data() + kFixedChecked, SaltedCrc(salt, std::span(head.data(), kFixedChecked)));
    return head;
}

// A slot of the head: how many entries, and how many bytes with the head,
// are on the disk.
std::array<std::uint8_t, kSlotSize> EncodeSlot(std::uint32_t salt, std::uint32_t count, std::uint64_t length)
{
    std::array<std::uint8_t, kSlotSize> slot{};
    PutLe32(slot.data(), count);
    PutLe64(slot.data() + 4, length);
    PutLe32(slot.data() + 12, SaltedCrc(salt, std::span(slot.data(), 12)));
    return slot;
}

// When the file was made (ns), 0 when the file system does not say.
std::int64_t BirthOf(int handle)
{
    struct statx sx {};
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return 0;
    return static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec;
}

// A file the running command changes.
struct Covered {
    std::string path;
    std::string name;
    FileIdentity id;
    std::int64_t startSize = 0;
    bool inJournal = false;
    // Made by the command: taking it back removes the file.
    bool made = false;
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
    std::int64_t born = 0;  // when the journal was made
    Mark mark;  // the project's, read when the journal is made
    std::uint64_t number = 0;  // the command's: one past the last ended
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
    // A name in the folder changed since the journal was made (a file
    // made): the folder goes onto the disk with the tables.
    bool namesChanged = false;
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
    out.push_back(f.made ? kFileMade : 0);
    const std::size_t n = std::min<std::size_t>(f.name.size(), 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), f.name.begin(), f.name.begin() + static_cast<std::ptrdiff_t>(n));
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

// Whether the saved ranges hold all of [from, to); adjoining ranges are
// kept as one (MarkSaved), so one range holds it or none does.
bool Holds(const std::map<std::uint64_t, std::uint64_t>& saved, std::uint64_t from, std::uint64_t to)
{
    auto it = saved.upper_bound(from);
    return it != saved.begin() && std::prev(it)->second >= to;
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

// Writes the entries after the journal's last and puts them onto the disk
// (with the journal's name, when it is new, and the names of the folder
// when `names` is set); only then does the head count them. False, with
// the command's error set, when they could not be had.
bool Flush(Active& a, std::vector<std::uint8_t>& entries, std::uint32_t count, bool names = false)
{
    bool made = false;
    errno = 0;
    if (a.handle < 0) {
        // The journal names the project and the command it belongs to: the
        // project's identity (made now for a project that has none yet) and
        // the number of its commands ended, plus this one.
        a.mark = ReadMark(a.folder);
        if (a.mark.read != Mark::Read::Whole && !MakeMark(a.folder, a.mark)) {
            a.error = errno ? errno : EIO;
            return false;
        }
        a.number = a.mark.ended + 1;
        a.handle = FileCreate(a.path);
        if (a.handle < 0) {
            a.error = errno ? errno : EIO;
            return false;
        }
        a.born = BirthOf(a.handle);
        a.count = 0;
        a.length = kHeadSize;
        made = true;
        // The head goes with the first entries, in one write; its slots
        // count none of them until they are on the disk.
        std::vector<std::uint8_t> head = EncodeHead(a.salt, a.mark.id, a.number);
        const auto none = EncodeSlot(a.salt, 0, kHeadSize);
        std::copy(none.begin(), none.end(), head.begin() + kSlotsAt);
        std::copy(none.begin(), none.end(), head.begin() + kSlotsAt + kSlotSize);
        entries.insert(entries.begin(), head.begin(), head.end());
    }
    const std::int64_t at = made ? 0 : static_cast<std::int64_t>(a.length);
    bool kept = FileWriteAt(a.handle, entries.data(), entries.size(), at) == static_cast<long>(entries.size());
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
    // The head counts what is on the disk now, in the slot it did not use
    // last: a torn write of it leaves the other, which counts less. It
    // reaches the disk with the next sync; an opening reads past it. A
    // disk that refuses it refuses the change, which is not made yet.
    const auto slot = EncodeSlot(a.salt, a.count, a.length);
    errno = 0;
    if (FileWriteAt(a.handle, slot.data(), slot.size(),
                    static_cast<std::int64_t>(kSlotsAt + (a.flushes % 2) * kSlotSize)) != static_cast<long>(slot.size())) {
        a.error = errno ? errno : EIO;
        return false;
    }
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
    // Most writes of a command change what it wrote already, or what lies
    // past the file's old size: nothing is kept, nothing read or allocated.
    const std::uint64_t size = static_cast<std::uint64_t>(found->startSize);
    if (found->inJournal && std::all_of(ranges.begin(), ranges.end(), [&](const auto& range) {
            const auto& [offset, count] = range;
            return offset >= size || Holds(found->saved, offset, count > size - offset ? size : offset + count);
        }))
        return true;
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
        // every file there then. A table made since (one an opening made
        // new) could lose its name to a power failure after the command
        // is stored.
        const std::int64_t born = BirthOf(handle);
        names = a.handle >= 0 && (born == 0 || born >= a.born);
    }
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
    ProjectId id{};
    std::uint64_t number = 0;
    struct File {
        std::string name;
        bool made = false;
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
    // A head zeroed where it stands: a journal marked done.
    if (file.size() >= 48 && std::all_of(file.begin(), file.begin() + 48, [](std::uint8_t b) { return b == 0; })) {
        p.done = true;
        return p;
    }
    if (starts(kRecordsMagic) || starts(kDiskBoundMagic))
        return p;  // an earlier build's: Unknown
    // A head cut short says neither whose journal it is nor what it covers.
    if (file.size() < kHeadSize) {
        const std::size_t n = std::min<std::size_t>(file.size(), 4);
        if (std::memcmp(file.data(), kMagic, n) == 0) {
            p.found = Parsed::Found::DamagedHead;
            p.damagedAt = file.size();
        }
        return p;
    }
    if (!starts(kMagic))
        return p;
    p.salt = GetLe32(file.data() + 4);
    if (GetLe32(file.data() + kFixedChecked) != SaltedCrc(p.salt, file.first(kFixedChecked))) {
        p.found = Parsed::Found::DamagedHead;
        return p;
    }
    std::memcpy(p.id.data(), file.data() + 8, kIdSize);
    p.number = GetLe64(file.data() + 24);
    // The entries its head counts reached the disk before any table was
    // changed by what they cover; the slot that passes its check and counts
    // more says how many.
    std::uint32_t counted = 0;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::uint8_t* s = file.data() + kSlotsAt + slot * kSlotSize;
        if (GetLe32(s + 12) == SaltedCrc(p.salt, std::span(s, 12)))
            counted = std::max(counted, GetLe32(s));
    }
    std::size_t at = kHeadSize;
    std::uint32_t read = 0;
    // Every entry checks itself: past what the head counts, the entries
    // that pass are read too (a batch on the disk whose count is not).
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::uint8_t* e = file.data() + at;
        std::size_t size = 0;
        if (left >= 4 && e[0] == kFileEntry)
            size = 4 + std::size_t{e[3]} + 8 + 4;
        else if (left >= 14 && e[0] == kBytesEntry)
            size = 14 + std::size_t{GetLe32(e + 10)} + 4;
        const bool whole = size != 0 && size <= left &&
                           GetLe32(e + size - 4) == SaltedCrc(p.salt, std::span(e, size - 4)) &&
                           (e[0] == kFileEntry ? e[1] == p.files.size() : e[1] < p.files.size());
        if (!whole)
            break;
        if (e[0] == kFileEntry) {
            Parsed::File f;
            f.made = (e[2] & kFileMade) != 0;
            f.name.assign(reinterpret_cast<const char*>(e + 4), e[3]);
            f.startSize = static_cast<std::int64_t>(GetLe64(e + 4 + e[3]));
            p.files.push_back(std::move(f));
        } else {
            p.bytes.push_back({e[1], GetLe64(e + 2), std::span(e + 14, GetLe32(e + 10))});
        }
        at += size;
        ++read;
    }
    if (read < counted) {
        // Damaged within what was on the disk before tables were changed:
        // putting back part of it would tear them.
        p.found = Parsed::Found::Damaged;
        p.damagedAt = at;
    } else if (at < file.size()) {
        // A batch not yet on the disk whole, or damage past what the head
        // counts.
        p.found = Parsed::Found::CutShort;
        p.damagedAt = at;
    } else {
        p.found = Parsed::Found::Applied;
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
// their old sizes, removes the files the command made, and syncs them with
// the folder. A file that is not there holds nothing of the change; the
// opening makes a table that is missing anew and says so. False with
// `result.reason` when one could not be put back.
bool PutBack(const Parsed& p, const std::string& folder, TableJournalRecovery& result)
{
    std::vector<int> handles;
    auto closeAll = [&handles] {
        for (int h : handles)
            FileClose(h);
    };
    auto fail = [&](const std::string& path) {
        result.reason = FileErrorText(path, errno ? errno : EIO);
        closeAll();
        return false;
    };
    result.files.clear();
    bool removed = false;
    for (const Parsed::File& f : p.files) {
        result.files.push_back({f.name, 0, 0, -1});
        const std::string path = JoinPath(folder, f.name);
        errno = 0;
        if (f.made) {
            // Made by the command: whatever it holds goes with it.
            handles.push_back(-1);
            if (!FileExists(path))
                continue;
            if (!FileDelete(path))
                return fail(path);
            result.files.back().removed = true;
            removed = true;
            continue;
        }
        const int handle = FileOpen(path, FileMode::ReadWrite);
        handles.push_back(handle);
        if (handle < 0 && errno != ENOENT)
            return fail(path);
    }
    // Newest first: a range journaled twice (a failed command's journal
    // carried on) ends with its oldest bytes. A range the file holds as it
    // was (a table taken in ahead and not written, or bytes a power failure
    // kept from the disk) is neither written nor said.
    std::vector<std::uint8_t> now;
    for (auto it = p.bytes.rbegin(); it != p.bytes.rend(); ++it) {
        const int handle = handles[it->file];
        if (handle < 0)
            continue;
        now.resize(it->old.size());
        if (FileReadAt(handle, now.data(), now.size(), static_cast<std::int64_t>(it->offset)) ==
                static_cast<long>(now.size()) &&
            std::equal(now.begin(), now.end(), it->old.begin()))
            continue;
        errno = 0;
        if (FileWriteAt(handle, it->old.data(), it->old.size(), static_cast<std::int64_t>(it->offset)) !=
            static_cast<long>(it->old.size()))
            return fail(JoinPath(folder, p.files[it->file].name));
        result.files[it->file].ranges += 1;
        result.files[it->file].bytes += it->old.size();
    }
    std::vector<int> toSync;
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        if (handles[i] < 0)
            continue;
        errno = 0;
        const std::int64_t size = FileLength(handles[i]);
        if (size > p.files[i].startSize) {
            if (!FileTruncate(handles[i], p.files[i].startSize))
                return fail(JoinPath(folder, p.files[i].name));
            result.files[i].cutTo = p.files[i].startSize;
        }
        toSync.push_back(handles[i]);
    }
    const int folderHandle = removed ? FileOpen(folder, FileMode::ReadOnly) : -1;
    if (removed)
        toSync.push_back(folderHandle);
    errno = 0;
    const bool synced = (!removed || folderHandle >= 0) && FileSyncAll(toSync);
    FileClose(folderHandle);
    if (!synced)
        return fail(removed && folderHandle < 0 ? folder : JoinPath(folder, p.files.front().name));
    closeAll();
    // Files the command only appended to and never changed otherwise are
    // not said unless they were cut.
    std::erase_if(result.files,
                  [](const TableJournalRecovery::File& f) { return f.ranges == 0 && f.cutTo < 0 && !f.removed; });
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

// Ends the command the journal belongs to, once its tables are back as
// before it (or hold it whole): the project's count of ended commands
// takes it in, so that the journal never applies again wherever it goes,
// and it is removed. Else it is removed with its folder synced, or marked
// done: how it was left.
TableJournalRecovery::Left EndJournal(const std::string& path, const std::string& folder, const Mark& mark,
                                      std::uint64_t number, std::string& reason)
{
    errno = 0;
    if (WriteEnded(folder, mark, number)) {
        FileDelete(path);
        return TableJournalRecovery::Left::Removed;
    }
    reason = FileErrorText(MarkPath(folder), errno ? errno : EIO);
    std::string why;
    const TableJournalRecovery::Left left = Invalidate(path, folder, why);
    if (left == TableJournalRecovery::Left::StillThere)
        reason = why;
    return left;
}

// Reads and judges the journal in the folder against the project's mark;
// `contents` keeps the bytes the parse points into.
Parsed ReadJournal(const std::string& folder, TableJournalRecovery& result, std::string& contents, bool& readable,
                   Mark& mark)
{
    using Found = TableJournalRecovery::Found;
    result.path = JoinPath(folder, kTableJournalFile);
    readable = false;
    Parsed p;
    if (!FileExists(result.path))
        return p;
    errno = 0;
    if (!ReadWholeFile(result.path, contents)) {
        result.found = Found::Unreadable;
        result.left = TableJournalRecovery::Left::StillThere;
        result.reason = FileErrorText(result.path, errno ? errno : EIO);
        return p;
    }
    readable = true;
    p = Parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    result.found = p.done ? Found::None : p.found;
    result.damagedAt = p.damagedAt;
    if (p.found == Found::Applied || p.found == Found::CutShort || p.found == Found::Damaged) {
        // A journal applies to its own project, and to the command that
        // project has not ended yet: wherever the folder went, and whatever
        // the disk now numbers its files.
        mark = ReadMark(folder);
        if (mark.read != Mark::Read::Whole || mark.id != p.id || p.number > mark.ended + 1)
            result.found = Found::Foreign;
        else if (p.number <= mark.ended)
            result.found = Found::Ended;
    }
    if (result.found == Found::Damaged) {
        for (const Parsed::File& f : p.files)
            result.mayHoldHalf.push_back(f.name);
    }
    return p;
}

// The opening's project gets an identity when it has none (one an earlier
// build made, or one whose mark is damaged): its first command would make
// one anyway.
void MarkProject(const std::string& folder)
{
    Mark mark = ReadMark(folder);
    if (mark.read != Mark::Read::Whole)
        MakeMark(folder, mark);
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

bool TableCommand::Creates(const std::string& path)
{
    if (!g_active || FileExists(path))
        return true;
    Active& a = *g_active;
    if (std::any_of(a.files.begin(), a.files.end(), [&](const Covered& f) { return f.path == path; }))
        return true;
    if (a.files.size() >= kMostFiles) {
        a.error = EMFILE;
        return false;
    }
    Covered f;
    f.path = path;
    f.name = path.substr(path.find_last_of('/') + 1);
    f.made = true;
    std::vector<std::uint8_t> entries;
    EncodeFileEntry(entries, a.salt, a.files.size(), f);
    // On the disk before the file is there: a power failure that keeps the
    // file, empty or not, keeps the entry that removes it.
    if (!Flush(a, entries, 1))
        return false;
    f.inJournal = true;
    a.files.push_back(std::move(f));
    a.namesChanged = true;
    return true;
}

int TableCommand::JournalError() const
{
    return g_active ? g_active->error : 0;
}

namespace {

// Puts back now what the command wrote, from its journal on the disk, as
// the next opening would, and ends the journal when that was had: true when
// the tables are as before the command and the journal is ended. The project
// is told what became of the command when it was not put back whole, or
// when `tell` asks it (a command whose tables did not reach the disk); a
// command a part of which was refused has been said by that part already.
bool TakeBack(Active& a, CommandNotStored what, bool tell)
{
    what.journal = a.path;
    std::string contents;
    errno = 0;
    if (!ReadWholeFile(a.path, contents)) {
        what.notPutBack = FileErrorText(a.path, errno ? errno : EIO);
    } else {
        const Parsed p = Parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
        TableJournalRecovery result;
        if (PutBack(p, a.folder, result)) {
            what.putBack = true;
            a.db->TablesPutBack();
            std::string reason;
            what.journalStays = EndJournal(a.path, a.folder, a.mark, a.number, reason) ==
                                TableJournalRecovery::Left::StillThere;
            if (what.journalStays)
                what.notEnded = reason;
        } else {
            what.notPutBack = result.reason;
        }
    }
    if (!what.putBack)
        what.journalStays = true;
    if (tell || what.journalStays)
        a.db->TellJournalNotEnded(what);
    return !what.journalStays;
}

}  // namespace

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
    if (a->handle < 0)
        return true;  // nothing was changed
    FileClose(a->handle);
    a->handle = -1;
    return TakeBack(*a, {}, false);
}

bool TableCommand::Finish()
{
    if (!outermost_ || ended_)
        return !IsRefused();
    ended_ = true;
    DfSetWriteGuard({});
    std::unique_ptr<Active> a = std::move(g_active);
    if (a->handle < 0)
        return !a->refused;  // nothing was changed
    if (a->refused) {
        FileClose(a->handle);
        a->handle = -1;
        TakeBack(*a, {}, false);
        return false;
    }
    // The tables written go onto the disk together (a table taken in ahead
    // and never written has nothing to put there), with the journal's last
    // count and, when the command made a file, the folder; a handle of its
    // own reaches what any handle of the file wrote.
    std::vector<int> handles{a->handle};
    int error = 0;
    std::string failed;
    for (const Covered& f : a->files) {
        if (!f.checked || (f.made && !FileExists(f.path)))
            continue;
        errno = 0;
        const int handle = FileOpen(f.path, FileMode::ReadOnly);
        if (handle >= 0)
            handles.push_back(handle);
        else if (!error)
            error = errno ? errno : EIO, failed = f.path;
    }
    if (a->namesChanged) {
        errno = 0;
        const int folder = FileOpen(a->folder, FileMode::ReadOnly);
        if (folder >= 0)
            handles.push_back(folder);
        else if (!error)
            error = errno ? errno : EIO, failed = a->folder;
    }
    errno = 0;
    if (!FileSyncAll(handles) && !error)
        error = errno ? errno : EIO, failed = a->files.empty() ? a->path : a->files.front().path;
    for (std::size_t i = 1; i < handles.size(); ++i)
        FileClose(handles[i]);
    FileClose(a->handle);
    a->handle = -1;
    if (error) {
        // The tables may not be on the disk: the command is not stored, and
        // what it wrote is put back now, as the next opening would.
        CommandNotStored what;
        what.notOnDisk = FileErrorText(failed, error);
        TakeBack(*a, what, true);
        return false;
    }
    // The command is stored once the project counts it ended: from then on
    // its journal applies nowhere, and is only removed.
    std::string reason;
    if (EndJournal(a->path, a->folder, a->mark, a->number, reason) != TableJournalRecovery::Left::StillThere)
        return true;
    CommandNotStored what;
    what.notEnded = reason;
    TakeBack(*a, what, true);
    return false;
}

TableJournalRecovery LookAtTableJournal(const std::string& folder)
{
    TableJournalRecovery result;
    std::string contents;
    bool readable = false;
    Mark mark;
    ReadJournal(folder, result, contents, readable, mark);
    if (result.found == TableJournalRecovery::Found::Ended)
        result.found = TableJournalRecovery::Found::None;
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
    Mark mark;
    const Parsed p = ReadJournal(folder, result, contents, readable, mark);
    if (!readable) {
        // None, or one that stays for an opening that can read it.
        if (result.found == Found::None)
            MarkProject(folder);
        return result;
    }
    const char* aside = nullptr;
    switch (result.found) {
    case Found::Ended:
        // Its command was stored or taken back: only its removal was lost.
        result.found = Found::None;
        FileDelete(result.path);
        MarkProject(folder);
        return result;
    case Found::Foreign:
        aside = "foreign";
        break;
    case Found::Unknown:
        aside = "unknown";
        break;
    case Found::DamagedHead:
    case Found::Damaged:
        aside = "damaged";
        break;
    default:
        break;
    }
    if (aside) {
        result.files.clear();
        result.keptAs = KeepAside(result.path, folder, aside);
        if (result.keptAs.empty()) {
            result.reason = FileErrorText(result.path, errno ? errno : EIO);
            result.left = TableJournalRecovery::Left::StillThere;
        }
        MarkProject(folder);
        return result;
    }
    if (result.found == Found::Applied || result.found == Found::CutShort) {
        if (!PutBack(p, folder, result)) {
            // Said, and kept for an opening that can put it back: the
            // tables are not written meanwhile.
            result.putBackFailed = true;
            result.left = TableJournalRecovery::Left::StillThere;
            return result;
        }
        result.left = EndJournal(result.path, folder, mark, p.number, result.reason);
        return result;
    }
    result.left = Invalidate(result.path, folder, result.reason);
    return result;
}
