// A journal as an opening reads it: judged against the project's mark, put
// back, ended, or kept aside under a name that says what it is.

#include "plintvlr/db/table_journal_parts.h"

#include "platform/base/crc32.h"
#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/journal_string_ids.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace table_journal_detail;

namespace {

bool SyncFolder(const std::string& folder)
{
    const int handle = FileOpen(folder, FileMode::ReadOnly);
    const bool synced = handle >= 0 && FileSync(handle);
    FileClose(handle);
    return synced;
}

// A name in the folder for a journal kept aside, saying what it is.
std::string KeepAside(const std::string& path, const std::string& folder, const char* what)
{
    for (int n = 1; n < 1000; ++n) {
        const std::string number = n > 1 ? "-" + std::to_string(n) : std::string();
        const std::string name = "dtb-undo-" + std::string(what) + number + ".jnl";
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
    const int handle = FileOpenNoLink(path, FileMode::ReadWrite);
    const std::uint8_t zeros[kDoneZeros] = {};
    const bool marked = handle >= 0 && FileWriteAt(handle, zeros, kDoneZeros, 0) == static_cast<long>(kDoneZeros) &&
                        FileSync(handle);
    FileClose(handle);
    return marked ? TableJournalRecovery::Left::MarkedDone : TableJournalRecovery::Left::StillThere;
}

}  // namespace

namespace table_journal_detail {

namespace {

std::string TableFile(int table)
{
    char name[16];
    std::snprintf(name, sizeof name, "dtb-%02X.db3", table & 0xFF);
    return name;
}

// The tables an earlier build's journal of table files ("PTJ1") names, as
// far as its entries can be read: the build before it put such a journal
// back only into the very files it was written for, by the disk's numbers,
// which this build cannot prove of a file.
std::vector<std::string> DiskBoundNames(std::span<const std::uint8_t> file)
{
    std::vector<std::string> names;
    constexpr std::size_t kDiskBoundHead = 48;
    if (file.size() < kDiskBoundHead)
        return names;
    const std::uint32_t salt = GetLe32(file.data() + 4);
    std::size_t at = kDiskBoundHead;
    while (at < file.size()) {
        const std::size_t left = file.size() - at;
        const std::uint8_t* e = file.data() + at;
        std::size_t size = 0;
        if (left >= 3 && e[0] == kFileEntry)
            size = 3 + std::size_t{e[2]} + 24 + 4;
        else if (left >= 14 && e[0] == kBytesEntry)
            size = 14 + std::size_t{GetLe32(e + 10)} + 4;
        if (size == 0 || size > left || GetLe32(e + size - 4) != SaltedCrc(salt, std::span(e, size - 4)))
            break;
        if (e[0] == kFileEntry)
            names.emplace_back(reinterpret_cast<const char*>(e + 3), e[2]);
        at += size;
    }
    return names;
}

// The tables an earlier build's journal of records ("PJN2") names: a head
// of the project's name, then entries of a table, a key and the old record.
std::vector<std::string> RecordsNames(std::span<const std::uint8_t> file)
{
    std::vector<std::string> names;
    if (file.size() < 5)
        return names;
    std::size_t at = 5 + std::size_t{file[4]} + 4;
    while (at + 18 <= file.size()) {
        const std::uint8_t* e = file.data() + at;
        const std::size_t size = 18 + std::size_t{GetLe16(e + 6)};
        if (size > file.size() - at ||
            GetLe32(e + 14) != Crc32(std::span(e + 18, size - 18), Crc32(std::span(e, 14))))
            break;
        const std::string name = TableFile(e[0]);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        at += size;
    }
    return names;
}

// A name a command gives a file of its folder: one entry of the folder.
bool IsPlainFileName(std::string_view name)
{
    constexpr std::string_view kOutOfFolder("/\\\0", 3);
    return !name.empty() && name != "." && name != ".." && name.find_first_of(kOutOfFolder) == std::string_view::npos;
}

}  // namespace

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
    if (file.size() >= kDoneZeros &&
        std::all_of(file.begin(), file.begin() + kDoneZeros, [](std::uint8_t b) { return b == 0; })) {
        p.done = true;
        return p;
    }
    if (starts(kRecordsMagic) || starts(kDiskBoundMagic)) {
        // An earlier build's: kept aside, naming its tables.
        p.found = Parsed::Found::Older;
        p.named = starts(kRecordsMagic) ? RecordsNames(file) : DiskBoundNames(file);
        return p;
    }
    // The build before's layout, or this one's.
    p.namesOpening = !starts(kUnopenedMagic);
    const std::size_t fixedChecked = p.namesOpening ? kFixedChecked : kUnopenedFixedChecked;
    const std::size_t headSize = p.namesOpening ? kHeadSize : kUnopenedHeadSize;
    const std::size_t* slotAt = p.namesOpening ? kSlotAt : kUnopenedSlotAt;
    // A head cut short says neither whose journal it is nor what it covers.
    if (file.size() < headSize) {
        const std::size_t n = std::min<std::size_t>(file.size(), 4);
        if (std::memcmp(file.data(), kMagic, n) == 0 || std::memcmp(file.data(), kUnopenedMagic, n) == 0) {
            p.found = Parsed::Found::DamagedHead;
            p.damagedAt = file.size();
        }
        return p;
    }
    if (!starts(kMagic) && !starts(kUnopenedMagic))
        return p;
    p.salt = GetLe32(file.data() + 4);
    if (GetLe32(file.data() + fixedChecked) != SaltedCrc(p.salt, file.first(fixedChecked))) {
        p.found = Parsed::Found::DamagedHead;
        return p;
    }
    std::memcpy(p.id.data(), file.data() + 8, kIdSize);
    p.number = GetLe64(file.data() + 24);
    if (p.namesOpening)
        p.opening = GetLe64(file.data() + 32);
    // The entries its head counts reached the disk before any table was
    // changed by what they cover; the slot that passes its check and counts
    // more says how many.
    std::uint32_t counted = 0;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::uint8_t* s = file.data() + slotAt[slot];
        if (GetLe32(s + 12) == SaltedCrc(p.salt, std::span(s, 12)))
            counted = std::max(counted, GetLe32(s));
    }
    std::size_t at = headSize;
    std::uint32_t read = 0;
    // Every entry checks itself: past what the head counts, the entries
    // that pass are read too (a batch on the disk whose count is not).
    while (at < file.size()) {
        // Zeros pad a batch's last sector; the next begins a sector.
        if (p.namesOpening && at % kSector && file[at] == 0) {
            const std::size_t next = std::min(file.size(), at + kSector - at % kSector);
            if (std::all_of(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(next), [](std::uint8_t b) { return b == 0; })) {
                at = next;
                continue;
            }
        }
        const std::size_t left = file.size() - at;
        const std::uint8_t* e = file.data() + at;
        std::size_t size = 0;
        if (left >= 4 && e[0] == kFileEntry)
            size = 4 + std::size_t{e[3]} + 8 + 4;
        else if (left >= 14 && e[0] == kBytesEntry)
            size = 14 + std::size_t{GetLe32(e + 10)} + 4;
        bool whole = size != 0 && size <= left &&
                     GetLe32(e + size - 4) == SaltedCrc(p.salt, std::span(e, size - 4)) &&
                     (e[0] == kFileEntry ? e[1] == p.files.size() : e[1] < p.files.size());
        // A command names the files of its own folder and keeps old bytes
        // that lay within a file's old size: an entry that names another
        // place (a path out of the folder) or bytes past that size was not
        // written by a command, whatever its check says, and putting it back
        // would write or remove where no command wrote.
        if (whole && e[0] == kFileEntry)
            whole = IsPlainFileName(std::string_view(reinterpret_cast<const char*>(e + 4), e[3])) &&
                    static_cast<std::int64_t>(GetLe64(e + 4 + e[3])) >= 0;
        else if (whole)
            whole = GetLe64(e + 2) <= static_cast<std::uint64_t>(p.files[e[1]].startSize) &&
                    GetLe32(e + 10) <= static_cast<std::uint64_t>(p.files[e[1]].startSize) - GetLe64(e + 2);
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

// Puts the old bytes back into the files the journal covers, cuts them to
// their old sizes, removes the files the command made, and syncs them with
// the folder. A file that is not there holds nothing of the change; the
// opening makes a table that is missing anew and says so. False with
// `result.reason` when one could not be put back.
bool PutBack(const Parsed& p, const std::string& folder, TableJournalRecovery& result)
{
    std::vector<int> handles;
    // What was done to each file, said as done: a file the putting back
    // never reached, or only read, is not said, also when it stops short.
    auto keepDone = [&result] {
        std::erase_if(result.files,
                      [](const TableJournalRecovery::File& f) { return f.ranges == 0 && f.cutTo < 0 && !f.removed; });
    };
    auto closeAll = [&handles] {
        for (int h : handles)
            FileClose(h);
    };
    auto fail = [&](const std::string& path) {
        result.reason = FileErrorText(path, errno ? errno : EIO);
        closeAll();
        keepDone();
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
        // The table itself, never a file a link in the folder leads to:
        // old bytes go nowhere the command did not write.
        const int handle = FileOpenNoLink(path, FileMode::ReadWrite);
        handles.push_back(handle);
        if (handle < 0 && errno == ELOOP) {
            std::vector<char> text(path.size() + 512);
            std::snprintf(text.data(), text.size(), Str(kStrJournalTableIsLink), path.c_str());
            result.reason = text.data();
            closeAll();
            keepDone();
            return false;
        }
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
    std::vector<std::string> syncNames;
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
        syncNames.push_back(JoinPath(folder, p.files[i].name));
    }
    const int folderHandle = removed ? FileOpen(folder, FileMode::ReadOnly) : -1;
    if (removed) {
        toSync.push_back(folderHandle);
        syncNames.push_back(folder);
    }
    errno = 0;
    std::size_t which = 0;
    const bool synced = (!removed || folderHandle >= 0) && FileSyncAll(toSync, &which);
    FileClose(folderHandle);
    if (!synced)
        return fail(removed && folderHandle < 0 ? folder : syncNames[which]);
    closeAll();
    // Files the command only appended to and never changed otherwise are
    // not said unless they were cut.
    keepDone();
    return true;
}

// Ends the command the journal belongs to, once its tables are back as
// before it (or hold it whole): the project's count of ended commands
// takes it in, so that the journal never applies again wherever it goes,
// and it is removed. Else it is removed with its folder synced, or marked
// done: how it was left.
TableJournalRecovery::Left EndJournal(const std::string& path, const std::string& folder, Mark& mark,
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

}  // namespace table_journal_detail

namespace {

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
        // A journal applies to its own project, in the opening it was
        // written in, and to the command that opening has not ended yet:
        // wherever the folder went, whatever the disk now numbers its
        // files, and never in a copy of the project it was moved into. One
        // of the build before names no opening: its own rule was the
        // project and the command.
        mark = ReadMark(folder);
        const bool project = mark.read == Mark::Read::Whole && mark.id == p.id;
        const bool opening = !p.namesOpening || mark.opening == p.opening;
        if (project && p.namesOpening && p.number <= mark.ended &&
            (mark.opening == p.opening || (mark.previous != 0 && mark.previous == p.opening)))
            // Counted ended by the opening it was written in, or by the one
            // the mark names before this: only its removal was lost.
            result.found = Found::Ended;
        else if (!project || !opening || p.number != mark.ended + 1)
            // Another project's, another copy's or another opening's, or
            // one counted ended that nothing proves this project's own.
            result.found = Found::Foreign;
    }
    // What may hold part of the change it covers: the tables its readable
    // part names (its damaged part, or a head that cannot be read, may name
    // others: said).
    if (result.found != Found::Applied && result.found != Found::CutShort && result.found != Found::Ended &&
        result.found != Found::None) {
        for (const Parsed::File& f : p.files)
            result.mayHoldHalf.push_back(f.name);
        for (const std::string& name : p.named)
            result.mayHoldHalf.push_back(name);
    }
    return p;
}

}  // namespace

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

