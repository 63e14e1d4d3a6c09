// A command's journal as the command writes it: the old bytes of what it
// changes, on the disk before they change, and its ending.

#include "plintvlr/db/table_journal_parts.h"

#include "platform/base/crc32.h"
#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/db/keyed_record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>

using namespace table_journal_detail;

namespace table_journal_detail {

// An entry's check starts from the journal's salt, so that no entry of
// another journal (an older one whose bytes the file still holds, or one
// planted from elsewhere) passes as one of this journal's.
std::uint32_t SaltedCrc(std::uint32_t salt, std::span<const std::uint8_t> bytes)
{
    std::uint8_t seed[4];
    PutLe32(seed, salt);
    return Crc32(bytes, Crc32(seed));
}

}  // namespace table_journal_detail

namespace {

std::vector<std::uint8_t> EncodeHead(std::uint32_t salt, const Mark& mark, std::uint64_t number)
{
    std::vector<std::uint8_t> head(kHeadSize);
    std::memcpy(head.data(), kMagic, 4);
    PutLe32(head.data() + 4, salt);
    std::memcpy(head.data() + 8, mark.id.data(), kIdSize);
    PutLe64(head.data() + 24, number);
    PutLe64(head.data() + 32, mark.opening);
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
    // A handle of the file the command writes through, kept for the sync
    // at its end; -1 until it writes the file.
    int written = -1;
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
    std::string errorFile;  // the file the error is of, when not the journal
    // A part of the command was refused: it writes nothing more, and is
    // put back when its outermost scope ends.
    bool refused = false;
    // A name in the folder changed since the journal was made (a file
    // made): the folder goes onto the disk with the tables.
    bool namesChanged = false;
    // Put back already, at the refusal of a part: whether the tables are
    // as before the command and its journal ended.
    std::optional<bool> takenBack;

    Active() = default;
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;
    ~Active()
    {
        for (const Covered& f : files)
            FileClose(f.written);
    }
};

// A command that has synced its journal this often keeps from then on the
// rest of each file it changes whole, so that one that writes many records
// waits for the disk a few times, not once for each record.
constexpr int kFlushesBeforeWholeFiles = 2;
std::unique_ptr<Active> g_active;
// A command on a project that journals nothing (read-only, or without a
// folder) has no Active of its own, but its refusals are still its own: a
// refused put says so once, and the command's callers ask IsRefused rather
// than say it again. The scopes open of such commands, and whether one of
// their puts was refused.
int g_unjournalledDepth = 0;
bool g_unjournalledRefused = false;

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

// Appends a bytes entry: the old bytes at the offset of the file, read
// through a handle of it (the one about to be written, or one opened to
// take the file in ahead), so that no entry opens the file by its name.
bool EncodeBytesEntry(std::vector<std::uint8_t>& out, std::uint32_t salt, std::size_t index, int handle,
                      std::uint64_t offset, std::uint64_t count)
{
    const std::size_t at = out.size();
    out.push_back(kBytesEntry);
    out.push_back(static_cast<std::uint8_t>(index));
    AppendLe64(out, offset);
    AppendLe32(out, static_cast<std::uint32_t>(count));
    out.resize(at + 14 + count);
    if (FileReadAt(handle, out.data() + at + 14, count, static_cast<std::int64_t>(offset)) != static_cast<long>(count))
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
            a.errorFile = MarkPath(a.folder);
            return false;
        }
        a.number = a.mark.ended + 1;
        a.handle = FileCreateNoLink(a.path);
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
        std::vector<std::uint8_t> head = EncodeHead(a.salt, a.mark, a.number);
        const auto none = EncodeSlot(a.salt, 0, kHeadSize);
        for (const std::size_t slot : kSlotAt)
            std::copy(none.begin(), none.end(), head.begin() + static_cast<std::ptrdiff_t>(slot));
        entries.insert(entries.begin(), head.begin(), head.end());
    }
    // Each batch fills its last sector with zeros, so that the next begins
    // a sector of its own: a write torn within a sector that holds entries
    // already counted would damage them.
    const std::int64_t at = made ? 0 : static_cast<std::int64_t>(a.length);
    if ((static_cast<std::size_t>(at) + entries.size()) % kSector)
        entries.resize(entries.size() + kSector - (static_cast<std::size_t>(at) + entries.size()) % kSector, 0);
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
                    static_cast<std::int64_t>(kSlotAt[a.flushes % 2])) != static_cast<long>(slot.size())) {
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
        const int handle = FileOpenNoLink(path, FileMode::ReadOnly);
        if (handle < 0)
            continue;
        Covered f;
        f.path = path;
        f.name = path.substr(path.find_last_of('/') + 1);
        f.id = FileIdentityOf(handle);
        f.startSize = FileLength(handle);
        if (f.startSize < 0) {
            FileClose(handle);
            continue;
        }
        f.checked = false;
        const std::size_t index = a.files.size();
        EncodeFileEntry(entries, a.salt, index, f);
        ++n;
        if (f.startSize > 0) {
            if (!EncodeBytesEntry(entries, a.salt, index, handle, 0, static_cast<std::uint64_t>(f.startSize))) {
                a.error = errno ? errno : EIO;
                FileClose(handle);
                return false;
            }
            ++n;
            MarkSaved(f.saved, 0, static_cast<std::uint64_t>(f.startSize));
        }
        FileClose(handle);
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
    if (found->written < 0)
        found->written = FileDuplicate(handle);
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
    // A table the command said it goes on to write is kept whole at its
    // first write too, as the others it named are taken in with it.
    const bool whole = a.flushes >= kFlushesBeforeWholeFiles ||
                       (!f.inJournal && std::find(a.ahead.begin(), a.ahead.end(), f.path) != a.ahead.end());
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
        if (!EncodeBytesEntry(entries, a.salt, index, handle, from, to - from)) {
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

}  // namespace

TableCommand::TableCommand(JournalledProject& db)
{
    if (g_active) {
        ++g_active->depth;
        return;
    }
    if (db.GetProjectFolder().empty() || db.IsReadOnly()) {
        if (g_unjournalledDepth++ == 0)
            g_unjournalledRefused = false;
        return;
    }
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
        else if (g_unjournalledDepth > 0)
            --g_unjournalledDepth;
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

std::string TableCommand::JournalErrorFile() const
{
    if (!g_active)
        return {};
    return g_active->errorFile.empty() ? g_active->path : g_active->errorFile;
}

namespace {

// Puts back now what the command wrote, from its journal on the disk, as
// the next opening would, and ends the journal when that was had: true when
// the tables are as before the command and the journal is ended. The project
// is told what became of the command when it was not put back whole, or
// when `tell` asks it (a command whose tables did not reach the disk); a
// command a part of which was refused has been said by that part already.
bool TakeBack(Active& a, CommandNotStored what, bool tell, CommandNotStored* told = nullptr)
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
    if (told)
        *told = what;
    else if (tell || what.journalStays)
        a.db->TellJournalNotEnded(what);
    return !what.journalStays;
}

}  // namespace

bool CommandRunning()
{
    return g_active != nullptr;
}

bool TableCommand::IsRefused() const
{
    return g_active ? g_active->refused : g_unjournalledDepth > 0 && g_unjournalledRefused;
}

std::optional<CommandNotStored> PutBackRefusedCommand()
{
    if (!g_active) {
        if (g_unjournalledDepth > 0)
            g_unjournalledRefused = true;
        return std::nullopt;
    }
    if (g_active->takenBack)
        return std::nullopt;
    Active& a = *g_active;
    a.refused = true;
    if (a.handle < 0)
        return std::nullopt;  // nothing was changed
    FileClose(a.handle);
    a.handle = -1;
    CommandNotStored what;
    a.takenBack = TakeBack(a, {}, false, &what);
    return what;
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
    if (a->takenBack)
        return *a->takenBack;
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
        return !a->refused;  // nothing was changed, or put back already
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
    std::vector<std::string> names{a->path};
    std::vector<int> opened;
    int error = 0;
    std::string failed;
    auto add = [&](int handle, const std::string& name) {
        handles.push_back(handle);
        names.push_back(name);
    };
    for (const Covered& f : a->files) {
        if (!f.checked || (f.made && !FileExists(f.path)))
            continue;
        if (f.written >= 0) {
            add(f.written, f.path);
            continue;
        }
        // Made by the command and never written, or a handle that could
        // not be kept: the file's own.
        errno = 0;
        const int handle = FileOpen(f.path, FileMode::ReadOnly);
        if (handle >= 0) {
            add(handle, f.path);
            opened.push_back(handle);
        } else if (!error) {
            error = errno ? errno : EIO, failed = f.path;
        }
    }
    if (a->namesChanged) {
        errno = 0;
        const int folder = FileOpen(a->folder, FileMode::ReadOnly);
        if (folder >= 0) {
            add(folder, a->folder);
            opened.push_back(folder);
        } else if (!error) {
            error = errno ? errno : EIO, failed = a->folder;
        }
    }
    errno = 0;
    std::size_t which = 0;
    if (!FileSyncAll(handles, &which) && !error)
        error = errno ? errno : EIO, failed = names[which];
    for (int handle : opened)
        FileClose(handle);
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
