/*
 * Shows one bitmap-library slot and runs the installed picker on a click, Enter or Space. Choose
 * reports bitmaps the picker imported to the nearest TBitmapAdditions up the parent chain. It then
 * tells the parent about a changed choice and repaints. TBitmapAdditions keeps (slot, count)
 * pairs. On OK it hands them to the next holder up, and on Cancel it gives them back to the
 * library, newest first.
 */
#include "plintvlr/shell/controls/bmpbtn.h"

#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/shell/controls/control_pictures.h"
#include "platform/gdi/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_class.h"

namespace {

// One picker for every Bmpbtn; it stays empty until SetBitmapPicker installs one.
TBitmapPicker& Picker()
{
    static TBitmapPicker picker;
    return picker;
}

}  // namespace

const TResponseTable Bmpbtn::Responses{&TControl::Responses, {
    OnMessage<&Bmpbtn::EvLButtonDown>(WM_LBUTTONDOWN),
    OnMessage<&Bmpbtn::EvKeyDown>(WM_KEYDOWN),
    OnMessage<&Bmpbtn::EvSetFocus>(WM_SETFOCUS),
    OnMessage<&Bmpbtn::EvKillFocus>(WM_KILLFOCUS),
}};

// The resource id is kept so kBitmapChosenMessage can tell the parent which control changed.
Bmpbtn::Bmpbtn(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module), controlId_(resourceId)
{
}

void Bmpbtn::SetSelectedIndex(int number)
{
    // The number is 1-based, so 5 selects slot 4 and 1 selects slot 0.
    selectedSlot_ = number - 1;
    if (IsWindow())
        Invalidate(true);
}

void Bmpbtn::SetupWindow()
{
    TControl::SetupWindow();
    SetCursor(GetModule(), kBitmapSelectCursor);
}

void Bmpbtn::Paint(TDC& dc, bool /*erase*/, TRect& /*rect*/)
{
    const TQSBitmaps& library = GetBitmapLibrary();
    // A slot the library has no bitmap for shows the module's placeholder picture instead.
    const TDib picture = library.HasBitmap(selectedSlot_) ? *library.GetDib(selectedSlot_)
                                                          : LoadDibResource(GetModule(), kNoBitmapPicture);
    if (!picture.IsOK())
        return;
    const TRect window = GetWindowRect();
    // The window rectangle is mapped into client coordinates, so the picture is stretched over the
    // whole control.
    const TRect dest(ScreenToClient(window.TopLeft()), ScreenToClient(window.BottomRight()));
    dc.StretchDIBits(dest, TRect(0, 0, picture.Width(), picture.Height()), picture);
    // The focus rectangle is inset by one pixel so it lies inside the picture's edge.
    if (GetFocus() == GetHandle())
        dc.DrawFocusRect(TRect(dest.left + 1, dest.top + 1, dest.right - 1, dest.bottom - 1));
}

void Bmpbtn::EvLButtonDown(UINT /*keys*/, const TPoint& /*point*/)
{
    Choose();
}

// Enter is the button's own, not the dialog's default button: the engineer
// who reached it with Tab opens its picker, as with a click.
UINT Bmpbtn::DialogCode(const MSG* msg) const
{
    // DLGC_WANTMESSAGE is added only for Enter, so the dialog delivers that key here instead of
    // pressing its default button. Tab and other keys keep their dialog behaviour.
    const bool enter = msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN;
    return DLGC_BUTTON | (enter ? DLGC_WANTMESSAGE : 0);
}

void Bmpbtn::EvKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (key == VK_RETURN || key == VK_SPACE)
        Choose();
    else
        DefaultProcessing();
}

void Bmpbtn::EvSetFocus(HWND)
{
    DefaultProcessing();
    // Repainting on focus changes draws or removes the focus rectangle that Paint adds.
    Invalidate(true);
}

void Bmpbtn::EvKillFocus(HWND)
{
    DefaultProcessing();
    Invalidate(true);
}

void Bmpbtn::Choose()
{
    TQSBitmaps& library = GetBitmapLibrary();
    // The count is taken before the picker runs, so a bitmap added during this run has a higher
    // count.
    const std::uint64_t before = library.AdditionCount();
    int slot = selectedSlot_;
    // With no picker installed, slot keeps the shown value, so nothing below changes.
    if (Picker())
        Picker()(*this, library, true, 1, slot);
    // A file the picker imported is in the project already: the dialog this
    // button lies on takes it back if it is cancelled.
    if (const std::uint64_t added = library.AddedAs(slot); added > before) {
        if (TBitmapAdditions* additions = FindBitmapAdditions(*this))
            additions->BitmapAdded(slot, added);
    }
    // The parent is told only of a real change. lParam is 1-based again, so slot 3 is sent as 4.
    if (slot != selectedSlot_ && GetParentO())
        GetParentO()->SendMessage(kBitmapChosenMessage, static_cast<WPARAM>(controlId_), slot + 1);
    selectedSlot_ = slot;
    if (IsWindow())
        Invalidate(true);
}

void RegisterBmpbtnClass()
{
    // The dialog's class lookup creates the control with the default module.
    RegisterWindowClass(Bmpbtn::GetClassName(), [](TWindow* parent, int id) -> TWindow* {
        return new Bmpbtn(parent, id);
    });
}

void SetBitmapPicker(TBitmapPicker picker)
{
    Picker() = std::move(picker);
}

// ---------------------------------------------------------------- TBitmapAdditions

TBitmapAdditions::~TBitmapAdditions() = default;

void TBitmapAdditions::BitmapAdded(int slot, std::uint64_t count)
{
    // Pairs are appended, so the newest addition is last; TakeBackAddedBitmaps depends on this
    // order.
    added_.emplace_back(slot, count);
}

void TBitmapAdditions::KeepAddedBitmaps(TWindow& self)
{
    if (added_.empty())
        return;
    // With no holder further up, the list is just cleared, and the bitmaps stay in the library.
    if (TBitmapAdditions* holder = FindBitmapAdditions(self))
        for (const auto& [slot, count] : added_)
            holder->BitmapAdded(slot, count);
    added_.clear();
}

void TBitmapAdditions::TakeBackAddedBitmaps()
{
    // Newest first, as they came in.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it)
        GetBitmapLibrary().TakeBack(it->first, it->second);
    added_.clear();
}

TBitmapAdditions* FindBitmapAdditions(const TWindow& from)
{
    // The search starts at the parent, so a window never finds itself; the first match up the
    // chain wins.
    for (TWindow* window = from.GetParentO(); window; window = window->GetParentO())
        if (auto* additions = dynamic_cast<TBitmapAdditions*>(window))
            return additions;
    return nullptr;
}
