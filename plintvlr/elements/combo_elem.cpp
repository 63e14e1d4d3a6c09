/*
 * Implements the element group, which holds its own clones of member elements. Its rectangle is
 * always recomputed as the union of the members' rectangles. Moving, resizing, turning and
 * animation are applied to the group and passed on to each member, after which the rectangle is
 * re-united. The record is a field record: a header with counts and the screen extent, the
 * collected tags, the members' own records, the background and any position dynamics. Reading the
 * members goes through a reader registered with SetMemberReader, with a depth count that limits
 * nested groups.
 */
#include "plintvlr/elements/combo_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/combo_string_ids.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/element_kind.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

ComboElem::MemberReader& Reader()
{
    // Set by SetMemberReader; ReadRecord fails while this is still empty.
    static ComboElem::MemberReader reader;
    return reader;
}

// How deep the group being read lies inside other groups.
int g_nesting = 0;

// Six 16-bit words: member count, tag count, then the extent's left, flipped bottom, right and
// flipped top.
constexpr int kHeaderSize = 12;
// Reading takes the members' field with this much beyond the page size.
constexpr int kReadSlack = 502;

int MaxPageSize()
{
    // Taken from the current database's panel type, so record sizes follow the panel being edited.
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).GetMaxPageSize();
}

void PutWord(std::uint8_t* at, int value)
{
    // Low byte first, cut to 16 bits. Example: 0x1234 is written as 34 12.
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int WordAt(const std::uint8_t* at)
{
    // Reads back a PutWord value as 0-65535; no sign is restored.
    return at[0] | at[1] << 8;
}

bool FieldRead(int rc)
{
    // A missing field counts as read, so records without fields 3 or 4 still load.
    return rc == FR_OK || rc == FR_ABSENT;
}

bool Overlap(const TRect& a, const TRect& b)
{
    // Strict comparisons: rectangles that only share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A member that shows a tag's value is not edited on the panel once grouped.
void ClearPanelEditing(SizeRect& member)
{
    if (auto* display = dynamic_cast<PointElem*>(&member))
        display->SetEditable(false);
}

}  // namespace

void ComboElem::SetMemberReader(MemberReader reader)
{
    // Replaces any reader set before.
    Reader() = std::move(reader);
}

ComboElem::ComboElem() = default;

ComboElem::ComboElem(const SizeRectArray& elements)
{
    SetMembers(elements);
}

ComboElem::ComboElem(const ComboElem& other) : SizeRect(other)
{
    // Members are cloned again, so a copy and its source share no member objects.
    SetMembers(other.members_);
}

void ComboElem::SetMembers(const SizeRectArray& elements)
{
    // Members whose Clone returns null are dropped. Each kept copy loses panel editing before the
    // group's rectangle is united from the kept copies.
    SizeRectArray copies;
    for (const auto& element : elements) {
        if (std::unique_ptr<SizeRect> copy = element->Clone()) {
            ClearPanelEditing(*copy);
            copies.Add(std::move(copy));
        }
    }
    members_ = std::move(copies);
    UniteMembers();
}

void ComboElem::UniteMembers()
{
    // An empty group ends up with an empty default rectangle.
    TRect united;
    for (const auto& member : members_)
        united |= member->GetRect();
    SetRect(united);
}

// --- Dragging and turning ---------------------------------------------------

TRect ComboElem::SnapToGrid(int handle, const TSize& offset)
{
    // An empty group, or a movement under one pixel on both axes, changes nothing.
    if (Width() == 0 || Height() == 0 ||
        (std::abs(offset.cx) < kUnitsPerPixel && std::abs(offset.cy) < kUnitsPerPixel))
        return GetRepaintRect();
    const TRect before = GetRect();
    SizeRect::SnapToGrid(handle, offset);
    const TRect after = GetRect();
    // A move shifts every member by the same offset. A resize scales each member in proportion and
    // then puts it back at the same relative place in the new rectangle.
    if (handle == kDragMove || handle == kProgramMove) {
        for (const auto& member : members_)
            member->SnapToGrid(handle, offset);
    } else {
        for (const auto& member : members_) {
            const TRect m = member->GetRect();
            // Each member gets its share of the drag. Example: a group 100 wide, a member 40 wide
            // and a drag of 20 give the member 8.
            const TSize memberOffset{
                static_cast<int>(static_cast<double>(offset.cx) * m.Width() / before.Width()),
                static_cast<int>(static_cast<double>(offset.cy) * m.Height() / before.Height())};
            // The member's left edge as a fraction of the old group. Example: 25 units in from a
            // 100-wide group gives 0.25; the member is later moved to 30 units in when the group
            // becomes 120 wide.
            const float fx = static_cast<float>(m.left - before.left) / static_cast<float>(before.Width());
            const float fy = static_cast<float>(m.top - before.top) / static_cast<float>(before.Height());
            member->SnapToGrid(handle, memberOffset);
            const TRect resized = member->GetRect();
            member->SnapToGrid(kProgramMove,
                               {static_cast<int>(after.Width() * fx + after.left - resized.left),
                                static_cast<int>(after.Height() * fy + after.top - resized.top)});
        }
    }
    // Members snap on their own grid, so the group's rectangle is re-united from their results;
    // the position animation is reset because the place has changed.
    UniteMembers();
    GetDynPosition().ResetAnimation();
    return GetRepaintRect();
}

bool ComboElem::CanToggleOrientation() const
{
    // A single member that cannot turn blocks the whole group.
    return std::all_of(members_.begin(), members_.end(), [](const auto& m) { return m->CanToggleOrientation(); });
}

TRect ComboElem::ToggleOrientation()
{
    // The members are turned about the group's corners before the base turns the group itself.
    const TRect turned = TurnElements(members_, *this);
    SizeRect::ToggleOrientation();
    return turned;
}

TRect TurnElements(SizeRectArray& elements, const SizeRect& reference)
{
    // A quarter turn about the reference's top-left and bottom: an element's distance down from
    // the top becomes its distance right from the left, and its distance right becomes its
    // distance up from the bottom. Example: dx = 10 and dy = 30 place the element's left at l + 30
    // and its bottom at b - 10.
    const int l = reference.left;
    const int t = reference.top;
    const int b = reference.bottom;
    TRect result;
    for (const auto& element : elements) {
        const int dx = element->left - l;
        const int dy = element->top - t;
        element->ToggleOrientation();
        element->SnapToGrid(kDragMove, {dy - (element->left - l), -dx - (element->bottom - b)});
        result |= element->GetRepaintRect();
    }
    return result;
}

// --- Drawing and animation --------------------------------------------------

void ComboElem::Draw(TDC& dc)
{
    // Members are drawn first, and the group outline goes on top in state colour 0, or black on
    // monochrome panels.
    for (const auto& member : members_)
        member->Draw(dc);
    TColor colour = IsColorPanel() ? GetColors().GetColor(0) : TColor::Black;
    // White would vanish on paper, so printers get black instead.
    if (colour == TColor::White && dc.IsPrinter())
        colour = TColor::Black;
    dc.SaveDC();
    dc.SelectObject(TPen(colour, 1));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(*this);
    dc.RestoreDC();
}

TRect ComboElem::AnimateStep()
{
    const TRect before = GetRect();
    TRect result = SizeRect::AnimateStep();
    // The base moves the group by its position dynamics; the shift of its left and bottom is
    // passed to each member before the member animates, so members ride along with the group.
    const TSize moved{left - before.left, bottom - before.bottom};
    for (const auto& member : members_) {
        result |= member->MoveBy(moved);
        result |= member->AnimateStep();
    }
    return result;
}

TRect ComboElem::StopAnimation()
{
    TRect result = SizeRect::StopAnimation();
    for (const auto& member : members_)
        result |= member->StopAnimation();
    return result;
}

void ComboElem::StartAnimation()
{
    SizeRect::StartAnimation();
    for (const auto& member : members_)
        member->StartAnimation();
}

// --- Copies -----------------------------------------------------------------

std::unique_ptr<SizeRect> ComboElem::Clone() const
{
    return std::make_unique<ComboElem>(*this);
}

std::unique_ptr<SizeRect> ComboElem::Duplicate() const
{
    // The base gives the copy its new id; the group's rectangle stays as
    // cloned and each member is duplicated in its own right.
    std::unique_ptr<SizeRect> copy = SizeRect::Duplicate();
    // Whatever members the copy holds are discarded, and each member is replaced by its own
    // duplicate; members whose Duplicate returns null are left out.
    if (!copy)
        return nullptr;
    auto* group = static_cast<ComboElem*>(copy.get());
    group->SetRect(GetRect());
    group->members_.Flush();
    for (const auto& member : members_) {
        if (std::unique_ptr<SizeRect> duplicate = member->Duplicate())
            group->members_.Add(std::move(duplicate));
    }
    return copy;
}

void ComboElem::ExpandInto(SizeRectArray& target) const
{
    // Only touch-region members are cloned into the target; other members are skipped.
    for (const auto& member : members_) {
        if (member->IsTouchRegion())
            target.Add(member->Clone());
    }
}

bool ComboElem::CanTakeRect(const TRect& rect) const
{
    // True when any touch-region member overlaps the rectangle.
    return std::any_of(members_.begin(), members_.end(),
                       [&](const auto& m) { return m->IsTouchRegion() && Overlap(m->GetRect(), rect); });
}

bool ComboElem::DragHandleChecked(const SizeRect& touch, int handle, const TSize& offset) const
{
    // Tests the touch region where the drag would put it, not where it is now.
    return CanTakeRect(touch.DragHandle(handle, offset));
}

bool ComboElem::CanDragHandle(const ComboElem& other, int handle, const TSize& offset) const
{
    // A group never blocks itself. Otherwise this is true when any of the other group's touch
    // regions, after the drag, would overlap one of this group's.
    if (&other == this)
        return false;
    return std::any_of(other.members_.begin(), other.members_.end(), [&](const auto& m) {
        return m->IsTouchRegion() && DragHandleChecked(*m, handle, offset);
    });
}

void ComboElem::CopyMembersTo(SizeRectArray& target) const
{
    // Members are copied in reverse order.
    for (int i = members_.Count() - 1; i >= 0; --i)
        target.Add(members_[i]->Clone());
}

// --- Record -----------------------------------------------------------------

std::vector<std::uint16_t> ComboElem::CollectTags() const
{
    // Nonzero tags only, each listed once, in the order first met. The colour tag is used on
    // colour panels and the show/hide tag on monochrome ones.
    std::vector<std::uint16_t> tags;
    auto note = [&](std::uint16_t tag) {
        if (tag != 0 && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    };
    const bool colour = IsColorPanel();
    for (const auto& m : members_) {
        note(m->GetTag());
        note(colour ? m->GetColorTag() : m->GetShowHideTag());
        note(m->GetExtraTag());
        note(m->GetDynPosition().GetFirstTag());
        note(m->GetDynPosition().GetSecondTag());
        note(m->GetDynRotation().GetFirstTag());
        std::uint16_t blink = 0;
        int dataType = 0;
        // Only the blink tag is used; its data type is ignored.
        m->GetDynBlink().GetTag(blink, dataType);
        note(blink);
        note(m->GetDynFill().GetTag());
    }
    return tags;
}

TRect ComboElem::GetStoredRect() const
{
    TRect united;
    for (const auto& member : members_)
        united |= member->GetStoredRect();
    return united;
}

TRect ComboElem::CollectExtent() const
{
    // The members as the record gives them back: a member whose record
    // cannot hold its place would change the extent at the next save.
    TRect extent;
    for (const auto& m : members_) {
        if (m->GetStoredRect() != m->GetRect()) {
            if (std::unique_ptr<SizeRect> stored = m->Clone()) {
                // The clone is set to the stored rectangle, so its extents are measured where the
                // record will place it.
                static_cast<TRect&>(*stored) = m->GetStoredRect();
                extent |= stored->GetPositionExtent() | stored->GetRotationExtent();
                continue;
            }
        }
        extent |= m->GetPositionExtent() | m->GetRotationExtent();
    }
    const TSize screen = GetScreenSize();
    // Clipped to the screen, so the extent never reaches beyond the panel.
    return extent & TRect(0, 0, screen.cx, screen.cy);
}

bool ComboElem::WriteRecord(RecordWriter& out) const
{
    // The members' records must stay below the largest page size; one that
    // would reach it fails the group.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(std::max(MaxPageSize() - 1, 0)));
    RecordWriter members(work);
    int written = 0;
    for (const auto& member : members_) {
        const std::size_t before = members.Written();
        // A member that fails to write marks the output failed, and nothing of the group is
        // written.
        if (!member->WriteRecord(members)) {
            out.Fail();
            return false;
        }
        // A member with nothing to store (a key never configured) is left
        // out, and so is not counted: the count says how many records follow.
        if (members.Written() != before)
            ++written;
    }
    const std::vector<std::uint16_t> tags = CollectTags();
    const TRect extent = CollectExtent();
    // Header y values are flipped against the top. Example: origin 0, screen height 240 and an
    // extent bottom of 200 give 40.
    const int top = GetScreenYOrigin() + GetScreenSize().cy;
    std::uint8_t header[kHeaderSize];
    PutWord(header, written);
    PutWord(header + 2, static_cast<int>(tags.size()));
    PutWord(header + 4, extent.left);
    PutWord(header + 6, top - extent.bottom);
    PutWord(header + 8, extent.right);
    PutWord(header + 10, top - extent.top);

    FieldRecordCursor cursor;
    // Field 1 holds the header followed by the tags as words, and field 2 the member records.
    // Field 3 (the background) is written only on colour panels, and field 4 (position offsets and
    // tags) only when a position tag is set.
    BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, header, kHeaderSize);
    if (!tags.empty())
        FieldRecordPutWords(cursor, 1, tags.data(), static_cast<std::uint16_t>(tags.size()));
    FieldRecordPutBytes(cursor, 2, work.data(), static_cast<std::uint16_t>(members.Written()));
    if (IsColorPanel()) {
        const std::uint8_t background = static_cast<std::uint8_t>(GetColors().GetBackground());
        FieldRecordPutBytes(cursor, 3, &background, 1);
    }
    const TDynPosition& position = GetDynPosition();
    if (position.GetFirstTag() != 0 || position.GetSecondTag() != 0) {
        const TPoint offset = position.GetOffset();
        std::uint8_t offsets[4];
        PutWord(offsets, offset.x);
        PutWord(offsets + 2, offset.y);
        const std::uint16_t positionTags[2] = {position.GetFirstTag(), position.GetSecondTag()};
        FieldRecordPutBytes(cursor, 4, offsets, 4);
        FieldRecordPutWords(cursor, 4, positionTags, 2);
    }
    return EndFieldRecord(cursor, out);
}

bool ComboElem::ReadRecord(RecordReader& in)
{
    // Refuses when the input has already failed, at the nesting limit, or with no member reader.
    if (in.Failed() || g_nesting >= kMaxNesting || !Reader()) {
        in.Fail();
        return false;
    }
    FieldRecordCursor cursor;
    if (FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0) != kRecordType) {
        FieldRecordEnd(cursor);
        in.Fail();
        return false;
    }
    // Only the first two header words are read; the member count is used and the extent is not
    // read back.
    std::uint8_t counts[4];
    // Buffer sized to the page size plus kReadSlack; WriteRecord keeps the members under the page
    // size.
    std::vector<std::uint8_t> records(static_cast<std::size_t>(MaxPageSize()) + kReadSlack);
    std::uint8_t background = 0;
    std::uint8_t offsets[4];
    std::uint16_t positionTags[2];
    bool ok = FieldRead(FieldRecordGetBytes(cursor, 1, counts, sizeof counts));
    ok = FieldRead(FieldRecordGetBytes(cursor, 2, records.data(), static_cast<std::uint16_t>(records.size()))) && ok;
    // The background is read only on colour panels, as WriteRecord writes it.
    if (IsColorPanel())
        ok = FieldRead(FieldRecordGetBytes(cursor, 3, &background, 1)) && ok;
    ok = FieldRead(FieldRecordGetBytes(cursor, 4, offsets, sizeof offsets)) && ok;
    ok = FieldRead(FieldRecordGetWords(cursor, 4, positionTags, 2)) && ok;
    const std::uint8_t* after = FieldRecordEnd(cursor);
    // The reader is moved past the whole field record before the members are decoded from the
    // copied bytes.
    if (!ok || !after || !in.MoveTo(after)) {
        in.Fail();
        return false;
    }
    if (IsColorPanel())
        GetColors().SetBackground(background);
    TDynPosition& position = GetDynPosition();
    position.SetFirstTag(positionTags[0]);
    position.SetSecondTag(positionTags[1]);
    position.SetOffset({WordAt(offsets), WordAt(offsets + 2)});

    // Old members are discarded first. The rectangle is re-united even when the member read fails,
    // so it matches whatever was read.
    members_.Flush();
    RecordReader memberReader(records.data(), records.size());
    ++g_nesting;
    // Nested groups read through this reader enter ReadRecord again, which is why the depth is
    // raised around the call.
    const bool membersRead = Reader()(members_, memberReader, WordAt(counts));
    --g_nesting;
    UniteMembers();
    if (!membersRead) {
        in.Fail();
        return false;
    }
    return true;
}

