// The project's mark: its identity and the number of the last command it
// ended, which every journal of it names.

#include "plintvlr/db/table_journal_parts.h"

#include "platform/base/crc32.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>

namespace table_journal_detail {

namespace {

// The project's mark: its identity, the number of the last command ended,
// the writable opening it is in and the one before, in two slots written
// in turn, each in a sector of its own. An earlier build's slots ("PID1") name no opening,
// and count their writes by the commands ended.
constexpr char kMarkMagic[4] = {'P', 'I', 'D', '2'};
constexpr char kUnopenedMarkMagic[4] = {'P', 'I', 'D', '1'};
constexpr std::size_t kMarkSlot = 512;
constexpr std::size_t kUnopenedMarkChecked = 28;
constexpr std::size_t kMarkChecked = 52;

std::array<std::uint8_t, kMarkChecked + 4> EncodeMarkSlot(const Mark& mark)
{
    std::array<std::uint8_t, kMarkChecked + 4> slot{};
    std::memcpy(slot.data(), kMarkMagic, 4);
    std::memcpy(slot.data() + 4, mark.id.data(), kIdSize);
    PutLe64(slot.data() + 20, mark.ended);
    PutLe64(slot.data() + 28, mark.opening);
    PutLe64(slot.data() + 36, mark.previous);
    PutLe64(slot.data() + 44, mark.written);
    PutLe32(slot.data() + kMarkChecked, Crc32(std::span(slot.data(), kMarkChecked)));
    return slot;
}

// The marks this process made, by project folder, with the opening number
// each was made with: made by a new project's first command, which no
// opening has used yet.
std::map<std::string, std::uint64_t>& MadeHere()
{
    static std::map<std::string, std::uint64_t> made;
    return made;
}

std::uint64_t RandomNumber()
{
    std::random_device random;
    return std::uint64_t{random()} << 32 | random();
}

// Writes the mark's next slot in place, the one its last write did not
// use, and syncs it (with the folder's names, when `names` is set): a torn
// write leaves the other whole.
bool WriteNext(const std::string& folder, Mark& mark, bool names = false)
{
    Mark next = mark;
    ++next.written;
    const auto slot = EncodeMarkSlot(next);
    const int handle = FileOpenNoLink(MarkPath(folder), FileMode::ReadWrite);
    const int folderHandle = names ? FileOpen(folder, FileMode::ReadOnly) : -1;
    const int both[] = {handle, folderHandle};
    const bool written =
        handle >= 0 && (!names || folderHandle >= 0) &&
        FileWriteAt(handle, slot.data(), slot.size(), static_cast<std::int64_t>(next.written % 2 * kMarkSlot)) ==
            static_cast<long>(slot.size()) &&
        FileSyncAll(std::span(both, names ? 2 : 1));
    const int error = errno;
    FileClose(folderHandle);
    FileClose(handle);
    errno = error;
    if (written)
        mark = next;
    return written;
}

}  // namespace

std::string MarkPath(const std::string& folder)
{
    return JoinPath(folder, kProjectMarkFile);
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
    for (std::size_t at = 0; at < bytes.size() && at < 2 * kMarkSlot; at += kMarkSlot) {
        const auto* slot = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        const std::size_t left = bytes.size() - at;
        Mark read;
        if (left >= kMarkChecked + 4 && std::memcmp(slot, kMarkMagic, 4) == 0 &&
            GetLe32(slot + kMarkChecked) == Crc32(std::span(slot, kMarkChecked))) {
            read.ended = GetLe64(slot + 20);
            read.opening = GetLe64(slot + 28);
            read.previous = GetLe64(slot + 36);
            read.written = GetLe64(slot + 44);
        } else if (left >= kUnopenedMarkChecked + 4 && std::memcmp(slot, kUnopenedMarkMagic, 4) == 0 &&
                   GetLe32(slot + kUnopenedMarkChecked) == Crc32(std::span(slot, kUnopenedMarkChecked))) {
            read.ended = GetLe64(slot + 20);
            read.written = read.ended;
        } else {
            continue;
        }
        if (mark.read == Mark::Read::Whole && read.written <= mark.written)
            continue;
        read.read = Mark::Read::Whole;
        std::memcpy(read.id.data(), slot + 4, kIdSize);
        mark = read;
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
    mark.opening = RandomNumber();
    mark.written = 0;
    std::vector<std::uint8_t> bytes(2 * kMarkSlot);
    const auto slot = EncodeMarkSlot(mark);
    std::copy(slot.begin(), slot.end(), bytes.begin());
    const std::string path = MarkPath(folder);
    const int handle = FileCreateNoLink(path);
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
        // Only a file made here goes again: a name refused (a link) is not ours.
        if (handle >= 0)
            FileDelete(path);
        errno = error;
        return false;
    }
    FileClose(handle);
    mark.read = Mark::Read::Whole;
    MadeHere()[folder] = mark.opening;
    return true;
}

// The command numbered `ended` is over, stored or taken back: no journal
// of it applies from now on.
bool WriteEnded(const std::string& folder, Mark& mark, std::uint64_t ended)
{
    Mark next = mark;
    next.ended = ended;
    if (!WriteNext(folder, next))
        return false;
    mark = next;
    return true;
}

// The writable opening's project is marked anew: a number of this opening,
// which each journal written in it names, so that a journal applies only
// to the folder that was open when it was written, never to a copy of the
// project it is moved into. A project without a whole mark (one an earlier
// build made, or one whose mark is damaged) gets one: its first command
// would make one anyway. Run only once no journal stays to be applied; the
// folder goes onto the disk with it, so that an earlier opening's journal
// whose removal the disk has not taken yet never stays beside a mark that
// no longer names its opening.
//
// A mark this process made (a new project's), whose opening number no
// opening has used yet, is this opening's already: the first opening of a
// project just made takes it as it is, and waits for the disk no more.
void MarkProject(const std::string& folder)
{
    Mark mark = ReadMark(folder);
    const auto made = MadeHere().find(folder);
    const bool unused = made != MadeHere().end() && mark.read == Mark::Read::Whole && made->second == mark.opening;
    if (made != MadeHere().end())
        MadeHere().erase(made);
    if (unused)
        return;
    if (mark.read != Mark::Read::Whole) {
        MakeMark(folder, mark);
        MadeHere().erase(folder);
        return;
    }
    mark.previous = mark.opening;
    mark.opening = RandomNumber();
    WriteNext(folder, mark, true);
}

}  // namespace table_journal_detail
