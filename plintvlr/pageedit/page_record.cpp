/*
 * Reads and writes the byte record of a page or function-key set. ReadElements walks the bytes
 * after the key and acts on each code byte: it reads or skips comms block entries, takes the
 * colour entry and the template field record, and creates every other record's element through its
 * element kind. Build writes the same pieces in a fixed order: key, template reference, colour
 * entry, blocks, unnumbered elements, numbered elements sorted by number, unread tail, end byte.
 * SizeLimit decides how much room Build gets, so running out of room is what signals a page that
 * is too large. NumberingScope keeps drive-out numbering running across nested walks through a
 * thread-local map.
 */
#include "plintvlr/pageedit/page_record.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/pageedit/pageedit_string_ids.h"
#include "plintvlr/tables/recipe_groups.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr std::uint8_t kColourEntry = kBackgroundEntryCode;
constexpr std::uint8_t kEndByte = kPageEndCode;
// The background index is taken modulo this, so a stored 18 becomes 2.
constexpr int kPaletteSize = 16;

// Built anew by each caller from the open database's panel type, so it always reflects the project
// open at the time of the call.
Quellstor OpenPanel()
{
    return Quellstor(_QSglobals.GetDatabase().GetPanelType());
}

// Only peeks at the record's type; the caller's position does not move, so the record is read
// again in full afterwards.
std::uint16_t FieldRecordType(const std::uint8_t* at, std::size_t length)
{
    FieldRecordCursor cursor;
    const std::uint16_t type = FieldRecordBeginRead(cursor, at, length, 0);
    FieldRecordEnd(cursor);
    return type;
}

// The numbers given so far in the outermost walk: a group's members are read
// by a walk of their own inside it, and their drive-outs are numbered on
// from the page's, in the order their records stand.
thread_local std::map<const ElementKind*, int>* t_numbers = nullptr;

// The first scope on a thread installs its own map. Nested scopes, such as a group's member walk,
// find t_numbers already set and share it, so numbering carries on from the page's. Only the
// installing scope clears the pointer again.
class NumberingScope {
public:
    NumberingScope() : outer_(t_numbers == nullptr)
    {
        if (outer_)
            t_numbers = &own_;
    }
    ~NumberingScope()
    {
        if (outer_)
            t_numbers = nullptr;
    }
    NumberingScope(const NumberingScope&) = delete;
    NumberingScope& operator=(const NumberingScope&) = delete;
    // A kind not yet in the map starts at 0, so its first element gets 1, the next 2, and so on.
    // Valid only while some scope is alive.
    int Next(const ElementKind* kind) const { return ++(*t_numbers)[kind]; }

private:
    bool outer_;
    std::map<const ElementKind*, int> own_;
};

}  // namespace

// --- Reading ----------------------------------------------------------------

