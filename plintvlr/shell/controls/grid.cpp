// The grid's building: its window class, its parts and rows, its fonts and
// sizes, and the laying out once every window exists. Its rows, parts,
// painting and cell editing each have a file of their own (grid_*.cpp).

#include "plintvlr/shell/controls/grid.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_surface.h"
#include "plintvlr/shell/controls/grid_cells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Both constructors put this style on the grid window, and CreateWidget puts it on again, keeping
// only WS_DISABLED from whatever style was set in the meantime.
constexpr DWORD kGridWindowStyle = 0x5401000B;

// The grid a template names when no grid object claims the item: no rows.
class TEmptyGrid : public TrmtGrid {
public:
    // One column and style 0, so BuildParts makes only the cell area and an untitled header part,
    // with no scroll bars or row titles. No row is ever added, so Arrange returns false at once.
    TEmptyGrid(TWindow* parent, int id) : TrmtGrid(parent, id, 1, 0)
    {
        SetWindowLifetime(true);
    }
    // Null means no value, so every cell of this grid shows nothing.
    TCellValue GetCellText(int, int) override { return nullptr; }
    void SetCellText(int, int, TCellValue) override {}
};

// The factory given to RegisterWindowClass. It receives the parent and the template item's id.
TWindow* MakeEmptyGrid(TWindow* parent, int id)
{
    return new TEmptyGrid(parent, id);
}

// The column-resize cursor: a double arrow across a bar, hot spot in the middle.
const char kResizeCursor[] =
    "/* XPM */\n"
    "static const char* cursor[] = {\"16 16 3 1\", \"  c None\", \". c #000000\", \"X c #FFFFFF\",\n"
    "\"                \",\n"
    "\"      X  X      \",\n"
    "\"      X..X      \",\n"
    "\"      X..X      \",\n"
    "\"   X  X..X  X   \",\n"
    "\"  X.XXX..XXX.X  \",\n"
    "\" X............X \",\n"
    "\"X..............X\",\n"
    "\" X............X \",\n"
    "\"  X.XXX..XXX.X  \",\n"
    "\"   X  X..X  X   \",\n"
    "\"      X..X      \",\n"
    "\"      X..X      \",\n"
    "\"      X  X      \",\n"
    "\"                \",\n"
    "\"                \",\n"
    "};\n";

// A step function of the text height: below 8 gives 5, 8–11 gives 6, 12–15 gives 7, 16–19 gives 8,
// and 20 or more gives 9. Arrange adds it to the height to get the smallest row, e.g. 13 + 7 + 1 =
// 21.
int PadFor(int textHeight)
{
    return textHeight < 8 ? 5 : textHeight < 12 ? 6 : textHeight < 16 ? 7 : textHeight < 20 ? 8 : 9;
}

// Measures on a screen DC that exists only for this call; the metrics are returned by value.
TEXTMETRIC MetricsOf(const TFont& font)
{
    TScreenDC dc;
    dc.SelectObject(font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(tm);
    return tm;
}

// The pixel width of `text` as this font draws it on the screen.
int TextWidth(const TFont& font, const char* text)
{
    TScreenDC dc;
    dc.SelectObject(font);
    return dc.GetTextExtent(text).cx;
}

}  // namespace

// The function-local static runs the lambda once per process, so each grid's construction can call
// this again at no cost.
void RegisterGridClass()
{
    static const bool registered = [] {
        RegisterWindowClass("TrmtGrid32", &MakeEmptyGrid);
        // `sizeof - 1` leaves out the array's terminating NUL.
        RegisterCursorResource(kGridResizeCursor, kResizeCursor, sizeof kResizeCursor - 1, 7, 7);
        return true;
    }();
    (void)registered;
}

// ================================================================ TrmtGrid: building

const TResponseTable TrmtGrid::Responses{&TControl::Responses, {
    OnMessage<&TrmtGrid::EvKillFocus>(WM_KILLFOCUS),
    OnMessage<&TrmtGrid::EvSetFocus>(WM_SETFOCUS),
    OnMessage<&TrmtGrid::EvWindowPosChanging>(WM_WINDOWPOSCHANGING),
}};

TrmtGrid::TrmtGrid(TWindow* parent, int resourceId, int columns, UINT style, TModule* module)
    : TControl(parent, resourceId, module)
{
    RegisterGridClass();
    Attr.Style = kGridWindowStyle;
    // Only the part objects are made here; their windows are created later, in Arrange.
    BuildParts(columns, style);
}

TrmtGrid::TrmtGrid(TWindow* parent, int id, int x, int y, int w, int h, int columns, UINT style, TModule* module)
    : TControl(parent, id, "", x, y, w, h, module)
{
    RegisterGridClass();
    Attr.Style = kGridWindowStyle;
    BuildParts(columns, style);
}