void MarkProjectOpening(const std::string& folder)
{
    MarkProject(folder);
}

TableJournalRecovery RecoverTableJournal(const std::string& folder, bool markOpening)
{
    using Found = TableJournalRecovery::Found;
    TableJournalRecovery result;
    // Once no journal stays to be applied: the opening's mark now, or left
    // to the caller.
    const auto markThisOpening = [&] {
        if (markOpening)
            MarkProject(folder);
        else
            result.markDue = true;
    };
    std::string contents;
    bool readable = false;
    Mark mark;
    const Parsed p = ReadJournal(folder, result, contents, readable, mark);
    if (!readable) {
        // None, or one that stays for an opening that can read it.
        if (result.found == Found::None)
            markThisOpening();
        return result;
    }
    if (p.done) {
        // Said when it was done; it goes now, and the opening goes on.
        result.left = Invalidate(result.path, folder, result.reason);
        if (result.left != TableJournalRecovery::Left::StillThere)
            markThisOpening();
        return result;
    }
    const char* aside = nullptr;
    switch (result.found) {
    case Found::Ended:
        // Its command was stored or taken back: only its removal was lost.
        result.found = Found::None;
        FileDelete(result.path);
        markThisOpening();
        return result;
    case Found::Foreign:
        aside = "foreign";
        break;
    case Found::Unknown:
        aside = "unknown";
        break;
    case Found::Older:
        aside = "earlier";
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
            return result;
        }
        markThisOpening();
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
        if (result.left != TableJournalRecovery::Left::StillThere)
            markThisOpening();
        return result;
    }
    result.left = Invalidate(result.path, folder, result.reason);
    if (result.left != TableJournalRecovery::Left::StillThere)
        markThisOpening();
    return result;
}

