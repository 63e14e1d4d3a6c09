#include "plintvlr/pageedit/size_rect_manager.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/pageedit_string_ids.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t kEndByte = 0x00;
// The hit area around a click: 4 pixels to either side, 1 above, 3 below.
constexpr int kHitLeft = 40;
constexpr int kHitAbove = 20;
constexpr int kHitBelow = 60;
constexpr unsigned kShiftKey = 4;
constexpr unsigned kControlKey = 8;
// Room for any one element record: none passes the field-record limit, and
// a page's records are smaller still.
constexpr std::size_t kElementRoom = 65536;

// Where loading writes an element it settles, to read it back: one of each
// use per thread, kept, since loading settles texts and groups one by one and
// a fresh buffer this large faults in every page of it. The writer is
// bounded by the room; what it leaves there is never read.
enum class Room { Written, Rewritten, Probe, Count };

RecordWriter ElementRoom(Room use)
{
    thread_local std::array<std::vector<std::uint8_t>, static_cast<std::size_t>(Room::Count)> rooms;
    std::vector<std::uint8_t>& room = rooms[static_cast<std::size_t>(use)];
    room.resize(kElementRoom);
    return RecordWriter(room);
}

bool Meets(const TRect& element, const TRect& area)
{
    return element.left < area.right && element.right > area.left && element.top < area.bottom &&
           element.bottom > area.top;
}

// Whether the element stores nothing (a key never configured): a save
// leaves it out.
bool StoresNothing(const SizeRect& element)
{
    RecordWriter probe = ElementRoom(Room::Probe);
    return element.WriteRecord(probe) && probe.Written() == 0;
}

// Elements whose place comes from their kept record stay where it puts them.
bool IsPlaceable(const SizeRect& element)
{
    // A group is placed only when all its members can be: one that keeps
    // its record stays where it is, and the group could never come onto
    // the screen whole. A member the save leaves out holds nothing back,
    // or the group would be placed only from the second load on.
    if (const auto* group = dynamic_cast<const ComboElem*>(&element)) {
        const SizeRectArray& members = group->GetMembers();
        return std::all_of(members.begin(), members.end(),
                           [](const auto& m) { return IsPlaceable(*m) || StoresNothing(*m); });
    }
    const ElementKind* kind = FindKindOf(element);
    return !kind || !kind->hasStoredPlace || !kind->hasStoredPlace(element);
}

void CollectNumbered(SizeRect& element, std::vector<NumberedElement*>& numbered)
{
    if (NumberedElement* own = AsNumbered(&element))
        numbered.push_back(own);
    if (const auto* group = dynamic_cast<const ComboElem*>(&element)) {
        for (const auto& member : group->GetMembers())
            CollectNumbered(*member, numbered);
    }
}

// An element read back alone from its own record is numbered as if it stood
// first on a page: it takes again the numbers the page gave it and its members.
void KeepNumbers(SizeRect& from, SizeRect& to)
{
    std::vector<NumberedElement*> before;
    std::vector<NumberedElement*> after;
    CollectNumbered(from, before);
    CollectNumbered(to, after);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        after[i]->SetNumber(before[i]->GetNumber());
}

bool ReadGroupMembers(SizeRectArray& members, RecordReader& in, int count)
{
    const PageRecord::WalkResult result = PageRecord::ReadElements(members, nullptr, nullptr, nullptr, nullptr,
                                                                   in.Position(), in.Remaining(), count, false, false);
    return result.end == PageRecord::WalkEnd::EndByte || result.end == PageRecord::WalkEnd::Count;
}

}  // namespace

void RegisterGroupMemberReader()
{
    ComboElem::SetMemberReader(ReadGroupMembers);
}

// --- Construction and lifetime ----------------------------------------------

SizeRectManager::SizeRectManager(TWindow* owner, bool ownerIsCanvas) : owner_(owner), ownerIsCanvas_(ownerIsCanvas)
{
    RegisterGroupMemberReader();
}

SizeRectManager::~SizeRectManager()
{
    Clear();
    ApplyRecipeCountsIfAny();
}

void SizeRectManager::Clear()
{
    // The element id counter is not set back: ids stay unique for the whole
    // run, since undo finds elements by id in whichever page is open.
    elements_.Flush();
    undo_.Clear();
    blocks_.Reset();
    currentKey_ = 0;
    modified_ = false;
    graphicKeys_.Flush();
    templatePage_ = 0;
    pageNumber_ = 0;
    if (templateElements_)
        templateElements_->Flush();
    if (templateKeys_)
        templateKeys_->Flush();
    readInPart_ = false;
    unreadTail_.clear();
}

