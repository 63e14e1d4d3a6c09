#pragma once
// A message display: it names one message table and one tag, so that the
// panel shows the message of that table which belongs to the tag's value.
// In the editor it shows the table's messages themselves: the first one
// normally, and while the canvas animates each in turn in its colour. It is
// a text element: orientation, justification and size multipliers 1-6 as the
// text style page edits them.
//
// The texts are a preview copied from the project's message tables whenever
// the element is read, duplicated or given another table; the record keeps
// only the table number, the tag and the layout. A table that does not exist
// or has no entries shows the text "Message".
//
// Record: a field record of type 9 written without options (trailing zeros
// cut, all-zero fields left out):
//   byte field 1   the table number, 4 bytes little-endian
//   word field 1   the tag index, 0x8000 added for a digital tag
//   byte field 2   size x << 4 | size y
//   byte field 4   1 for vertical text
//   byte field 5   u16 x of the left edge; u16 stored y of the top edge of
//                  horizontal text, the bottom edge of vertical text
//                  (screen height - y + the panel's vertical origin)
//   byte field 6   the position dynamic's X and Y offsets, two i16
//   word field 6   its X and Y tags
//   byte field 7   colour panels: the colour-by-tag attribute's background
//   byte field 8   the font number
//   byte field 9   u16 extent along the text, u16 across it (pixels), u8
//                  justification; the extents are written for the panel and
//                  not read back

#include "plintvlr/elements/panel_text.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/text_style.h"
#include "platform/base/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

class MessageElem : public SizeRect, public TTextStyle {
public:
    static constexpr std::uint16_t kRecordType = 9;
    static constexpr UINT kTool = 10109;
    static constexpr const char* kSheetKind = "message display";
    static constexpr int kMaxMultiplier = 6;
    static constexpr std::uint16_t kDigitalTag = 0x8000;
    static constexpr std::uint16_t kTagIndexMask = 0x3FFF;

    // The element the page reader fills: the default text, the default font.
    MessageElem();
    // A new element placed with the tool: analog tag 1, table 1, its
    // multipliers from the dragged box.
    MessageElem(const TPoint& a, const TPoint& b);
    MessageElem(const MessageElem& other);
    ~MessageElem() override;

    // --- Element slots ---------------------------------------------------
    TRect SnapToGrid(int handle, const TSize& offset) override;
    TSize GetMinSize() const override;
    TSize GetMaxSize() const override;
    TSize GetSizeStep(bool dragged) const override;
    // Refused (empty rectangle) for horizontal text too long for the
    // screen's height.
    TRect ToggleOrientation() override;
    void Draw(TDC& dc) override;
    std::unique_ptr<SizeRect> Clone() const override;
    bool ReadRecord(RecordReader& in) override;
    bool WriteRecord(RecordWriter& out) const override;
    // Opens the sheet registered under kSheetKind (element_sheets.h).
    void Edit(TWindow* parent) override;
    void Describe(int number, ReportLines& lines, int subnumber) const override;
    std::unique_ptr<SizeRect> Duplicate() const override;
    std::uint16_t GetTag() const override;
    // Its tag and its message table.
    void NoteUses(const UseNote& note) const override;
    std::string GetTypeName() const override;
    bool SetFont(int fontNumber) override;
    bool HasDynamics() const override;

    // --- Text style --------------------------------------------------------
    bool GetHorizontal() const override { return horizontal_; }
    TRect SetHorizontal(bool horizontal) override;
    TSize GetTextSize() const override { return {sizeX_, sizeY_}; }
    // Within 1 and GetMaxTextSize; the rectangle follows from its left and
    // bottom edges, kept on the screen.
    TRect SetTextSize(int x, int y) override;
    int GetJustify() const override { return justify_; }
    TRect SetJustify(int justify) override;

    // --- The message table -----------------------------------------------
    // Takes the texts and colours of table `table` of the open project (the
    // default text for table 0, a missing table or one without entries); the
    // number becomes the element's table either way. The size multipliers
    // are applied again.
    void LoadTable(std::int32_t table);
    // The one text "Message": colour 0 on monochrome and 1 on colour panels.
    void SetDefaultText();
    // The largest multipliers that keep the texts on the screen, each 1-6.
    TSize GetMaxTextSize() const;
    // The multipliers the rectangle holds, each 1-6.
    TSize SizeFromRect() const;
    // The table's name in the project; "no tag" when it does not exist.
    std::string GetTableName() const;

    std::int32_t GetTable() const { return table_; }
    const std::vector<std::string>& GetTexts() const { return texts_; }
    // One entry flag per text; on colour panels its low four bits are a
    // palette index.
    const std::vector<std::uint16_t>& GetMessageColors() const { return colors_; }
    int GetColumns() const { return columns_; }
    int GetLines() const { return lines_; }
    std::uint16_t GetTagIndex() const { return tag_; }
    bool IsAnalog() const { return analog_; }
    // Index = id & 0x3FFF; analog while bit 15 is clear.
    void SetTagId(std::uint16_t id);
    // The index-th text as drawn: cut at each "\r" (it and the character
    // after it dropped), each line cut to one screen line.
    std::string GetShownText(std::size_t index) const;

private:
    TSize Cell() const;
    TRect ApplyTextSize();
    void Measure(const std::string& text);

    std::int32_t table_ = 0;
    std::vector<std::string> texts_;
    std::vector<std::uint16_t> colors_;
    std::uint16_t tag_ = 0;
    bool analog_ = true;
    bool horizontal_ = true;
    int columns_ = 1;
    int lines_ = 1;
    int sizeX_ = 1;
    int sizeY_ = 1;
    int justify_ = 0;
    // One laid-out picture per text, so a redraw does not lay texts out again.
    std::vector<TPanelTextPicture> pictures_;
};

// The message display kind: field-record type 9, the Message tool.
void RegisterMessageElemKind();
