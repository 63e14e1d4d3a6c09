#include "plintvlr/shell/status_line.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/places_string_ids.h"
#include "platform/gdi/font.h"
#include "platform/ui/text_gadget.h"

#include <cstdlib>
#include <cstring>

namespace {

TStatusLine* programStatusLine = nullptr;

// The panes hold a signed seven-digit figure whole; digits are wider than the
// font's average character, hence the room beyond eight characters.
constexpr UINT kPaneChars = 10;

// A right-aligned label with room for its whole text: capitals are wider
// than the font's average character.
TTextGadget* Label(int stringId)
{
    const char* text = Str(stringId);
    return new TTextGadget(0, TGadget::None, TTextGadget::Right, static_cast<UINT>(std::strlen(text)) + 2, text);
}

TTextGadget* Pane(int id)
{
    return new TTextGadget(id, TGadget::None, TTextGadget::Left, kPaneChars);
}

// A font's height in points for the bar (8 points when it gives none).
int PointSize(const LOGFONT& font)
{
    return font.lfHeight == 0 ? 8 : (std::abs(font.lfHeight) * 72 + 48) / 96;
}

}  // namespace

TStatusLine::TStatusLine(TWindow* parent, TGadget::TBorderStyle borderStyle, UINT modeIndicators, const TFont* font)
    : TStatusBar(parent, borderStyle, modeIndicators)
{
    if (font) {
        const LOGFONT& lf = font->GetObject();
        SetFont(lf.lfFaceName[0] ? lf.lfFaceName : nullptr, PointSize(lf));
    }
    Insert(*new TSeparatorGadget(6));
    Insert(*Label(kStrStatusModelLabel));
    Insert(*Pane(IDG_MODEL));
    Insert(*new TSeparatorGadget(6));
    Insert(*Label(kStrStatusUsedLabel));
    Insert(*Pane(IDG_USED));
    Insert(*new TSeparatorGadget(6));
    Insert(*Label(kStrStatusFreeLabel));
    Insert(*Pane(IDG_FREE));
}

TStatusLine::~TStatusLine()
{
    if (programStatusLine == this)
        programStatusLine = nullptr;
}

void TStatusLine::SetupWindow()
{
    TStatusBar::SetupWindow();
    programStatusLine = this;
}

void TStatusLine::CleanupWindow()
{
    // A status line without its window shows nothing: the setters stop here.
    if (programStatusLine == this)
        programStatusLine = nullptr;
    TStatusBar::CleanupWindow();
}

TStatusLine* TStatusLine::GetStatusLine()
{
    return programStatusLine;
}

const char* TStatusLine::ModelText(int panelType)
{
    const int id = PanelModelOf(panelType).GetShortModelCodeId();
    return id ? Str(id) : "";
}

void TStatusLine::SetModel(int panelType)
{
    if (programStatusLine)
        programStatusLine->SetPaneText(IDG_MODEL, ModelText(panelType));
}

void TStatusLine::SetUsedText(const char* text)
{
    if (programStatusLine)
        programStatusLine->SetPaneText(IDG_USED, text ? text : "");
}

void TStatusLine::SetFreeText(const char* text)
{
    if (programStatusLine)
        programStatusLine->SetPaneText(IDG_FREE, text ? text : "");
}
