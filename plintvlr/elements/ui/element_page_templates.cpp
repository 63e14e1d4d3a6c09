/*
 * Builds in memory the dialog templates of the Blink, Show/Hide, Fill, Rotation and Position
 * pages, the point pick-up dialog and the two style pages, and paints the pictures that these
 * pages and sheets show, registering each under its resource id. RegisterElementPageTemplates runs
 * both steps once per program run. The page templates share a 196 by 118 frame in MS Sans Serif 8,
 * and helper functions add the rows that several pages repeat. Each picture is painted onto a
 * 24-bit bitmap filled with the button face colour, turned into DIB file bytes and registered as a
 * bitmap or an icon.
 */
#include "plintvlr/elements/ui/element_page_templates.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/dyn_attributes.h"
#include "plintvlr/elements/ui/blink_page.h"
#include "plintvlr/elements/ui/element_pages_string_ids.h"
#include "plintvlr/elements/ui/fill_page.h"
#include "plintvlr/elements/ui/font_dialog.h"
#include "plintvlr/elements/ui/line_style_page.h"
#include "plintvlr/elements/ui/pt_pickup_dlg.h"
#include "plintvlr/elements/ui/tag_mask_page.h"
#include "plintvlr/elements/ui/tags_point_page.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/memory_dc.h"
#include "platform/gdi/pen.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/resources.h"

#include <functional>
#include <vector>

