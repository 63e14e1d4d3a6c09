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
#include <random>

namespace table_journal_detail {

namespace {

// The project's mark: its identity and the number of the last command
// ended, in two slots written in turn, each in a sector of its own.
constexpr char kMarkMagic[4] = {'P', 'I', 'D', '1'};
constexpr std::size_t kMarkSlot = 512;
constexpr std::size_t kMarkChecked = 28;

std::array<std::uint8_t, kMarkChecked + 4> EncodeMarkSlot(const ProjectId& id, std::uint64_t ended)
{
    std::array<std::uint8_t, kMarkChecked + 4> slot{};
    std::memcpy(slot.data(), kMarkMagic, 4);
    std::memcpy(slot.data() + 4, id.data(), kIdSize);
    PutLe64(slot.data() + 20, ended);
    PutLe32(slot.data() + kMarkChecked, Crc32(std::span(slot.data(), kMarkChecked)));
    return slot;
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

// The opening's project gets an identity when it has none (one an earlier
// build made, or one whose mark is damaged): its first command would make
// one anyway.
void MarkProject(const std::string& folder)
{
    Mark mark = ReadMark(folder);
    if (mark.read != Mark::Read::Whole)
        MakeMark(folder, mark);
}

}  // namespace table_journal_detail