// Clears every row that names `cell`, so neither the destructor nor any later code calls into it.
// The rows keep their control_.
void TrmtGrid::ForgetCell(TGridCell* cell)
{
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->cell_ == cell)
            row->cell_ = nullptr;
    }
}

TrmtGrid::~TrmtGrid()
{
    // The window goes while the rows are still there to answer its last
    // messages; cells that outlive the grid (never laid out into it) forget it.
    if (IsWindow())
        Destroy(0);
    // Cleared before the rows are deleted, so nothing can reach a row through currentRow_ after it
    // is freed.
    currentRow_ = nullptr;
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->cell_)
            row->cell_->SetGrid(nullptr);
    }
    for (TGridRow* row = firstRow_; row;) {
        // The link is read before the delete, because the row is gone afterwards.
        TGridRow* next = row->next_;
        delete row;
        row = next;
    }
}

void TrmtGrid::BuildParts(int columns, UINT style)
{
    // Clamped to 0..kGridMaxColumns: 7 becomes 5, and -1 becomes 0.
    columnCount_ = std::clamp(columns, 0, kGridMaxColumns);
    style_ = style;
    client_ = new TGridClient(this);
    title_ = new TGridTitle(this, style & GS_TITLE);
    if (style & GS_VSCROLL)
        vScroll_ = new TGridVScroll(this);
    if (style & GS_HSCROLL)
        hScroll_ = new TGridHScroll(this);
    if (style & GS_ROWTITLES)
        bar_ = new TGridVerticalBar(this);
    // A missing bar counts as zero width or height, so layout sums need no test for it.
    vScrollW_ = vScroll_ ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    hScrollH_ = hScroll_ ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    std::strncpy(defaultFont_.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    TScreenDC screen;
    // An 8-point height in pixels: at 96 pixels per inch, MulDiv(8, 96, 72) gives 11.
    defaultFont_.lfHeight = MulDiv(8, screen.GetDeviceCaps(LOGPIXELSY), 72);
    defaultFont_.lfWeight = FW_NORMAL;
}

QWidget* TrmtGrid::CreateWidget(QWidget* parent)
{
    Attr.Style = kGridWindowStyle | (Attr.Style & WS_DISABLED);
    return TControl::CreateWidget(parent);
}

bool TrmtGrid::Create()
{
    // Arrange does nothing when the window is missing, so it only runs once creation has
    // succeeded.
    if (!TControl::Create())
        return false;
    Arrange();
    return true;
}

void TrmtGrid::SetupWindow()
{
    TControl::SetupWindow();
    // A grid of a dialog template is set up without Create.
    Arrange();
}

void TrmtGrid::AddRow(TControl* control, const char* title, int alignment)
{
    auto* row = new TGridRow(this, control, title, alignment);
    // The index counts the shown rows that come before this one. With three rows added and one
    // collapsed, the new row gets index 2.
    row->index_ = rowCount_ - collapsedRows_;
    row->previous_ = lastRow_;
    if (lastRow_)
        lastRow_->next_ = row;
    else
        firstRow_ = row;
    lastRow_ = row;
    // The order matters: the numeric kinds are edits too.
    if (dynamic_cast<TGUShortEdit*>(control))
        row->kind_ = gkUShort;
    else if (dynamic_cast<TGOctalUShortEdit*>(control))
        row->kind_ = gkOctal;
    else if (dynamic_cast<TGHexUShortEdit*>(control))
        row->kind_ = gkHex;
    else if (dynamic_cast<TGEdit*>(control))
        row->kind_ = gkEdit;
    else if (dynamic_cast<TGComboBox*>(control))
        row->kind_ = gkCombo;
    else if (dynamic_cast<TGStatic*>(control))
        row->kind_ = gkStatic;
    // Null when the control is not a TGridCell. If no cast above matched, the row keeps the
    // default kind gkEdit.
    row->cell_ = dynamic_cast<TGridCell*>(control);
    if (row->cell_)
        row->cell_->SetGrid(this);
    ++rowCount_;
    // Before layout, Arrange reparents and hides every row. A row added afterwards gets the same
    // treatment here, and the parts are repainted.
    if (laidOut_ && control) {
        control->SetParent(client_);
        if (!control->IsWindow())
            control->Create();
        HideCell(row);
        Invalidate();
        client_->Invalidate();
        if (bar_)
            bar_->Invalidate();
    }
}

TGridRow* TrmtGrid::FindRow(int rowId) const
{
    // A linear search that returns the first row whose control has this window id. Rows without a
    // control are skipped, and the result is null when none matches.
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->control_ && row->control_->GetId() == rowId)
            return row;
    }
    return nullptr;
}