PageRecord::WalkResult PageRecord::ReadElements(SizeRectArray& elements, ECBElem* blocks, SizeRectArray* keys,
                                                int* templatePage, int* background, const std::uint8_t* data,
                                                std::size_t length, int count, bool keySet, bool applyRecipeCounts)
{
    const PageReadScope walk;
    const Quellstor panel = OpenPanel();
    // Function keys numbered above this panel's count are dropped further down.
    const int keyCount = panel.functionKeyCount;
    const std::uint8_t* const end = data + length;
    const std::uint8_t* at = data;
    int taken = 0;
    const NumberingScope numbering;
    for (;;) {
        // The count is checked first, so a walk that takes its last element just before the end
        // byte reports Count, not EndByte.
        if (count > 0 && taken >= count)
            return {WalkEnd::Count, at};
        if (at >= end)
            return {WalkEnd::RecordEnd, at};
        // The flag bit is masked off, so flagged and plain codes dispatch alike.
        const std::uint8_t code = *at & ~kElementCodeFlag;
        if (code == kEndByte) {
            // Use counts are reloaded only when the walk reaches the end byte; a damaged or
            // counted walk leaves them unchanged.
            if (applyRecipeCounts) {
                TRecipeArray* recipes = GetProjectRecipeList();
                TIdCounter counter;
                // If the counter cannot be loaded, the recipes keep their previous counts.
                if (recipes && counter.LoadAll())
                    recipes->ApplyUseCounts(counter);
            }
            return {WalkEnd::EndByte, at};
        }
        RecordReader in(at, static_cast<std::size_t>(end - at));

        // Entries that are not elements.
        if (code == ECBElem::kEntryCode) {
            // Without a blocks output, the entry is skipped by its fixed size; either way a short
            // record ends the walk as Damaged.
            const bool read = blocks ? blocks->ReadEntry(in) : in.Skip(ECBElem::kEntrySize);
            if (!read)
                return {WalkEnd::Damaged, at};
            at = in.Position();
            continue;
        }
        if (code == kColourEntry) {
            // The entry is three bytes: the code, a byte Build writes as 0, and the colour index
            // in the last byte.
            std::uint8_t entry[3];
            if (!in.ReadBytes(entry, sizeof entry))
                return {WalkEnd::Damaged, at};
            if (background)
                *background = entry[2] % kPaletteSize;
            at = in.Position();
            continue;
        }

        // recordType stays 0 for records that are not field records.
        ElementReadContext context{keySet, code, 0};
        const ElementKind* kind = nullptr;
        if (code == kFieldRecordCode) {
            context.recordType = FieldRecordType(at, in.Remaining());
            if (context.recordType == kTemplateRecordType) {
                FieldRecordCursor cursor;
                FieldRecordBeginRead(cursor, at, in.Remaining(), 0);
                std::uint8_t number[4];
                // Field 1 holds the page number as four bytes. An absent field is not treated as
                // damage.
                const int rc = FieldRecordGetBytes(cursor, 1, number, sizeof number);
                const std::uint8_t* after = FieldRecordEnd(cursor);
                if ((rc != FR_OK && rc != FR_ABSENT) || !after)
                    return {WalkEnd::Damaged, at};
                // Little-endian, as Build writes it: bytes 05 00 00 00 give page 5.
                const std::uint32_t page = number[0] | number[1] << 8 | number[2] << 16 |
                                           static_cast<std::uint32_t>(number[3]) << 24;
                // A page number outside 1..GetMaxPages() is ignored, but the record is still
                // consumed.
                if (templatePage && page >= 1 && page <= static_cast<std::uint32_t>(panel.GetMaxPages()))
                    *templatePage = static_cast<int>(page);
                // The template record does not count toward `taken`.
                at = after;
                continue;
            }
            kind = FindKindByRecordType(context.recordType);
        } else {
            kind = FindKindByCode(code);
        }
        if (!kind)
            return {WalkEnd::Damaged, at};

        std::unique_ptr<SizeRect> element = kind->read(context);
        // The position must advance; a record that consumed nothing would otherwise be read again
        // forever.
        if (!element || !element->ReadRecord(in) || in.Position() <= at)
            return {WalkEnd::Damaged, at};
        at = in.Position();
        ++taken;
        // A numbered kind's records hold no number: reading order is the number.
        if (kind->maxNumber > 0) {
            if (NumberedElement* numbered = AsNumbered(element.get()))
                numbered->SetNumber(numbering.Next(kind));
        }
        if (kind->functionKey) {
            const FunctionKeyElement* key = AsFunctionKey(element.get());
            // Such a key is neither kept in `keys` nor in `elements`.
            if (key && key->GetKeyNumber() > keyCount)
                continue;
            // With no keys output, function keys join the other elements.
            if (keys) {
                keys->Add(std::move(element));
                continue;
            }
        }
        elements.Add(std::move(element));
    }
}

bool PageRecord::ReadStored(int mode, std::uint32_t key, std::vector<std::uint8_t>& record)
{
    const Quellstor panel = OpenPanel();
    // If the panel reserves template room, the buffer is at least page plus template size, the
    // largest record SizeLimit allows.
    std::size_t size = static_cast<std::size_t>(panel.GetMaxPageSize()) + 501;
    if (panel.PageTakesTemplateRoom())
        size = std::max(size, static_cast<std::size_t>(panel.GetMaxPageSize() + panel.GetMaxTemplateSize()));
    record.assign(size, 0);
    // In: buffer size. Out: bytes read.
    std::uint16_t length = static_cast<std::uint16_t>(size);
    adatabase& db = _QSglobals.GetDatabase();
    const int rc = mode == kPageMode ? db.GetPage(key, record.data(), length)
                                     : db.GetSystemRecord(key, record.data(), length);
    // Any failure leaves an empty record. At least the 2-byte key must be present for the read to
    // succeed.
    record.resize(rc == 0 ? length : 0);
    return record.size() >= 2;
}

// --- Writing ----------------------------------------------------------------