namespace {

constexpr std::string_view kKeptPrefix = "dtb-undo-";
constexpr std::string_view kSettledPrefix = "dtb-settled-";

}  // namespace

std::vector<KeptAsideJournal> UnsettledJournals(const std::string& folder)
{
    std::vector<KeptAsideJournal> kept;
    for (const std::string& name : ListDir(folder, std::string(kKeptPrefix) + "*.jnl")) {
        KeptAsideJournal journal;
        journal.path = JoinPath(folder, name);
        if (DirExists(journal.path))
            continue;
        std::string contents;
        if (ReadWholeFile(journal.path, contents)) {
            const Parsed p = Parse(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
            for (const Parsed::File& f : p.files)
                journal.tables.push_back(f.name);
            for (const std::string& table : p.named)
                journal.tables.push_back(table);
            journal.mayNameMore = p.damagedAt != 0 || p.found == Parsed::Found::Damaged ||
                                  p.found == Parsed::Found::CutShort || p.found == Parsed::Found::DamagedHead;
        }
        kept.push_back(std::move(journal));
    }
    return kept;
}

bool SettleKeptAsideJournals(const std::string& folder, std::string& reason)
{
    for (const KeptAsideJournal& journal : UnsettledJournals(folder)) {
        const std::string name = journal.path.substr(journal.path.find_last_of('/') + 1);
        const std::string what = name.substr(kKeptPrefix.size(), name.size() - kKeptPrefix.size() - 4);
        std::string to;
        for (int n = 1; n < 1000 && to.empty(); ++n) {
            const std::string candidate = JoinPath(
                folder, std::string(kSettledPrefix) + what + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".jnl");
            if (!FileExists(candidate) && !DirExists(candidate))
                to = candidate;
        }
        errno = 0;
        if (to.empty() || !FileRename(journal.path, to)) {
            reason = FileErrorText(journal.path, errno ? errno : EEXIST);
            return false;
        }
    }
    errno = 0;
    if (!SyncFolder(folder)) {
        reason = FileErrorText(folder, errno ? errno : EIO);
        return false;
    }
    return true;
}