void SizeRectManager::Invalidate(const TRect& rect) const
{
    if (!ownerIsCanvas_ || rect.IsEmpty())
        return;
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->InvalidateLogicalRect(rect);
}

void SizeRectManager::ApplyRecipeCountsIfAny()
{
    TRecipeArray* recipes = GetProjectRecipeList();
    if (!recipes)
        return;
    TIdCounter counter;
    if (counter.LoadAll())
        recipes->ApplyUseCounts(counter);
}

int SizeRectManager::Background() const
{
    const ActivePageEditor* editor = GetActivePageEditor();
    return ownerIsCanvas_ && editor ? editor->GetBackgroundColor() : 0;
}

// --- Selection and drawing --------------------------------------------------

void SizeRectManager::DeselectAll()
{
    std::vector<TRect> changed;
    for (const auto& element : elements_) {
        const TRect r = element->Select(false);
        if (!r.IsEmpty())
            changed.push_back(r);
    }
    for (const TRect& r : changed)
        Invalidate(r);
}

bool SizeRectManager::AddElement(std::unique_ptr<SizeRect> element)
{
    DeselectAll();
    currentKey_ = 0;
    if (!element)
        return false;
    SizeRect* added = elements_.Add(std::move(element));
    Invalidate(added->GetRepaintRect());
    modified_ = true;
    return true;
}

bool SizeRectManager::SelectAt(unsigned keys, const TPoint& point)
{
    currentKey_ = 0;
    const TRect area(point.x - kHitLeft, point.y - kHitAbove, point.x + kHitLeft, point.y + kHitBelow);
    if (!(keys & (kShiftKey | kControlKey)))
        DeselectAll();
    for (int i = elements_.Count() - 1; i >= 0; --i) {
        SizeRect* element = elements_[i];
        if (!Meets(element->GetRect(), area))
            continue;
        if (element->IsSelected() && (keys & kControlKey)) {
            element->Select(false);
            Invalidate(element->GetRepaintRect());
            return false;
        }
        // Elements that cannot be selected (kept records) stay as they are.
        element->Select(true);
        if (!element->IsSelected())
            return false;
        RaiseSelection();
        return true;
    }
    return false;
}

void SizeRectManager::SelectInRect(const TRect& rect)
{
    for (const auto& element : elements_) {
        if (element->left >= rect.left && element->right <= rect.right && element->top >= rect.top &&
            element->bottom <= rect.bottom)
            element->Select(true);
    }
    RaiseSelection();
    currentKey_ = 0;
}

void SizeRectManager::RaiseSelection()
{
    // The element objects themselves move to the top, in their order.
    SizeRectArray raised;
    for (int i = 0; i < elements_.Count();) {
        if (elements_[i]->IsSelected())
            elements_.MoveTo(i, raised);
        else
            ++i;
    }
    TRect area;
    for (const auto& element : raised)
        area |= element->GetRepaintRect();
    raised.MoveAllTo(elements_);
    Invalidate(area);
}

void SizeRectManager::DrawPage(TDC& dc)
{
    // Elements wholly outside the area being painted are not drawn at all.
    TRect area;
    const bool clipped = dc.GetClipBox(area) > NULLREGION;
    area = area.Normalized().Inflate(kUnitsPerPixel, kUnitsPerPixel);
    // Each element's repaint rectangle, with the panel model's handle
    // thickness asked once per paint rather than once per element.
    const int handles = SizeRect::GetHandleSize();
    const auto visible = [&](const SizeRect& element) {
        if (!clipped)
            return true;
        // Touches() of the widened rectangle, spelled out: this runs for
        // every element of the page at every repaint.
        const int l = element.left - handles, r = element.right + handles;
        const int t = element.top - handles, b = element.bottom + handles;
        return l < r && t < b && area.left < r && l < area.right && area.top < b && t < area.bottom;
    };
    if (templateElements_) {
        for (const auto& element : *templateElements_) {
            if (visible(*element))
                element->DrawOutline(dc);
        }
    }
    // Within a small area an outline or a line may pass the area by although
    // its rectangle touches it; the elements say (a selected one always
    // draws its handles).
    const auto drawsInto = [&](const SizeRect& element) {
        return !clipped || element.IsSelected() || area.Contains(element.Normalized()) || element.DrawsInto(area);
    };
    for (const auto& element : elements_) {
        if (visible(*element) && drawsInto(*element))
            element->DrawSelected(dc);
    }
}