TGridRow* TrmtGrid::FindRowByControl(const TWindow* control) const
{
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        // A null control matches nothing, not the rows that have no control.
        if (control && row->control_ == control)
            return row;
    }
    return nullptr;
}

TGridRow* TrmtGrid::FindRowByWindow(HWND window) const
{
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (window && row->control_ && row->control_->GetHandle() == window)
            return row;
    }
    return nullptr;
}

void TrmtGrid::SetRowTitle(int rowId, const char* title)
{
    if (TGridRow* row = FindRow(rowId))
        row->SetTitle(title);
}

void TrmtGrid::SetTitleFont(const char* face, int height, int weight, bool italic)
{
    // This only takes effect before the window exists. Arrange turns the description into a font
    // once, the first time it lays out.
    if (IsWindow())
        return;
    // The first call starts from the grid's default description.
    if (!titleFontDesc_)
        titleFontDesc_ = std::make_unique<LOGFONT>(defaultFont_);
    if (face && *face) {
        std::strncpy(titleFontDesc_->lfFaceName, face, LF_FACESIZE - 1);
        titleFontDesc_->lfFaceName[LF_FACESIZE - 1] = '\0';
    }
    if (height)
        titleFontDesc_->lfHeight = height;
    // Weight and italic are always replaced; face and height are replaced only when they are
    // given.
    titleFontDesc_->lfWeight = weight;
    titleFontDesc_->lfItalic = italic ? 1 : 0;
}

void TrmtGrid::SetColumnCount(int count)
{
    columnCount_ = std::clamp(count, 0, kGridMaxColumns);
    // The current column is moved back inside the range: current 4 with a count of 3 becomes 2,
    // and a count of 0 gives 0.
    if (columnCount_ <= currentColumn_)
        currentColumn_ = std::max(columnCount_ - 1, 0);
}

void TrmtGrid::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < columnCount_)
        ResizeColumn(column, width - widths_[column], 0);
}

void TrmtGrid::SetRowHeight(int height)
{
    if (height == 0)
        return;
    // One pixel more than asked is stored. For example, a height of 19 with a client height of 200
    // gives rowHeight_ 20 and 10 page rows.
    rowHeight_ = height + 1;
    SetPageRows(clientH_ / rowHeight_);
}

int TrmtGrid::GetColumnWidth(int column) const
{
    // The bound is kGridMaxColumns, not columnCount_, so columns past the count return whatever
    // was last stored there.
    return column >= 0 && column < kGridMaxColumns ? widths_[column] : 0;
}

int TrmtGrid::GetColumnLeft(int column) const
{
    return column >= 0 && column < kGridMaxColumns ? lefts_[column] : 0;
}

const TFont& TrmtGrid::MeasureFont() const
{
    // A default-constructed font, kept for the rest of the program, for when neither the title
    // font nor the grid font exists yet.
    static const TFont fallback;
    if (titleFont_)
        return *titleFont_;
    if (gridFont_)
        return *gridFont_;
    return fallback;
}

int TrmtGrid::TitleHeightFromFonts() const
{
    if (!(style_ & GS_TITLE))
        return 0;
    int height;
    // Order of preference: the title font, the title description, the grid font, then the default
    // description.
    if (titleFont_)
        height = MetricsOf(*titleFont_).tmHeight;
    else if (titleFontDesc_)
        height = MetricsOf(TFont(*titleFontDesc_)).tmHeight;
    else if (gridFont_)
        height = MetricsOf(*gridFont_).tmHeight;
    else
        height = MetricsOf(TFont(defaultFont_)).tmHeight;
    // A tmHeight of 13 gives 19; a tmHeight of 3 gives the floor of 10.
    return std::max(10, height + 6);
}

int TrmtGrid::BarWidthFromFonts() const
{
    // Only called when bar_ exists, as Arrange checks first.
    const TFont font = titleFont_ ? *titleFont_ : gridFont_ ? *gridFont_ : TFont(defaultFont_);
    int width;
    if (bar_->GetCharCount() > 0) {
        // For example, 4 characters with "W" 11 pixels wide gives 51.
        width = bar_->GetCharCount() * TextWidth(font, "W") + 7;
    } else {
        // The widest title in the font, which need not be the one of most characters.
        int widest = 0;
        for (TGridRow* row = firstRow_; row; row = row->next_)
            widest = std::max(widest, TextWidth(font, row->title_.c_str()));
        width = widest + 7;
    }
    // Never narrower than 16 pixels, so rows without titles still leave a bar.
    return std::max(16, width);
}

void TrmtGrid::CreateGridFont()
{
    gridFont_ = std::make_unique<TFont>(defaultFont_);
    // The font is passed as a TFont pointer in wParam, first to the grid and then to each row's
    // control.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gridFont_.get()));
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (row->control_)
            row->control_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetRowFont(row->GetId())));
    }
}

