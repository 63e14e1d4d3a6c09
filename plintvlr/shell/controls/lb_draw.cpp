/*
 * Builds and draws the entries of an owner-drawn bitmap list box, each holding a bitmap and a
 * short name. An entry is made from a copy of a bitmap or by loading a file, whose path it keeps
 * and whose name gives a default title. When the owner handles a draw, DrawItem writes the list
 * text along the item's bottom if showText_ is 1, then stretches the bitmap into one of columns_
 * equal parts above the text.
 */
#include "plintvlr/shell/controls/lb_draw.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

lbDraw::lbDraw(const TDib& bitmap, const char* name) : bitmap_(std::make_unique<TDib>(bitmap))
{
    if (name)
        SetText(name);
}

lbDraw::lbDraw(const char* fileName, const char* name)
{
    const std::string file = fileName ? fileName : "";
    path_ = std::make_unique<std::string>(file);
    auto bitmap = std::make_unique<TDib>();
    // A failed load keeps its error and leaves bitmap_ null, while the path and name are still
    // set.
    loadError_ = TDib::Load(file, *bitmap);
    if (loadError_ == DibError::None)
        bitmap_ = std::move(bitmap);
    SetText(name ? name : NameFromFile(file).c_str());
}

lbDraw::~lbDraw() = default;

std::string lbDraw::NameFromFile(const std::string& fileName)
{
    std::string name = fileName;
    // Windows paths and this system's alike.
    const std::size_t separator = name.find_last_of(":\\/");
    // A separator or dot at position 0 is not cut. Example: "C:\art\logo.bmp" becomes "logo",
    // while ".bmp" stays as it is.
    if (separator != std::string::npos && separator != 0)
        name = name.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    return name;
}

void lbDraw::DrawItem(TListBox& listBox, const DRAWITEMSTRUCT& item, int column, int leftInset, int rightInset)
{
    if (!item.hDC)
        return;
    TDC& dc = *item.hDC;
    const TRect& r = item.rcItem;
    // The bottom scroll-bar height is kept free. Any text sits just above it, and the bitmap ends
    // above both.
    int reserve = GetSystemMetrics(SM_CYHSCROLL);
    dc.SetBkColor(TColor(GetSysColor(COLOR_MENU)));
    if (showText_ == 1) {
        const std::string text = listBox.GetString(static_cast<int>(item.itemID));
        const int textHeight = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cy;
        TRect line(r.left + leftInset, r.bottom - reserve - textHeight, r.right - rightInset, r.bottom - reserve);
        reserve += textHeight;
        const std::string shown = FitText(dc, text, line.Width());
        dc.DrawText(shown.c_str(), static_cast<int>(shown.size()), line,
                    DT_CENTER | DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
    }
    if (!bitmap_ || columns_ <= 0)
        return;
    // Each column is the item's width divided by columns_. Example: a 200-wide item at left 0, 2
    // columns, column 1 and insets of 4 gives the bitmap x range 105..195.
    const int width = std::abs(r.left - r.right) / columns_;
    const TRect dest(r.left + leftInset + width * column + 1, r.top + 1, r.left + width * (column + 1) - rightInset - 1,
                     r.bottom - reserve - 1);
    if (dest.Width() <= 0 || dest.Height() <= 0)
        return;
    dc.StretchDIBits(dest, TRect(0, 0, bitmap_->Width(), bitmap_->Height()), *bitmap_);
}

std::string lbDraw::FitText(TDC& dc, const std::string& text, int width)
{
    auto fits = [&](const std::string& t) { return dc.GetTextExtent(t.c_str(), static_cast<int>(t.size())).cx <= width; };
    if (fits(text))
        return text;
    // A name too long for its column is cut at its end, and says so.
    for (std::size_t keep = text.size(); keep > 0; --keep) {
        const std::string cut = text.substr(0, keep - 1) + "...";
        if (fits(cut))
            return cut;
    }
    return std::string();
}

void lbDraw::SetDib(const TDib& bitmap)
{
    bitmap_ = std::make_unique<TDib>(bitmap);
}

int lbDraw::GetText(char* buffer) const
{
    const std::size_t length = std::strlen(name_);
    // The buffer must hold the name and its NUL.
    std::memcpy(buffer, name_, length + 1);
    return static_cast<int>(length);
}

void lbDraw::SetText(const char* text)
{
    std::memset(name_, 0, sizeof name_);
    // Copying at most kMaxName bytes into the zeroed array leaves its last byte 0, so the name
    // always ends.
    if (text)
        std::strncpy(name_, text, kMaxName);
}

bool lbDraw::GetBitmapName(char* buffer) const
{
    if (!path_)
        return false;
    std::memcpy(buffer, path_->c_str(), path_->size() + 1);
    return true;
}