void SizeRectManager::AddClone(const SizeRect& element, SizeRectArray& array)
{
    if (std::unique_ptr<SizeRect> copy = element.Clone())
        array.Add(std::move(copy));
}

int SizeRectManager::HitTestSelectionHandles(const TPoint& point) const
{
    for (int i = elements_.Count() - 1; i >= 0; --i) {
        const SizeRect* element = elements_[i];
        if (!element->IsSelected())
            continue;
        const int handle = element->HitTestHandles(point);
        if (handle != -1)
            return handle;
    }
    return -1;
}

void SizeRectManager::DrawDragOutlines(TDC& dc, int handle, const TSize& offset) const
{
    for (const auto& element : elements_) {
        if (element->IsSelected())
            dc.Rectangle(element->DragHandle(handle, offset));
    }
}

int SizeRectManager::SelectionCount() const
{
    return static_cast<int>(std::count_if(elements_.begin(), elements_.end(),
                                          [](const auto& element) { return element->IsSelected(); }));
}

SizeRect* SizeRectManager::FirstSelected() const
{
    for (const auto& element : elements_) {
        if (element->IsSelected())
            return element.get();
    }
    return nullptr;
}

TRect SizeRectManager::SelectionRect() const
{
    TRect united;
    for (const auto& element : elements_) {
        if (element->IsSelected())
            united |= element->GetRect();
    }
    return united;
}

void SizeRectManager::ConfigureSelection()
{
    if (SizeRect* element = FirstSelected()) {
        const ActivePageEditor* editor = GetActivePageEditor();
        element->Edit(editor ? editor->GetEditorParent() : owner_);
    } else if (currentKey_ != 0) {
        EditFunctionKey(currentKey_, false);
    }
}

bool SizeRectManager::CanTurnSelection() const
{
    bool any = false;
    for (const auto& element : elements_) {
        if (!element->IsSelected())
            continue;
        if (!element->CanToggleOrientation())
            return false;
        any = true;
    }
    return any;
}

void SizeRectManager::TurnSelection()
{
    const TRect united = SelectionRect();
    SizeRect reference(united.TopLeft(), united.BottomRight());
    TRect region = reference.GetRepaintRect().Inflate(kUnitsPerPixel, kUnitsPerPixel);
    SizeRectArray turned;
    for (int i = 0; i < elements_.Count();) {
        if (elements_[i]->IsSelected())
            elements_.MoveTo(i, turned);
        else
            ++i;
    }
    region |= TurnElements(turned, reference);
    turned.MoveAllTo(elements_);
    Invalidate(region);
    modified_ = true;
}

void SizeRectManager::EditEmbeddedCommsBlocks()
{
    const ActivePageEditor* editor = GetActivePageEditor();
    blocks_.Edit(editor ? editor->GetEditorParent() : nullptr);
}

// --- Function keys ----------------------------------------------------------

SizeRect* SizeRectManager::FindFunctionKeyIn(const SizeRectArray& array, int key)
{
    for (const auto& element : array) {
        const FunctionKeyElement* fkey = AsFunctionKey(element.get());
        if (fkey && fkey->GetKeyNumber() == key)
            return element.get();
    }
    return nullptr;
}

void SizeRectManager::SelectFunctionKey(int key)
{
    if (key == currentKey_)
        EditFunctionKey(key, false);
    else
        currentKey_ = key;
    DeselectAll();
}

SizeRect* SizeRectManager::CurrentFunctionKey() const
{
    return currentKey_ == 0 ? nullptr : FindFunctionKey(currentKey_);
}

void SizeRectManager::EditFunctionKey(int key, bool keySet)
{
    SizeRect* fkey = FindFunctionKey(key);
    if (!fkey) {
        const ElementKind* kind = FindFunctionKeyKind();
        std::unique_ptr<SizeRect> made = kind ? kind->read(ElementReadContext{keySet, 0, 0}) : nullptr;
        FunctionKeyElement* asKey = AsFunctionKey(made.get());
        if (!asKey)
            return;
        asKey->SetKeyNumber(key);
        fkey = elements_.Add(std::move(made));
    }
    const ActivePageEditor* editor = GetActivePageEditor();
    fkey->Edit(editor ? editor->GetEditorParent() : owner_);
}