void TrmtGrid::CreateTitleFont()
{
    if (titleFontDesc_)
        titleFont_ = std::make_unique<TFont>(*titleFontDesc_);
}

const TFont* TrmtGrid::GetRowFont(int rowId)
{
    const TGridRow* row = FindRow(rowId);
    // Before CreateGridFont has run, this can return null.
    return row && row->font_ ? row->font_.get() : gridFont_.get();
}

bool TrmtGrid::Arrange()
{
    if (!firstRow_)
        return false;
    // arranging_ blocks re-entry while parts are being created, since a part tells the grid when
    // its window exists.
    if (!IsWindow() || arranging_)
        return laidOut_;
    arranging_ = true;
    for (TWindow* part : std::initializer_list<TWindow*>{client_, title_, vScroll_, hScroll_, bar_}) {
        if (part && !part->IsWindow())
            part->Create();
    }
    arranging_ = false;
    if (laidOut_)
        return true;
    // Layout happens only once every part and every row's control has a window. A false return
    // leaves laidOut_ unset, so a later call tries again.
    for (TWindow* part : std::initializer_list<TWindow*>{client_, title_, vScroll_, hScroll_, bar_}) {
        if (part && !part->IsWindow())
            return false;
    }
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        if (!row->control_ || !row->control_->IsWindow())
            return false;
    }
    laidOut_ = true;

    if (!gridFont_) {
        CreateGridFont();
        if (titleFontDesc_)
            CreateTitleFont();
    }
    int width0 = 0;
    for (TGridRow* row = firstRow_; row; row = row->next_) {
        const int h = row->cell_ ? row->cell_->GetDesiredHeight() : row->control_->Attr.H;
        // Because the stored height is one above the asked height, `<=` still raises it when they
        // are equal. Every row's height therefore ends strictly below rowHeight_.
        if (rowHeight_ <= h)
            SetRowHeight(h);
        width0 = std::max(width0, row->cell_ ? row->cell_->GetDesiredWidth() : row->control_->Attr.W);
        row->control_->SetParent(client_);
        HideCell(row);
    }
    const int t = MetricsOf(*gridFont_).tmHeight;
    const int r = t + PadFor(t) + 1;
    // The smallest row comes from the text: t = 13 gives r = 21, which makes rowHeight_ 22 unless
    // it is already above 21.
    if (rowHeight_ <= r)
        SetRowHeight(r);
    columnsWidth_ = 0;
    // Every column starts at the widest desired width, with the lefts adding up: a width of 80
    // over 3 columns gives lefts 0, 80 and 160, and columnsWidth_ 240.
    for (int c = 0; c < columnCount_; ++c) {
        widths_[c] = width0;
        lefts_[c] = columnsWidth_;
        columnsWidth_ += width0;
    }
    if (vScroll_) {
        // lastRow_ is not null here because firstRow_ was checked. The range's top is never below
        // 0.
        vScroll_->SetRange(0, std::max(0, lastRow_->index_ - 1));
        vScroll_->SetPosition(0);
    }
    if (hScroll_) {
        hScroll_->LineMagnitude = LOWORD(static_cast<std::uintptr_t>(GetDialogBaseUnits()));
        hScroll_->TScrollBar::SetPosition(0);
    }
    // Recorded only once, at the first layout.
    if (initial_ == TRect())
        initial_ = TRect(Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H);
    titleH_ = TitleHeightFromFonts();
    if (bar_ && barW_ == 0)
        barW_ = BarWidthFromFonts();
    // The number of rows that fit: with Attr.H 200, titleH_ 19 and rowHeight_ 22, (200 - 23) / 22
    // gives 8.
    int rows = (Attr.H - (titleH_ + 4)) / rowHeight_;
    int width = barW_ + columnsWidth_ + 4;
    if (vScroll_ && ShownRows() > rows)
        width += vScrollW_;
    width = std::min(width, Attr.W);
    rows = std::min(rows, ShownRows());
    // Continuing the example: 19 + 8 × 22 + 4 gives 199. Fewer shown rows shrink this further.
    int height = titleH_ + rows * rowHeight_ + 4;
    // Centres the fitted width inside the original rectangle: a width of 260 in 300 puts the grid
    // 20 pixels in from Attr.X.
    int x = Attr.X + (Attr.W - width) / 2;
    if (!(style_ & GS_FITHEIGHT))
        height = Attr.H;
    if (!(style_ & GS_FITWIDTH)) {
        width = Attr.W;
        x = Attr.X;
    }
    SetWindowPos(nullptr, x, Attr.Y, width, height, SWP_NOZORDER);
    // If the focus is already on the grid, the first row becomes current now that the cells can be
    // placed.
    if (HasFocus())
        FirstRow();
    return true;
}
