/*
 * Answers the open project's panel type, whether it is a text panel, and its default font from the
 * database globals. It also asks the Yes/No question about converting an old tag kind and reads
 * and writes the size multipliers and the zero-ended text of element records. PackTextSize and
 * UnpackTextSize mirror each other: a code byte carrying 0x40 means 1 x 1 and has no size byte
 * after it.
 */
#include "plintvlr/elements/text_support.h"

#include "plintvlr/base/main_window.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/text_string_ids.h"

#include <algorithm>

int GetOpenPanelType()
{
    return _QSglobals.GetDatabase().GetPanelType();
}

bool IsTextPanelOpen()
{
    return PanelModelOf(GetOpenPanelType()).IsTextPanel();
}

int GetDefaultFontNumber()
{
    const fontmanager* fonts = _QSglobals.GetDatabase().GetFontManager();
    // A database without a font manager gives font 0.
    return fonts ? fonts->GetDefaultFont() : 0;
}

bool AskConvertOldKind(TWindow* parent)
{
    // The question box is owned by the parent's window, or by the main window when no parent is
    // given.
    const HWND owner = parent ? WindowHandleOf(parent) : GetMainWindowHandle();
    return AppMessageBox(owner, Str(kStrOldKindQuestion), Str(kStrOldKindCaption), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool PackTextSize(std::uint8_t code, int sizeX, int sizeY, RecordWriter& out)
{
    // For example, 1 x 1 writes only code | 0x40, while 2 x 3 writes the code and then 0x23; a
    // multiplier of 17 wraps to 1 through the & 15.
    if (sizeX == 1 && sizeY == 1)
        return out.WriteByte(static_cast<std::uint8_t>(code | 0x40));
    return out.WriteByte(code) && out.WriteByte(static_cast<std::uint8_t>((sizeX & 15) << 4 | (sizeY & 15)));
}

bool UnpackTextSize(std::uint8_t code, int& sizeX, int& sizeY, RecordReader& in)
{
    // No size byte follows a code with 0x40, so nothing is read here.
    if (code & 0x40) {
        sizeX = sizeY = 1;
        return true;
    }
    std::uint8_t size = 0;
    if (!in.ReadByte(size))
        return false;
    // A nibble of 0 reads as 1: size byte 0x03 gives 1 x 3.
    sizeX = std::max(size >> 4, 1);
    sizeY = std::max(size & 15, 1);
    return true;
}

bool UnpackText(RecordReader& in, std::string& text)
{
    const std::uint8_t* from = in.Position();
    const std::size_t room = in.Remaining();
    // The text needs its zero within the remaining bytes; an empty reader or a missing zero marks
    // the reader failed.
    const auto* zero = room ? std::find(from, from + room, std::uint8_t{0}) : from;
    if (room == 0 || zero == from + room) {
        in.Fail();
        return false;
    }
    text.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(zero - from));
    // Skips the text and its zero, so the reader stands just past the text.
    return in.Skip(text.size() + 1);
}
