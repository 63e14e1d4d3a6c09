/*
 * Gathers what the project's pages and key sets refer to. ForEachPage steps through stored pages
 * with NextPage and reads each into elements, blocks and a template number. For the page open in
 * the editor it substitutes the editor's elements and template, and it visits an edited page not
 * yet stored at the end. CollectPageUses turns each visit into sink calls for element references,
 * comms blocks and templates, then reads the four stored key sets. RegisterPageUseCollector
 * installs CollectPageUses under the name shown.
 */
#include "plintvlr/pageedit/page_uses.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/use_question.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/pageedit/pageedit_string_ids.h"
#include "plintvlr/pageedit/size_rect_manager.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kKeySize = 2;
// The system key sets: records 111 to 114 of table 8.
constexpr int kKeySets = 4;

void ReadPage(const std::uint8_t* data, std::size_t length, SizeRectArray& elements, ECBElem& blocks,
              int* templatePage = nullptr)
{
    // A record of no more than its key holds nothing to read. The walk starts past the key and
    // does not touch recipe counts.
    if (length > kKeySize)
        PageRecord::ReadElements(elements, &blocks, nullptr, templatePage, nullptr, data + kKeySize,
                                 length - kKeySize, 0, false, false);
}

// The element as the engineer knows it ("message display"), or the type
// word of a kind that names none.
std::string ElementName(const SizeRect& element)
{
    const ElementKind* kind = FindKindOf(element);
    // Falls back to the element's type name when its kind is unknown or has no name.
    return kind && !kind->name.empty() ? kind->name : element.GetTypeName();
}

void NoteElements(const SizeRectArray& elements, const UseSink& sink, int id, int format)
{
    for (const auto& element : elements) {
        // Named only when it refers to something: most elements note nothing.
        std::string where;
        element->NoteUses([&](UseKind kind, std::uint32_t number) {
            // Formatted on the first reference only, so an element that notes nothing costs no
            // formatting, and one with several references formats once.
            if (where.empty())
                where = FormatText(Str(format), id, ElementName(*element).c_str());
            sink(kind, number, where);
        });
    }
}

}  // namespace

void ForEachPage(const std::function<void(int page, const PageContents& contents)>& visit)
{
    adatabase& db = _QSglobals.GetDatabase();
    if (!db.IsOpen())
        return;
    // The page being edited is visited as the editor holds it, unless only
    // what the pages hold as stored is asked for.
    const ActivePageEditor* editor = CollectingStoredUses() ? nullptr : GetActivePageEditor();
    const int edited = editor ? editor->GetEditedPage() : 0;
    const SizeRectArray* editedElements = editor ? editor->GetEditedElements() : nullptr;
    const int editedTemplate = editor ? editor->GetEditedTemplatePage() : 0;

    // Room for any record, so that no page is passed over as too long.
    std::vector<std::uint8_t> record(0xFFFF);
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    bool editedSeen = false;
    for (bool first = true;; first = false) {
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        // `first` restarts the walk; `key`, `position` and `length` come back filled for the
        // record found.
        const int code = db.NextPage(first, record.data(), length, key, position);
        // A page failing its check keeps the walk going but is not visited.
        if (code != DF_OK && code != DF_BAD_CHECK)
            break;
        if (code == DF_OK) {
            SizeRectArray elements;
            ECBElem blocks;
            int templatePage = 0;
            ReadPage(record.data(), length, elements, blocks, &templatePage);
            // The edited page's stored record is still read, so its blocks come from storage while
            // its elements and template come from the editor.
            if (editedElements && static_cast<int>(key) == edited) {
                editedSeen = true;
                visit(edited, {*editedElements, blocks, editedTemplate});
            } else {
                visit(static_cast<int>(key), {elements, blocks, templatePage});
            }
        }
        // A position of 0 marks the last page.
        if (position == 0)
            break;
    }
    // A new page not stored yet.
    if (editedElements && edited > 0 && !editedSeen)
        visit(edited, {*editedElements, ECBElem(), editedTemplate});
}

void CollectPageUses(const UseSink& sink)
{
    if (!_QSglobals.GetDatabase().IsOpen())
        return;
    ForEachPage([&](int page, const PageContents& contents) {
        NoteElements(contents.elements, sink, page, kStrUsePageElement);
        const std::string where = FormatText(Str(kStrUsePageBlocks), page);
        for (int slot = 0; slot < ECBElem::kSlots; ++slot)
            if (const std::uint16_t block = contents.blocks.GetBlock(slot))
                sink(UseKind::CommsBlock, block, where);
        // A page naming itself is shown without a template.
        if (contents.templatePage > 0 && contents.templatePage != page)
            sink(UseKind::Page, static_cast<std::uint32_t>(contents.templatePage),
                 FormatText(Str(kStrUsePageTemplate), page));
    });
    std::vector<std::uint8_t> record;
    for (int set = 0; set < kKeySets; ++set) {
        // Key sets are system records kFirstKeySet to kFirstKeySet + 3; one that cannot be read is
        // passed over.
        if (!PageRecord::ReadStored(PageRecord::kKeySetMode, SizeRectManager::kFirstKeySet + set, record))
            continue;
        SizeRectArray keys;
        ECBElem blocks;
        ReadPage(record.data(), record.size(), keys, blocks);
        // Key sets are numbered 1 to 4 in the report text.
        NoteElements(keys, sink, set + 1, kStrUseKeySet);
    }
}

void RegisterPageUseCollector()
{
    SetUseCollector("graphic pages", &CollectPageUses);
}

std::string PageInUseQuestion(int page)
{
    // A page number below 1 never names a page, so no question is asked.
    return page < 1 ? std::string()
                    : InUseQuestion(Str(kStrPageInUse), std::to_string(page), UseKind::Page,
                                    static_cast<std::uint32_t>(page));
}