const SizeRect* SizeRectManager::KeyInEffect(int key) const
{
    const SizeRect* fkey = FindFunctionKey(key);
    if (!fkey && templateKeys_)
        fkey = FindFunctionKeyIn(*templateKeys_, key);
    if (!fkey)
        fkey = FindFunctionKeyIn(graphicKeys_, key);
    return fkey;
}

std::string SizeRectManager::GetFunctionKeyLegend(int key) const
{
    const SizeRect* fkey = KeyInEffect(key);
    return fkey ? AsFunctionKey(fkey)->GetLegend() : std::string();
}

bool SizeRectManager::IsFunctionKeySet(int key) const
{
    return KeyInEffect(key) != nullptr;
}

void SizeRectManager::RemoveFunctionKey(int key)
{
    if (SizeRect* fkey = FindFunctionKey(key))
        elements_.Destroy(elements_.Find(fkey));
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->UpdateFunctionKeyLegend(key);
}

// --- Page record ------------------------------------------------------------

std::uint16_t SizeRectManager::ReadRecordInto(SizeRectArray& elements, ECBElem* blocks, SizeRectArray* keys,
                                              int* templatePage, int* background, int mode,
                                              const std::vector<std::uint8_t>& stored)
{
    if (stored.size() < 2)
        return 0;
    // A record cut short is read as the save will write it: with its end
    // byte, so that a second load reads what the first one did.
    const bool cut = stored.back() != kEndByte;
    std::vector<std::uint8_t> record = stored;
    if (cut)
        record.push_back(kEndByte);
    const PageRecord::WalkResult walk = PageRecord::ReadElements(
        elements, blocks, keys, templatePage, background, record.data() + 2, record.size() - 2, 0, mode == kKeySetMode);
    if (&elements == &elements_) {
        readInPart_ = cut || walk.end != PageRecord::WalkEnd::EndByte;
        // What could not be read is kept whole (less its end byte) and
        // written back after everything else, so a save loses nothing.
        if (walk.end == PageRecord::WalkEnd::Damaged)
            unreadTail_.assign(walk.position, static_cast<const std::uint8_t*>(record.data() + record.size() - 1));
    }
    return static_cast<std::uint16_t>(record[0] | record[1] << 8);
}

std::uint16_t SizeRectManager::ReadPageRecord(SizeRectArray& elements, ECBElem* blocks, SizeRectArray* keys,
                                              int* templatePage, int* background, int mode, std::uint32_t key)
{
    std::vector<std::uint8_t> record;
    if (!PageRecord::ReadStored(mode, key, record))
        return 0;
    return ReadRecordInto(elements, blocks, keys, templatePage, background, mode, record);
}

std::uint16_t SizeRectManager::LoadPage(int mode, std::uint32_t key)
{
    std::vector<std::uint8_t> record;
    PageRecord::ReadStored(mode, key, record);
    return LoadRecord(mode, key, record);
}

std::uint16_t SizeRectManager::LoadRecord(int mode, std::uint32_t key, const std::vector<std::uint8_t>& record)
{
    Clear();
    int templatePage = 0;
    int background = 0;
    const std::uint16_t stored = ReadRecordInto(elements_, &blocks_, nullptr, &templatePage, &background, mode, record);
    // The page number first, so that a page naming itself gets no template.
    pageNumber_ = key;
    if (templatePage != 0)
        SetTemplatePage(templatePage);
    if (mode == kPageMode)
        ReloadGraphicKeys();
    if (ownerIsCanvas_) {
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetBackgroundColor(background);
    }
    modified_ = false;
    if (mode == kPageMode) {
        const tpsummary* summary = _QSglobals.GetDatabase().GetPageSummary();
        modified_ = !summary || !summary->IsStored(static_cast<int>(key));
    }
    for (int i = 0; i < elements_.Count(); ++i) {
        if (PlaceLoadedElement(i))
            modified_ = true;
    }
    return stored;
}