namespace {

// Pages are child windows with DS_CONTROL, so a property sheet can hold them like controls and tab
// into their items.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
// Only a drop-down list may be chosen from; the 80 and 70 given to the combos below are their
// heights with the list open.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// An up-down writes its value into its buddy edit as an integer, sits on the buddy's right edge
// and steps with the arrow keys.
constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
constexpr DWORD kNumber = ES_LEFT | WS_BORDER | WS_TABSTOP;

// The tag, data type and state rows of a tag-with-states page, from `top` down.
void AddTagMaskRows(std::vector<TDialogItem>& items, int top, int statesCaption)
{
    // The label sits 2 units below the combo's top and the Clear button 1 unit above it, so that
    // their text lines up with the combo's.
    items.push_back(LText(Str(kStrTagLabel), IDC_TAG_LABEL, 8, top + 2, 42, 8));
    items.push_back(ComboBox(IDC_TAG_COMBO, 52, top, 96, 80, kDropList));
    items.push_back(PushButton(Str(kStrClearButton), IDC_TAG_CLEAR, 152, top - 1, 36, 14, WS_TABSTOP));
    items.push_back(LText(Str(kStrDataTypeLabel), IDC_DATATYPE_LABEL, 8, top + 20, 42, 8));
    items.push_back(ComboBox(IDC_DATATYPE_COMBO, 52, top + 18, 96, 70, kDropList));
    items.push_back(GroupBox(Str(statesCaption), IDC_STATES_GROUP, 8, top + 38, 180, 30));
    // The state check boxes take consecutive ids from IDC_STATE_00, so state i is IDC_STATE_00 +
    // i; spaced 44 apart they start at x 18, 62, 106 and 150, and the last, 34 wide, ends at 184,
    // inside the 180-wide group that starts at 8.
    const int states[] = {kStrState00, kStrState01, kStrState10, kStrState11};
    for (int i = 0; i < kStateCount; ++i)
        items.push_back(AutoCheckBox(Str(states[i]), IDC_STATE_00 + i, 18 + 44 * i, top + 52, 34, 10, WS_TABSTOP));
}

// An X and a Y edit with their up-down controls, and "Draw", in a group.
void AddPointRows(std::vector<TDialogItem>& items, int top, int groupCaption)
{
    // The 50-unit group holds the X row at top + 14 and the Y row at top + 30, with Draw at top +
    // 20 between them.
    items.push_back(GroupBox(Str(groupCaption), -1, 8, top, 180, 50));
    items.push_back(LText(Str(kStrXLabel), -1, 18, top + 16, 10, 8));
    items.push_back(EditText(IDC_POINT_X, 30, top + 14, 44, 12, kNumber));
    items.push_back(UpDown(IDC_POINT_X_UPDOWN, 74, top + 14, 10, 12, kSpin));
    items.push_back(LText(Str(kStrYLabel), -1, 18, top + 32, 10, 8));
    items.push_back(EditText(IDC_POINT_Y, 30, top + 30, 44, 12, kNumber));
    items.push_back(UpDown(IDC_POINT_Y_UPDOWN, 74, top + 30, 10, 12, kSpin));
    items.push_back(PushButton(Str(kStrDrawButton), IDC_POINT_DRAW, 120, top + 20, 50, 14, WS_TABSTOP));
}

void RegisterPageTemplates()
{
    // The Blink page puts its unconditional check box first, so its tag rows start lower, at 22.
    std::vector<TDialogItem> blink{
        AutoCheckBox(Str(kStrUnconditionalBlink), IDC_UNCONDITIONAL_BLINK, 8, 6, 120, 10, WS_TABSTOP)};
    AddTagMaskRows(blink, 22, kStrBlinkStates);
    RegisterDialogTemplate(IDD_BLINK_PAGE, {Str(kStrPageBlink), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, blink});

    std::vector<TDialogItem> showHide;
    // Show/Hide has nothing but the tag rows, so they start at the top, at 8.
    AddTagMaskRows(showHide, 8, kStrShownStates);
    RegisterDialogTemplate(IDD_SHOWHIDE_PAGE,
                           {Str(kStrPageShowHide), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, showHide});

    std::vector<TDialogItem> fill{
        LText(Str(kStrTagLabel), IDC_TAG_LABEL, 8, 8, 30, 8),
        ComboBox(IDC_TAG_COMBO, 40, 6, 108, 80, kDropList),
        PushButton(Str(kStrClearButton), IDC_TAG_CLEAR, 152, 5, 36, 14, WS_TABSTOP),
        GroupBox(Str(kStrFillModes), IDC_FILL_MODES_GROUP, 8, 24, 180, 88),
    };
    // Entry i is the caption of fill mode i, matching IDC_FILL_MODE_0 + i and IDC_FILL_PICTURE_0 +
    // i.
    const int modes[] = {kStrFillVertGraph, kStrFillHorizGraph, kStrFillVertChart,
                         kStrFillHorizChart, kStrFillVertBand,  kStrFillHorizBand};
    // Vertical modes on the left, horizontal ones on the right.
    for (int mode = 0; mode < kFillModeCount; ++mode) {
        // Even modes go left at x 16 and odd ones right at 102, two to a row, with rows 24 apart
        // from y 36: mode 3, for example, lands at 102, 60. The radio button sits 24 to the right
        // of its 20-unit picture and 5 down, centred on it.
        const int x = mode % 2 == 0 ? 16 : 102;
        const int y = 36 + (mode / 2) * 24;
        fill.push_back(Control("", IDC_FILL_PICTURE_0 + mode, "STATIC", SS_BITMAP, x, y, 20, 20));
        // Only the first radio button carries WS_GROUP and WS_TABSTOP, which makes the six one
        // group that is reached with one tab stop and walked with the arrow keys.
        fill.push_back(AutoRadioButton(Str(modes[mode]), IDC_FILL_MODE_0 + mode, x + 24, y + 5, 58, 10,
                                       mode == 0 ? WS_GROUP | WS_TABSTOP : 0));
    }
    RegisterDialogTemplate(IDD_FILL_PAGE, {Str(kStrPageFill), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, fill});

    std::vector<TDialogItem> rotation{
        LText(Str(kStrRotationTag), IDC_TAG_LABEL, 8, 8, 50, 8),
        ComboBox(IDC_TAG_COMBO, 60, 6, 88, 80, kDropList),
        PushButton(Str(kStrClearButton), IDC_TAG_CLEAR, 152, 5, 36, 14, WS_TABSTOP),
    };
    AddPointRows(rotation, 26, kStrRotationCentreGroup);
    RegisterDialogTemplate(IDD_ROTATION_PAGE,
                           {Str(kStrPageRotation), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, rotation});

    // The X tag reuses IDC_TAG_COMBO and IDC_TAG_CLEAR, the ids of the single-tag pages; the Y tag
    // has ids of its own.
    std::vector<TDialogItem> position{
        GroupBox(Str(kStrPositionTags), IDC_POSITION_TAGS_GROUP, 8, 4, 180, 48),
        LText(Str(kStrXLabel), -1, 16, 18, 10, 8),
        ComboBox(IDC_TAG_COMBO, 30, 16, 110, 80, kDropList),
        PushButton(Str(kStrClearPlain), IDC_TAG_CLEAR, 146, 15, 36, 14, WS_TABSTOP),
        LText(Str(kStrYLabel), -1, 16, 34, 10, 8),
        ComboBox(IDC_POSITION_Y_TAG, 30, 32, 110, 80, kDropList),
        PushButton(Str(kStrClearPlain), IDC_POSITION_Y_CLEAR, 146, 31, 36, 14, WS_TABSTOP),
    };
    // The offset rows start at 58, just below the tags group, which ends at 52.
    AddPointRows(position, 58, kStrOffsetGroup);
    RegisterDialogTemplate(IDD_POSITION_PAGE,
                           {Str(kStrPagePosition), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, position});

    // A captioned child window whose X and Y edits are read-only; Close is the default button, and
    // Cancel carries IDCANCEL.
    RegisterDialogTemplate(IDD_POINT_PICKUP, {Str(kStrPositionOffset), 0, 0, 160, 72, WS_CHILD | WS_CAPTION,
        "MS Sans Serif", 8, {
        LText(Str(kStrPickupObject), IDC_PICKUP_TEXT, 8, 6, 144, 24),
        LText(Str(kStrXLabel), -1, 8, 36, 10, 8),
        EditText(IDC_POINT_X, 20, 34, 44, 12, kNumber | ES_READONLY),
        LText(Str(kStrYLabel), -1, 76, 36, 10, 8),
        EditText(IDC_POINT_Y, 88, 34, 44, 12, kNumber | ES_READONLY),
        DefPushButton(Str(kStrPickupClose), IDC_PICKUP_CLOSE, 24, 52, 50, 14, WS_TABSTOP),
        PushButton(Str(kStrPickupCancel), IDCANCEL, 86, 52, 50, 14, WS_TABSTOP),
    }});

    // WS_GROUP on Freeze nodes ends the radio group, so the arrow keys move only between the Lines
    // and Shape buttons.
    RegisterDialogTemplate(IDD_LINES_STYLE_PAGE, {Str(kStrStyleCaption), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, {
        GroupBox(Str(kStrStyleCaption), -1, 8, 6, 96, 48),
        AutoRadioButton(Str(kStrStyleLines), IDC_STYLE_OPEN, 16, 20, 80, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrStyleShape), IDC_STYLE_FILLED, 16, 36, 80, 10),
        AutoCheckBox(Str(kStrFreezeNodes), IDC_FREEZE_NODES, 112, 20, 76, 10, WS_GROUP | WS_TABSTOP),
        LText(Str(kStrLineWidth), IDC_WIDTH_LABEL, 8, 68, 50, 8),
        EditText(IDC_LINE_WIDTH, 60, 66, 36, 12, kNumber),
        UpDown(IDC_LINE_WIDTH_UPDOWN, 96, 66, 10, 12, kSpin),
    }});

