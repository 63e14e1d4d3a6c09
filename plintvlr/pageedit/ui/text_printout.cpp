#include "plintvlr/pageedit/ui/text_printout.h"

#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/shell/printing_string_ids.h"
#include "platform/gdi/print_dc.h"

#include <algorithm>
#include <string>

TextPrintout::TextPrintout(const char* title, int pageNumber, const SizeRectArray& elements)
    : TextPagePrintout(title, pageNumber, kStrPrintKindText),
      bodyFont_("Times New Roman", 13, 0, 0, 0, FW_NORMAL)
{
    lines_.reserve(101);
    ReportLines described;
    for (int i = 0; i < elements.Count(); ++i) {
        described.clear();
        elements[i]->Describe(i + 1, described, 0);
        for (const std::string& line : described)
            AddLinesOf(line);
    }
}

// A text of several lines describes itself with its line breaks in it; a
// printed line would run them together, so each goes on a line of its own.
void TextPrintout::AddLinesOf(std::string_view text)
{
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines_.emplace_back(text);
            return;
        }
        lines_.emplace_back(text.substr(0, end));
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
}

bool TextPrintout::HasPage(int page)
{
    return !HasFailed() && (page == 1 || nextLine_ < lines_.size());
}

void TextPrintout::BeginDocument(int, int, unsigned)
{
    nextLine_ = 0;
}

void TextPrintout::PrintPage(int page, TRect&, unsigned)
{
    TPrintDC& dc = *GetPrintDC();
    if (!BeginPage(dc))
        return;
    PrintHeader(dc, page);
    dc.SelectObject(bodyFont_);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(metrics);
    const int lineHeight = std::max(1, metrics.tmHeight + metrics.tmExternalLeading);
    // At least one line goes on every page: a page too short for even one
    // line below its header would otherwise never end the printout.
    bool first = true;
    while (nextLine_ < lines_.size() && (first || currentY_ <= GetPaperHeight() - lineHeight)) {
        const std::string& line = lines_[nextLine_];
        dc.TextOut(0, currentY_, line.c_str(), static_cast<int>(line.size()));
        currentY_ += lineHeight;
        ++nextLine_;
        first = false;
    }
    dc.RestoreFont();
    currentY_ = 0;
}