bool SizeRectManager::PlaceLoadedElement(int index)
{
    SizeRect* element = elements_[index];
    if (!IsPlaceable(*element) || element->KeepRectOnScreen() == element->GetRect())
        return false;
    // What the screen cut is not all stored: a text lays itself out again from
    // its stored corner, a group sizes itself from its members. The element is
    // taken as it reads back from its own record and brought onto the screen
    // again, until it writes what it read (at most sixteen times); otherwise
    // the page would move a little more at each load and save.
    // (Texts and groups only: their records read back alone, as loaded.)
    if (!dynamic_cast<const TFormatText*>(element) && !dynamic_cast<const ComboElem*>(element)) {
        element->NormalizePlacement();
        return true;
    }
    std::unique_ptr<SizeRect> asLoaded = element->Clone();
    element->NormalizePlacement();
    for (int round = 0; round < 16; ++round) {
        RecordWriter written = ElementRoom(Room::Written);
        if (!elements_[index]->WriteRecord(written))
            return true;
        SizeRectArray again;
        const PageRecord::WalkResult walk = PageRecord::ReadElements(
            again, nullptr, nullptr, nullptr, nullptr, written.Start(), written.Written(), 1, false, false);
        if (walk.end != PageRecord::WalkEnd::Count || again.Count() != 1)
            return true;
        KeepNumbers(*elements_[index], *again[0]);
        if (IsPlaceable(*again[0]))
            again[0]->NormalizePlacement();
        RecordWriter rewritten = ElementRoom(Room::Rewritten);
        const bool rewrote = again[0]->WriteRecord(rewritten);
        elements_.Destroy(index);
        elements_.AddAt(again.Detach(0), index);
        // Settled when, read back and brought on again, it writes what it read.
        if (rewrote && std::ranges::equal(written.Bytes(), rewritten.Bytes()))
            return true;
    }
    // One that never settles (a group whose text member the screen cannot
    // hold lays that member out again at full length on every read, and so
    // grows back each time it is fitted) is left where its record put it.
    if (!asLoaded)
        return true;
    elements_.Destroy(index);
    elements_.AddAt(std::move(asLoaded), index);
    return false;
}

std::size_t SizeRectManager::LoadFromRecord(const std::vector<std::uint8_t>& record)
{
    Clear();
    if (record.size() < 2)
        return 0;
    int background = 0;
    const PageRecord::WalkResult walk = PageRecord::ReadElements(elements_, &blocks_, nullptr, nullptr, &background,
                                                                 record.data() + 2, record.size() - 2, 0, false);
    if (ownerIsCanvas_) {
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetBackgroundColor(background);
    }
    return static_cast<std::size_t>(walk.position - record.data());
}