    // Each style radio button has its picture just to its left, and WS_GROUP on the width edit
    // ends the radio group.
    RegisterDialogTemplate(IDD_FIGURE_STYLE_PAGE, {Str(kStrStyleCaption), 0, 0, 196, 118, kPage, "MS Sans Serif", 8, {
        GroupBox(Str(kStrStyleCaption), -1, 8, 6, 120, 60),
        Control("", IDC_STYLE_OPEN_PICTURE, "STATIC", SS_BITMAP, 16, 18, 20, 20),
        AutoRadioButton(Str(kStrStyleRaised), IDC_STYLE_OPEN, 42, 23, 80, 10, WS_GROUP | WS_TABSTOP),
        Control("", IDC_STYLE_FILLED_PICTURE, "STATIC", SS_BITMAP, 16, 42, 20, 20),
        AutoRadioButton(Str(kStrStyleRecessed), IDC_STYLE_FILLED, 42, 47, 80, 10),
        LText(Str(kStrSideWidth), IDC_WIDTH_LABEL, 8, 80, 50, 8),
        EditText(IDC_LINE_WIDTH, 60, 78, 36, 12, kNumber | WS_GROUP),
        UpDown(IDC_LINE_WIDTH_UPDOWN, 96, 78, 10, 12, kSpin),
    }});
}

}  // namespace

