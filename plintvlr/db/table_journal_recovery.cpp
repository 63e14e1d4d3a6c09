// A journal as an opening reads it: judged against the project's mark, put
// back, ended, or kept aside under a name that says what it is.

#include "plintvlr/db/table_journal_parts.h"

#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"

#include <algorithm>
#include <cerrno>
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

}  // namespace

namespace table_journal_detail {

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
