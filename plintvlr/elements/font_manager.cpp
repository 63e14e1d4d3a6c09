/*
 * Keeps the ten panel font slots of an open project: slot 0 copies the panel model's own font, and
 * slots 1-9 parse the .FNT copies stored as system records 181-189. After Load every slot 1-9
 * holds an entry, which is empty when its record is missing or unreadable, and the getters then
 * fall back to slot 0. AddFont and RemoveFont change a font record and directory record 121 inside
 * one table command, and change the in-memory entry only once that command finishes. Installed
 * fonts come from the shared font tree.
 */
#include "plintvlr/elements/font_manager.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/table_journal.h"
#include "platform/base/fnt_file.h"
#include "platform/base/little_endian.h"
#include "plintvlr/elements/font_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <span>
#include <vector>

bool ParseFontRecord(const std::uint8_t* record, std::size_t length, font_entry& entry)
{
    // The first two bytes are the key copy, which is skipped; the entry's number and key are never
    // touched here.
    if (!record || length < 2)
        return false;
    FntFile font;
    // A font without a fixed cell cannot be laid out in character cells.
    if (FntFile::Parse(std::span<const std::uint8_t>(record + 2, length - 2), font) != FntError::None ||
        font.PixWidth() <= 0 || font.PixHeight() <= 0)
        return false;
    entry.cellWidth = font.PixWidth();
    entry.cellHeight = font.PixHeight();
    entry.face = font.FaceName();
    return true;
}

fontmanager::fontmanager(adatabase* db, int panelType) : db_(db)
{
    Load(panelType);
}

fontmanager::~fontmanager()
{
    Clear();
}

void fontmanager::Load(int panelType)
{
    // Slot n reads record 180 + n, so font 3 comes from record 183; a missing or unparsable record
    // still leaves an entry with an empty face and a zero cell.
    for (int n = 1; n < kFontCount; ++n) {
        auto entry = std::make_unique<font_entry>();
        entry->number = static_cast<std::uint8_t>(n);
        entry->key = static_cast<std::uint16_t>(kFirstFontRecord + n);
        if (db_) {
            if (std::uint16_t length = db_->GetSystemRecordLength(entry->key)) {
                std::vector<std::uint8_t> record(length);
                // Goes in as the buffer size and comes back as the count of bytes read, and only
                // those bytes are parsed.
                std::uint16_t got = length;
                if (db_->GetSystemRecord(entry->key, record.data(), got) == DF_OK)
                    ParseFontRecord(record.data(), got, *entry);
            }
        }
        entries_[n] = std::move(entry);
    }
    Quellstor panel(panelType);
    auto own = std::make_unique<font_entry>();
    own->cellWidth = panel.charCellWidth;
    own->cellHeight = panel.charCellHeight;
    own->face = panel.fontName;
    entries_[0] = std::move(own);
    // Loading again resets the default font to 0, so a Reload drops any SetDefaultFont choice.
    defaultFont_ = 0;
}

void fontmanager::Clear()
{
    // Slots are left null, so until Load runs again GetFontName gives an empty string and
    // GetFontSize an empty size.
    for (auto& entry : entries_)
        entry.reset();
}

void fontmanager::Reload(int panelType)
{
    Clear();
    Load(panelType);
}

const font_entry* fontmanager::GetEntry(int n) const
{
    return n >= 0 && n < kFontCount ? entries_[n].get() : nullptr;
}

const char* fontmanager::GetFontName(int n) const
{
    const font_entry* entry = GetEntry(n);
    if (!entry || entry->face.empty())
        entry = entries_[0].get();
    return entry ? entry->face.c_str() : "";
}

PanelSize fontmanager::GetFontSize(int n) const
{
    const font_entry* entry = GetEntry(n);
    // A font without a whole cell would divide layouts by zero.
    if (!entry || entry->cellWidth <= 0 || entry->cellHeight <= 0)
        entry = entries_[0].get();
    return entry ? PanelSize{entry->cellWidth, entry->cellHeight} : PanelSize{};
}

int fontmanager::FindFont(const char* face) const
{
    if (!face)
        return -1;
    // Slot 0 is searched first, so a stored font with the panel font's face reports 0.
    for (int n = 0; n < kFontCount; ++n)
        if (entries_[n] && !entries_[n]->face.empty() && entries_[n]->face == face)
            return n;
    return -1;
}

bool fontmanager::IsPanelFont(const char* face) const
{
    return face && entries_[0] && entries_[0]->face == face;
}

int fontmanager::FindFreeNumber() const
{
    for (int n = 1; n < kFontCount; ++n)
        if (!entries_[n] || entries_[n]->face.empty())
            return n;
    return 255;
}