// ---------------------------------------------------------------- pictures

void RegisterPaintedPicture(TResId id, int side, bool icon, const PicturePainter& paint)
{
    RegisterPaintedPicture(id, side, side, icon, paint);
}

namespace {

// A memory context's RestoreObjects also takes its bitmap away, so a painter
// that puts its pens back halfway would draw the rest of the picture into
// nothing; here the picture's bitmap stays until the painter is done.
class PictureDC : public TMemoryDC {
public:
    using TMemoryDC::TMemoryDC;
    // Restores only what TDC restores (pens, brushes and fonts) and skips TMemoryDC's own version.
    void RestoreObjects() override { TDC::RestoreObjects(); }
};

}  // namespace

void RegisterPaintedPicture(TResId id, int width, int height, bool icon, const PicturePainter& paint)
{
    // One plane of 24 bits per pixel.
    TBitmap bitmap(width, height, 1, 24);
    {
        // dc lives only in this block, so all painting is over before the bitmap is read out
        // below.
        PictureDC dc(bitmap);
        const TRect area(0, 0, width, height);
        // The button face background lets a picture blend with the dialog it sits on; the painter
        // draws on top of it.
        dc.FillRect(area, TBrush(TColor::SysBtnFace));
        paint(dc, area);
    }
    const std::vector<std::uint8_t> bytes = bitmap.ToDib().FileBytes();
    if (icon)
        RegisterIconResource(id, bytes.data(), bytes.size());
    else
        RegisterBitmapResource(id, bytes.data(), bytes.size());
}