// --- The rest ---------------------------------------------------------------

void ComboElem::Edit(TWindow*) {}

void ComboElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    // The group line comes first, then each member under the same number with sub-numbers from 1
    // in member order.
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrElementGroup));
    int k = 0;
    for (const auto& member : members_)
        member->Describe(number, lines, ++k);
}

bool ComboElem::IsAllowedOnPanel() const
{
    // A single member not allowed on the panel rules out the whole group.
    return std::all_of(members_.begin(), members_.end(), [](const auto& m) { return m->IsAllowedOnPanel(); });
}

std::string ComboElem::GetTypeName() const
{
    return "group";
}

void ComboElem::SetRecipeInUse(bool inUse)
{
    // Recipe use, counts and notes are passed to each member; the group adds none of its own.
    for (const auto& member : members_)
        member->SetRecipeInUse(inUse);
}

void ComboElem::CountRecipeUse(TIdCounter& counter) const
{
    for (const auto& member : members_)
        member->CountRecipeUse(counter);
}

void ComboElem::NoteUses(const UseNote& note) const
{
    for (const auto& member : members_)
        member->NoteUses(note);
}

bool ComboElem::UsesBitmap(int number) const
{
    // True when any member, at any depth reached through members' own UsesBitmap, shows the
    // bitmap.
    return std::any_of(members_.begin(), members_.end(), [&](const auto& m) { return m->UsesBitmap(number); });
}

namespace {

void VisitDeep(const SizeRectArray& elements, const std::function<void(SizeRect&, int)>& visit, int depth)
{
    // Depth-first: each group is visited before its members, which get depth + 1.
    for (const auto& element : elements) {
        visit(*element, depth);
        if (const auto* group = dynamic_cast<const ComboElem*>(element.get()))
            VisitDeep(group->GetMembers(), visit, depth + 1);
    }
}

}  // namespace

void ForEachElementDeep(const SizeRectArray& elements, const std::function<void(SizeRect&, int depth)>& visit)
{
    VisitDeep(elements, visit, 0);
}

void RegisterComboElemKind()
{
    ElementKind kind;
    kind.name = "group";
    kind.type = typeid(ComboElem);
    kind.recordTypes = {ComboElem::kRecordType};
    // The reader makes an empty group; its members come from ReadRecord.
    kind.read = [](const ElementReadContext&) { return std::make_unique<ComboElem>(); };
    kind.typeNames = {"group"};
    RegisterElementKind(std::move(kind));
}