bool SizeRectManager::NumberElements()
{
    // The reader numbers a kind's elements in the order their records stand:
    // those inside groups first (a group's record holds its members' and
    // stands among the other elements), then the page's own, which the
    // record puts last in number order. The numbers are given here as that
    // order will give them back, so a load shows what the editor showed
    // after the save, and no two are the same.
    for (const auto& kind : ElementKinds()) {
        if (kind->maxNumber <= 0)
            continue;
        std::vector<NumberedElement*> grouped;
        std::vector<std::pair<int, NumberedElement*>> own;
        std::vector<bool> taken(static_cast<std::size_t>(kind->maxNumber) + 1, false);
        std::vector<std::size_t> unnumbered;
        ForEachElementDeep(elements_, [&](SizeRect& element, int depth) {
            NumberedElement* numbered = FindKindOf(element) == kind.get() ? AsNumbered(&element) : nullptr;
            if (!numbered)
                return;
            if (depth > 0) {
                grouped.push_back(numbered);
                return;
            }
            const int n = numbered->GetNumber();
            if (n >= 1 && n <= kind->maxNumber && !taken[static_cast<std::size_t>(n)])
                taken[static_cast<std::size_t>(n)] = true;
            else
                unnumbered.push_back(own.size());
            own.emplace_back(n, numbered);
        });
        if (grouped.size() + own.size() > static_cast<std::size_t>(kind->maxNumber)) {
            TApp::MessageBox(nullptr, GetMainWindowHandle(), Str(kind->noFreeNumber.text),
                             Str(kind->noFreeNumber.caption), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // One without a number of its own (or with one another holds) takes
        // the lowest free one, and stands there among the others.
        int next = 1;
        for (const std::size_t index : unnumbered) {
            while (taken[static_cast<std::size_t>(next)])
                ++next;
            taken[static_cast<std::size_t>(next)] = true;
            own[index].first = next;
        }
        std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int number = 0;
        const auto give = [&](NumberedElement* numbered) {
            if (numbered->GetNumber() != ++number) {
                numbered->SetNumber(number);
                if (const auto* element = dynamic_cast<const SizeRect*>(numbered))
                    Invalidate(element->GetRepaintRect());
            }
        };
        for (NumberedElement* numbered : grouped)
            give(numbered);
        for (const auto& entry : own)
            give(entry.second);
    }
    return true;
}

bool SizeRectManager::BuildPageRecord(int mode, std::uint32_t key, std::vector<std::uint8_t>& record,
                                      TIdCounter& usage)
{
    if ((!elements_.IsEmpty() || !unreadTail_.empty()) && !NumberElements())
        return false;
    PageRecord::Contents contents;
    contents.mode = mode;
    contents.templatePage = templatePage_;
    contents.background = ownerIsCanvas_ ? Background() : 0;
    contents.blocks = &blocks_;
    contents.elements = &elements_;
    contents.unreadTail = &unreadTail_;
    return PageRecord::Build(key, contents, record, usage);
}

SizeRectManager::Saved SizeRectManager::StorePage(int mode, std::uint32_t key)
{
    adatabase& db = _QSglobals.GetDatabase();
    // The record, the pictures its push buttons put into the bitmap library
    // as it is built, and its recipe counts are one command: stored all, or
    // none when a power failure stops it or any part is refused. The
    // database reports its own failures; the page then stays modified.
    TableCommand command(db);
    std::vector<std::uint8_t> record;
    TIdCounter usage;
    // A picture refused as the record was built refused the command.
    bool stored = BuildPageRecord(mode, key, record, usage) && !command.IsRefused();
    const auto size = static_cast<std::uint16_t>(record.size());
    if (stored) {
        stored = mode == kPageMode
                     ? db.PutPage(key, record.data(), size) == 0 && usage.Save(key)
                     : db.PutSystemRecord(key, record.data(), size) == 0 && usage.Save(key + kKeySetUsageOffset);
    }
    if (!stored) {
        // Asked before it is given up here, the command answers whether
        // the project refused a part of it.
        const bool refused = command.IsRefused();
        command.Abandon();
        // Pictures put into the library for the record went back with it.
        GetBitmapLibrary().ForgetUnstored();
        return refused ? Saved::Refused : Saved::NotStored;
    }
    // A command whose journal could not be ended was taken back, and said.
    if (!command.Finish()) {
        GetBitmapLibrary().ForgetUnstored();
        return Saved::Refused;
    }
    if (mode == kPageMode) {
        if (tpsummary* summary = db.GetPageSummary())
            summary->SetSize(static_cast<int>(key), size);
    }
    modified_ = false;
    return Saved::Stored;
}

int SizeRectManager::DeletePage(std::uint32_t key)
{
    adatabase& db = _QSglobals.GetDatabase();
    TableCommand command(db);
    // The database says why it refused a delete; the page and its counts
    // go together or not at all.
    const int code = db.DeletePage(key);
    if (!IsDeleteDone(code)) {
        command.Abandon();
        return code;
    }
    const int counts = db.DeleteCounterRecord(key);
    if (!IsDeleteDone(counts)) {
        command.Abandon();
        return DF_WRITE_ERROR;
    }
    const bool countsRemoved = counts == DF_OK;
    if (!command.Finish())
        return DF_WRITE_ERROR;
    if (tpsummary* summary = db.GetPageSummary(); summary && summary->IsStored(static_cast<int>(key)))
        summary->Remove(static_cast<int>(key));
    if (countsRemoved)
        ApplyRecipeCountsIfAny();
    return code;
}

// --- Template page and the keys of every graphic page -----------------------

void SizeRectManager::SetTemplatePage(int page)
{
    if (page == templatePage_ || (page != 0 && static_cast<std::uint32_t>(page) == pageNumber_))
        return;
    templatePage_ = page;
    if (templateElements_)
        templateElements_->Flush();
    else if (page != 0)
        templateElements_ = std::make_unique<SizeRectArray>();
    if (templateKeys_)
        templateKeys_->Flush();
    else if (page != 0)
        templateKeys_ = std::make_unique<SizeRectArray>();
    if (page != 0) {
        // A template's own template is not loaded.
        ReadPageRecord(*templateElements_, nullptr, templateKeys_.get(), nullptr, nullptr, kPageMode,
                       static_cast<std::uint32_t>(page));
    }
    if (ownerIsCanvas_) {
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->InvalidateAll();
    }
    modified_ = true;
}

void SizeRectManager::ReloadGraphicKeys()
{
    graphicKeys_.Flush();
    ReadPageRecord(graphicKeys_, nullptr, nullptr, nullptr, nullptr, kKeySetMode, kGraphicPageKeys);
}
