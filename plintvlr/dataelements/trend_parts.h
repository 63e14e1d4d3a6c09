#pragma once
// The pieces a trend recorder is drawn and stored as: one-line text boxes
// (a fixed label, or a tag field the panel fills at run time), each with its
// bevelled frame, and tick scales. Every piece draws itself on the page and
// writes itself into, or reads itself from, the recorder's record: frames
// and scales as field records of types 14 and 15, labels as text-element
// records and tag fields as tag-display records, so that the panel renders
// them with its ordinary text code.
//
// Geometry is in page units (1/20 pixel, y down). The character cell is that
// of panel font 0. Readers take back only what the owner's layout does not
// set itself: colours, and the texts and size multipliers of labels.

#include "plintvlr/elements/clr_frame.h"
#include "plintvlr/elements/panel_text.h"
#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"

#include "platform/base/geometry.h"

#include <cstdint>
#include <string>

class TDC;

// A text box of one line.
class TTextRect {
public:
    TTextRect() = default;
    // Stores the fields, then places the box (SetPosition).
    TTextRect(int justification, bool horizontal, const TPoint& topLeft, int extent, const TSize& size, int color);

    // The box from its top-left corner and its extent along the text; one
    // line thick across.
    void SetPosition(const TPoint& topLeft, int extent);
    // The same from the bottom-left corner.
    void SetPositionFromBottom(const TPoint& bottomLeft, int extent);
    // The multipliers; the box keeps its top-left corner and becomes one
    // line of the new height thick.
    void SetTextSize(int x, int y);
    TSize GetTextSize() const { return {sizeX, sizeY}; }

    // One character along the text, and one line across it, in page units.
    long long CharWidth() const;
    long long LineThickness() const;
    // The box's length along the text.
    int Extent() const { return horizontal ? rect.Width() : rect.Height(); }
    // How many whole characters of a text of that length fit the box.
    int FittingCharacters(std::size_t length) const;
    // The part of the box the text occupies: whole characters only, placed
    // by the justification. A box of no extent gives an empty part.
    TRect GetTextRect(const std::string& text) const;

    TRect rect;
    int sizeX = 1;
    int sizeY = 1;
    std::uint8_t color = 4;
    // 0 at the start of the text's direction (left; bottom when vertical),
    // 1 centred, 2 at the end.
    int justification = 0;
    bool horizontal = true;

protected:
    // Draws the characters of the text that fit, kept as a picture between
    // paints.
    void DrawText(TDC& dc, const std::string& text, TPanelTextPicture& picture) const;
};

// A fixed text in a text box.
class TLabelText : public TTextRect {
public:
    TLabelText() = default;
    TLabelText(const std::string& text, int justification, bool horizontal, const TPoint& topLeft, int extent,
               const TSize& size, int color);

    void Draw(TDC& dc) const;
    // A text-element record of the characters that fit, in font 0 and the
    // label's colour, with its multipliers.
    bool Write(RecordWriter& out) const;
    // Takes back the text (at most 32 characters), the colour (colour
    // panels), the orientation and the multipliers.
    bool Read(RecordReader& in);

    std::string text;

private:
    mutable TPanelTextPicture picture_;
};

// A label with its frame (not inside, one pixel wide).
class TFrameLabel : public TLabelText {
public:
    TFrameLabel() = default;
    TFrameLabel(const std::string& text, int frameStyle, int justification, bool horizontal, const TPoint& topLeft,
                int extent, const TSize& size, int frameColor, int textColor);

    void Draw(TDC& dc) const;
    bool Write(RecordWriter& out) const;
    bool Read(RecordReader& in);

    TClrFrame frame{0, false, 1, 9};
};

// A tag field: a text box that shows one property of a tag, "TG" its name
// or "UN" its units.
class TPointText : public TTextRect {
public:
    TPointText() = default;
    TPointText(std::uint16_t tag, const char* code, int justification, bool horizontal, const TPoint& topLeft,
               int extent, const TSize& size, int color);

    // The name of the tag, or the units of an existing analog tag; else
    // empty. Used for drawing and sizing only.
    std::string GetDisplayText() const;
    // Whether the project holds the tag whose text the field shows.
    bool HasTag() const;
    void Draw(TDC& dc) const;
    // The reference "A0012.TG,05,00" (kind, number, code, characters that
    // fit) as a tag-display record in font 0 and the field's colour.
    bool Write(RecordWriter& out) const;
    // Takes back only the colour and the multipliers.
    bool Read(RecordReader& in);

    std::uint16_t tag = 0;
    std::string code;

private:
    // The text the field is sized by: the shown text, or, while the project
    // lacks the tag, as many characters as the stored field made room for,
    // so that a field read and written again keeps its bytes.
    std::string SizingText() const;

    mutable TPanelTextPicture picture_;
    // The characters of the field as read, for the tag it was read with
    // (-1: not read).
    int readWidth_ = -1;
    std::uint16_t readTag_ = 0;
};

// A tag field with its frame (not inside, one pixel wide).
class TFramePoint : public TPointText {
public:
    TFramePoint() = default;
    TFramePoint(std::uint16_t tag, const char* code, int frameStyle, int justification, bool horizontal,
                const TPoint& topLeft, int extent, const TSize& size, int frameColor, int textColor);

    void Draw(TDC& dc) const;
    bool Write(RecordWriter& out) const;
    bool Read(RecordReader& in);

    TClrFrame frame{0, false, 1, 9};
};

// A tick scale: n divisions of `step` pixels, ticks of `tick` pixels.
class TScale {
public:
    static constexpr std::uint16_t kRecordType = 15;

    TScale() = default;
    TScale(int side, int divisions, int step, int tick, int color)
        : side(side), divisions(divisions), step(step), tick(tick), color(static_cast<std::uint8_t>(color))
    {
    }

    // Width and height in page units.
    TSize GetSize() const;
    TRect GetRect() const;
    // Full at 0 and n, three quarters at n / 2, half elsewhere (page units).
    int GetTickLength(int i) const;
    void Draw(TDC& dc) const;
    // The scale record: colour (1 on monochrome panels), divisions, side;
    // the rectangle in panel pixels; a 1.
    bool Write(RecordWriter& out) const;
    // Reads a scale record and takes only its colour.
    bool Read(RecordReader& in);

    int x = 0;
    int y = 0;
    // 0 vertical, ticks right; 1 horizontal, ticks down; 2 vertical, ticks
    // left; 3 horizontal, ticks up.
    int side = 0;
    int divisions = 10;
    int step = 2;
    int tick = 6;
    std::uint8_t color = 0;
};

// Helpers of the recorder's records: a field record of `type` at the
// reader's position read into byte fields of the given sizes (absent bytes
// zero); false, with the reader failed, for another type or a damaged record.
struct TrendFieldSpec {
    int field;
    std::uint8_t* data;
    std::uint16_t size;
};
bool ReadTrendFields(RecordReader& in, std::uint16_t type, std::initializer_list<TrendFieldSpec> bytes,
                     std::uint16_t* words = nullptr, std::uint16_t wordCount = 0);

// Stored y of a bottom edge: counted in pixels from the bottom of the screen.
std::uint16_t StoredBottom(int bottom);