namespace {

void RegisterPicture(int id, int side, bool icon, const PicturePainter& paint)
{
    RegisterPaintedPicture(id, side, icon, paint);
}

const TColor kInk(0, 0, 0);
const TColor kFillColor(0, 0, 160);

void Outline(TDC& dc, const TRect& r, bool ellipse, bool filled)
{
    // Filled shapes get the fill colour inside; unfilled ones get NULL_BRUSH, which leaves
    // whatever lies under the shape showing through.
    dc.SelectObject(TPen(kInk));
    if (filled)
        dc.SelectObject(TBrush(kFillColor));
    else
        dc.SelectStockObject(NULL_BRUSH);
    if (ellipse)
        dc.Ellipse(r);
    else
        dc.Rectangle(r);
    // Puts back the pen and brush selected above, and through PictureDC keeps the picture's bitmap
    // in place, so a painter may go on drawing after this call.
    dc.RestoreObjects();
}

// A bevelled frame: light on the top and left, dark on the bottom and
// right, swapped when recessed.
void Bevel(TDC& dc, const TRect& r, bool recessed)
{
    const TColor light(255, 255, 255);
    const TColor dark(96, 96, 96);
    // A grey face, then three 1-pixel bands, each one step further in than the last. On a 20-pixel
    // square at 2, 2, the bands run from (2,2,22,22) in to (4,4,20,20). The bottom and right lines
    // are drawn last, so they win at the two corners where they meet the top and left lines.
    dc.FillRect(r, TBrush(TColor(192, 192, 192)));
    for (int i = 0; i < 3; ++i) {
        const TRect band(r.left + i, r.top + i, r.right - i, r.bottom - i);
        dc.FillRect(TRect(band.left, band.top, band.right, band.top + 1), TBrush(recessed ? dark : light));
        dc.FillRect(TRect(band.left, band.top, band.left + 1, band.bottom), TBrush(recessed ? dark : light));
        dc.FillRect(TRect(band.left, band.bottom - 1, band.right, band.bottom), TBrush(recessed ? light : dark));
        dc.FillRect(TRect(band.right - 1, band.top, band.right, band.bottom), TBrush(recessed ? light : dark));
    }
}

void RegisterPictures()
{
    // The pictures beside choices are 24 pixels square.
    constexpr int kPicture = 24;
    // Shrinks a rectangle by `by` on every side: inset by 3, a 24-pixel area becomes (3,3,21,21),
    // an 18-pixel shape.
    const auto inset = [](const TRect& area, int by) {
        return TRect(area.left + by, area.top + by, area.right - by, area.bottom - by);
    };
    RegisterPicture(kFramePictureRaised, kPicture, false, [&](TDC& dc, const TRect& a) { Bevel(dc, inset(a, 2), false); });
    RegisterPicture(kFramePictureRecessed, kPicture, false, [&](TDC& dc, const TRect& a) { Bevel(dc, inset(a, 2), true); });
    RegisterPicture(kCirclePictureUnfilled, kPicture, false,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 3), true, false); });
    RegisterPicture(kCirclePictureFilled, kPicture, false,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 3), true, true); });
    RegisterPicture(kRectanglePictureUnfilled, kPicture, false,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 3), false, false); });
    RegisterPicture(kRectanglePictureFilled, kPicture, false,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 3), false, true); });
    // Each fill mode as it fills its element at two thirds of the tag's range.
    for (int mode = 0; mode < kFillModeCount; ++mode) {
        // The lambda may capture the loop's mode by reference, because RegisterPaintedPicture
        // calls the painter before it returns.
        RegisterPicture(kFillModePicture0 + mode, kPicture, false, [&](TDC& dc, const TRect& a) {
            const TRect box = inset(a, 3);
            dc.FillRect(box, TBrush(TColor(255, 255, 255)));
            // White box first, then the fill colour over the part that TDynFill::FillPart returns
            // for mode and a fraction of 2/3.
            dc.FillRect(TDynFill::FillPart(box, mode, 2.0 / 3.0), TBrush(kFillColor));
            Outline(dc, box, false, false);
        });
    }

    constexpr int kIcon = 32;
    // The icons are 32 pixels square; this one is a polyline through four fixed nodes, drawn with
    // a 2-pixel pen.
    RegisterPicture(kLinesSheetIcon, kIcon, true, [&](TDC& dc, const TRect&) {
        const TPoint nodes[] = {{4, 26}, {12, 8}, {20, 20}, {28, 5}};
        dc.SelectObject(TPen(kInk, 2));
        dc.Polyline(nodes, 4);
        dc.RestoreObjects();
    });
    RegisterPicture(kRectangleSheetIcon, kIcon, true,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 5), false, true); });
    RegisterPicture(kCircleSheetIcon, kIcon, true,
                    [&](TDC& dc, const TRect& a) { Outline(dc, inset(a, 5), true, true); });
    RegisterPicture(kFrameSheetIcon, kIcon, true, [&](TDC& dc, const TRect& a) { Bevel(dc, inset(a, 4), false); });
    // The text sheets and the font dialog show what their tool buttons show.
    const auto lettering = [&](const char* text, int height) {
        // The painter returned here outlives the call to lettering, so it keeps text and height by
        // value.
        return [text, height](TDC& dc, const TRect& a) {
            // A negative height asks for the character height in pixels, leaving out the internal
            // leading.
            dc.SelectObject(TFont("Sans Serif", -height, 0, 0, 0, FW_BOLD));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(kInk);
            TRect box = a;
            // DT_VCENTER takes effect only together with DT_SINGLELINE.
            dc.DrawText(text, -1, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc.RestoreObjects();
        };
    };
    RegisterPicture(kFormatTextSheetIcon, kIcon, true, lettering("A", 26));
    RegisterPicture(kTagDisplaySheetIcon, kIcon, true, lettering("123", 14));
    RegisterPicture(kFontDialogIcon, kIcon, true, lettering("Fa", 20));
}

}  // namespace

void RegisterElementPageTemplates()
{
    // The flag is set before any registration work, so a call that comes in while the templates
    // are still being built returns at once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterPageTemplates();
    RegisterPictures();
}