fontmanager::AddResult fontmanager::AddFont(int n, const char* face)
{
    if (!db_ || n < 1 || n >= kFontCount || !face)
        return AddResult::NoFile;
    const int fd = OpenFontFile(face);
    if (fd < 0)
        return AddResult::NoFile;
    // The key copy, then the file byte for byte.
    std::vector<std::uint8_t> record(2);
    PutLe16(record.data(), static_cast<std::uint16_t>(kFirstFontRecord + n));
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        record.insert(record.end(), chunk, chunk + got);
        // The length is stored as a u16, so with the two key bytes the file may hold at most 65533
        // bytes; a larger file stops the read here and fails the size check below.
        if (record.size() > 0xFFFF)
            break;
    }
    ::close(fd);
    // The assembled record is parsed the way Load will read it back, so only a record that would
    // load is stored.
    font_entry parsed;
    if (record.size() <= 2 || record.size() > 0xFFFF || !ParseFontRecord(record.data(), record.size(), parsed))
        return AddResult::NoFile;
    // A font the directory does not list is never sent to the panel: the
    // record and the directory are stored together or not at all.
    TableCommand command(*db_);
    if (db_->PutSystemRecord(static_cast<std::uint16_t>(kFirstFontRecord + n), record.data(),
                             static_cast<std::uint16_t>(record.size())) != DF_OK ||
        !UpdateDirectory(n, true)) {
        command.Abandon();
        return AddResult::Refused;
    }
    if (!command.Finish())
        return AddResult::Refused;
    font_entry& entry = *entries_[n];
    entry.cellWidth = parsed.cellWidth;
    entry.cellHeight = parsed.cellHeight;
    entry.face = parsed.face;
    return AddResult::Added;
}

bool fontmanager::RemoveFont(int n)
{
    if (n < 1 || n >= kFontCount || !entries_[n])
        return false;
    if (db_) {
        TableCommand command(*db_);
        if (!IsDeleteDone(db_->DeleteSystemRecord(static_cast<std::uint16_t>(kFirstFontRecord + n))) ||
            !UpdateDirectory(n, false)) {
            command.Abandon();
            return false;
        }
        if (!command.Finish())
            return false;
    }
    // The entry stays with an empty face, so FindFreeNumber offers n again and the getters fall
    // back to slot 0.
    entries_[n]->face.clear();
    entries_[n]->cellWidth = 0;
    entries_[n]->cellHeight = 0;
    return true;
}

// The directory holds a u16 key copy and a u16 count, then one 3-byte slot per font from offset 4
// made of a number byte and a u16 record key; font 4's slot lies at offset 13 and holds 4 and 184.
// Slots 1-9 end at byte 31, and the bytes up to 34 stay zero.
bool fontmanager::UpdateDirectory(int n, bool add)
{
    if (!db_)
        return true;
    // Records of at least the 31 bytes the fields fill are read; 34 are written.
    std::vector<std::uint8_t> record(kDirectorySize, 0);
    // A shorter or unreadable record starts the directory from zeros, with a count of 0.
    if (const std::uint16_t length = db_->GetSystemRecordLength(kDirectoryRecord); length >= 31) {
        std::vector<std::uint8_t> stored(length);
        std::uint16_t got = length;
        if (db_->GetSystemRecord(kDirectoryRecord, stored.data(), got) == DF_OK && got >= 31)
            std::copy_n(stored.begin(), 31, record.begin());
    }
    PutLe16(record.data(), kDirectoryRecord);
    int count = GetLe16(record.data() + 2);
    std::uint8_t* slot = record.data() + 4 + 3 * (n - 1);
    // Adding a number whose slot is already filled changes nothing, so the count is never raised
    // twice for one font.
    if (add && slot[0] == 0 && count < kFontCount) {
        slot[0] = static_cast<std::uint8_t>(n);
        PutLe16(slot + 1, static_cast<std::uint16_t>(kFirstFontRecord + n));
        ++count;
    } else if (!add && slot[0] != 0) {
        std::fill_n(slot, 3, 0);
        count = std::max(count - 1, 0);
    }
    PutLe16(record.data() + 2, static_cast<std::uint16_t>(count));
    // Removing the last font deletes the directory record rather than storing it with a count of
    // 0.
    if (count == 0)
        return IsDeleteDone(db_->DeleteSystemRecord(kDirectoryRecord));
    return db_->PutSystemRecord(kDirectoryRecord, record.data(), static_cast<std::uint16_t>(record.size())) == DF_OK;
}

std::size_t fontmanager::GetFontFileSize(const char* face)
{
    // A face the system lists but that has no matching file in the font folder gives 0, an empty
    // size or -1 in these lookups.
    const fonttree::Face* entry = face ? GetFontTree().Find(face) : nullptr;
    return entry && !entry->file.empty() ? entry->fileSize : 0;
}

const char* fontmanager::GetInstalledFace(int i)
{
    const auto& faces = GetFontTree().Faces();
    return i >= 0 && static_cast<std::size_t>(i) < faces.size() ? faces[static_cast<std::size_t>(i)].face.c_str()
                                                                 : nullptr;
}

PanelSize fontmanager::GetInstalledCellSize(const char* face)
{
    const fonttree::Face* entry = face ? GetFontTree().Find(face) : nullptr;
    return entry && !entry->file.empty() ? PanelSize{entry->cellWidth, entry->cellHeight} : PanelSize{};
}

int fontmanager::OpenFontFile(const char* face)
{
    const fonttree::Face* entry = face ? GetFontTree().Find(face) : nullptr;
    if (!entry || entry->file.empty())
        return -1;
    return ::open(entry->file.c_str(), O_RDONLY | O_CLOEXEC);
}

void RegisterElementsCoreServices()
{
    GetProjectHooks().makeFontManager = [](adatabase& db, int panelType) {
        return OwnedPart(std::make_unique<fontmanager>(&db, panelType));
    };
}