bool PageRecord::Build(std::uint32_t key, const Contents& contents, std::vector<std::uint8_t>& record,
                       TIdCounter& usage)
{
    // What stands before the end byte must stay below the limit, so the
    // record is written into room for exactly that: a piece that does not
    // fit is the piece that makes the page too large.
    const int limit = SizeLimit(contents.templatePage);
    // The writer gets one byte less than the limit, and the end byte fills it. For a limit of
    // 4000, content may take 3999 bytes and the finished record is 4000. max(…, 1) keeps size() -
    // 1 from wrapping when the limit is 0.
    record.assign(static_cast<std::size_t>(std::max(limit, 1)), 0);
    RecordWriter out(record.data(), record.size() - 1);
    // Both failure paths clear `record`, so a caller never sees a partial record.
    const auto tooLarge = [&] {
        ShowTooLarge(limit);
        record.clear();
        return false;
    };
    // An element that cannot be stored at all says so itself, by its number
    // in the page report, rather than blaming the page's size.
    const auto notWritten = [&](const SizeRect& element, int number) {
        // The size message is the fallback unless the element's kind says it cannot be stored at
        // all.
        const ElementKind* kind = FindKindOf(element);
        if (!kind || !kind->unstorable || !kind->unstorable(element))
            return tooLarge();
        const ElementRefusal& refusal = kind->unstorableRefusal;
        char text[300];
        // `number` is the element's 1-based position in `elements`, not its place in the written
        // order.
        std::snprintf(text, sizeof text, Str(refusal.text), number);
        TApp::MessageBox(nullptr, GetMainWindowHandle(), text, Str(refusal.caption), MB_OK | refusal.icon);
        record.clear();
        return false;
    };

    // Only the low 16 bits of the key are stored.
    out.WriteWord(static_cast<std::uint16_t>(key));
    if (contents.templatePage != 0) {
        // Same little-endian layout that ReadElements decodes.
        const auto n = static_cast<std::uint32_t>(contents.templatePage);
        const std::uint8_t number[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                        static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, out, kTemplateRecordType, 0);
        FieldRecordPutBytes(cursor, 1, number, sizeof number);
        EndFieldRecord(cursor, out);
    }
    // Written only for a non-zero index on a colour panel; otherwise the reader keeps its default.
    if (contents.background != 0 && IsColorPanel()) {
        const std::uint8_t entry[3] = {kColourEntry, 0x00, static_cast<std::uint8_t>(contents.background)};
        out.WriteBytes(entry, sizeof entry);
    }
    // The writer remembers any overflow, so one check covers the template and colour pieces.
    if (out.Failed())
        return tooLarge();

    // Static empties let null pointers in Contents be handled like empty collections.
    static const SizeRectArray kNoElements;
    static const std::vector<std::uint8_t> kNoTail;
    const SizeRectArray& elements = contents.elements ? *contents.elements : kNoElements;
    const std::vector<std::uint8_t>& tail = contents.unreadTail ? *contents.unreadTail : kNoTail;
    // A page's comms blocks are stored even when it has no elements yet:
    // otherwise blocks chosen for an empty page would be gone after a save.
    if (contents.mode == kPageMode && contents.blocks && !contents.blocks->Write(out))
        return tooLarge();
    if (!elements.IsEmpty() || !tail.empty()) {
        // Numbered elements hold no number in their records: their order is
        // their number, so they go last, in number order.
        std::vector<std::pair<int, const SizeRect*>> numbered;
        // Keeps each element's list position, so a numbered element written later is still
        // reported by where it stands in the list.
        std::map<const SizeRect*, int> reportNumbers;
        int reportNumber = 0;
        for (const auto& element : elements) {
            reportNumbers[element.get()] = ++reportNumber;
            const ElementKind* kind = FindKindOf(*element);
            // Elements of kinds with no maximum number are written in list order straight away.
            const NumberedElement* number = kind && kind->maxNumber > 0 ? AsNumbered(element.get()) : nullptr;
            if (number) {
                numbered.emplace_back(number->GetNumber(), element.get());
                continue;
            }
            if (!element->WriteRecord(out))
                return notWritten(*element, reportNumber);
            element->CountRecipeUse(usage);
        }
        // Stable, so two elements with the same number keep their list order.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [number, element] : numbered) {
            if (!element->WriteRecord(out))
                return notWritten(*element, reportNumbers[element]);
        }
        // The tail goes after all elements, just before the end byte, as it followed them when
        // loaded.
        if (!tail.empty() && !out.WriteBytes(tail.data(), tail.size()))
            return tooLarge();
    }
    // Trim to what was written, then close with the end byte.
    record.resize(out.Written());
    record.push_back(kEndByte);
    return true;
}

// --- The size check ---------------------------------------------------------

int PageRecord::SizeLimit(int templatePage)
{
    // Example: page size 8000, template size 2000. A page without a template may take 10000, and
    // one that uses a template 8000, when the panel reserves template room.
    const Quellstor panel = OpenPanel();
    const int largest = panel.GetMaxPageSize();
    const int withTemplate = panel.GetMaxTemplateSize();
    if (panel.PageTakesTemplateRoom() && templatePage == 0)
        return largest + withTemplate;
    return largest;
}

void PageRecord::ShowTooLarge(int limit)
{
    char text[160];
    // snprintf truncates the text to 159 characters if the formatted string is longer.
    std::snprintf(text, sizeof text, Str(kStrPageTooLargeText), limit);
    TApp::MessageBox(nullptr, GetMainWindowHandle(), text, Str(kStrPageTooLarge), MB_OK | MB_ICONSTOP);
}
