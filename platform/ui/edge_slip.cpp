/*
 * Lines up dockable control bars along one edge of a decorated frame, in rows that stack away from
 * the edge. Each docked bar has a Place holding its row and its offset along the row, and places_
 * lists them in no particular order. PlacesInOrder sorts them by row and then by offset. Dock,
 * Undock and a bar changing size edit places_ and then call LayoutBars, which moves the bars and
 * asks the frame to lay out again, since the slip's thickness may have changed. Bars that are no
 * longer children of the slip are dropped from places_ before the rows are measured.
 */
#include "platform/ui/edge_slip.h"

#include "platform/ui/decorated_frame.h"
#include "platform/ui/dockable_control_bar.h"

#include <QWidget>

#include <algorithm>
#include <map>

// WM_SIZE is routed to EvSize, and every other message goes on to TWindow's table.
const TResponseTable TEdgeSlip::Responses{&TWindow::Responses, {
    OnMessage<&TEdgeSlip::EvSize>(WM_SIZE),
}};

TEdgeSlip::TEdgeSlip(TDecoratedFrame& parent, TAbsLocation location, TModule* module)
    : TWindow(&parent, nullptr, module), location_(location)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    // The slip starts with no size.
    Attr.X = Attr.Y = Attr.W = Attr.H = 0;
}

TEdgeSlip::~TEdgeSlip()
{
    if (IsWindow())
        Destroy(0);
}

QWidget* TEdgeSlip::CreateWidget(QWidget* parent)
{
    QWidget* widget = TWindow::CreateWidget(parent);
    // A click on a docked bar, or beside it, leaves the focus in the window
    // the bar serves, as a click on the bar itself does.
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void TEdgeSlip::ForgetGone()
{
    const std::vector<TWindow*>& children = GetChildren();
    std::erase_if(places_, [&](const Place& p) {
        // Keeps only the places whose bar is still among this window's children.
        return std::find(children.begin(), children.end(), p.bar) == children.end();
    });
}

TSize TEdgeSlip::BarSize(TDockableControlBar& bar) const
{
    TSize size;
    bar.GetDesiredSize(size);
    return size;
}

std::vector<int> TEdgeSlip::RowThicknesses() const
{
    std::vector<int> rows;
    for (const Place& p : places_) {
        if (p.row >= static_cast<int>(rows.size()))
            rows.resize(static_cast<std::size_t>(p.row) + 1, 0);
        const TSize s = BarSize(*p.bar);
        // A row is as thick as its thickest bar across the edge. A row number with no bars stays
        // at 0 thickness.
        rows[static_cast<std::size_t>(p.row)] = std::max(rows[static_cast<std::size_t>(p.row)], Horizontal() ? s.cy : s.cx);
    }
    return rows;
}

std::vector<TEdgeSlip::Place> TEdgeSlip::PlacesInOrder() const
{
    std::vector<Place> sorted = places_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Place& a, const Place& b) { return a.row != b.row ? a.row < b.row : a.offset < b.offset; });
    return sorted;
}

std::vector<TDockableControlBar*> TEdgeSlip::GetBars() const
{
    std::vector<TDockableControlBar*> bars;
    for (const Place& p : PlacesInOrder())
        bars.push_back(p.bar);
    return bars;
}

void TEdgeSlip::Dock(TDockableControlBar& bar, const TPoint* where)
{
    ForgetGone();
    // Takes out any earlier place of this bar, so docking again moves the bar rather than listing
    // it twice, and its old thickness no longer counts in the rows measured below.
    std::erase_if(places_, [&](const Place& p) { return p.bar == &bar; });
    if (bar.GetParentO() != this)
        bar.SetParent(this);
    bar.Attr.Style |= WS_CHILD | WS_VISIBLE;
    if (IsWindow() && !bar.IsWindow())
        bar.Create();
    bar.Layout(location_);

    const std::vector<int> rows = RowThicknesses();
    int row = 0;
    int offset = 0;
    if (where) {
        const TPoint p = ScreenToClient(*where);
        const int across = Horizontal() ? p.y : p.x;
        const int along = Horizontal() ? p.x : p.y;
        // Finds the row whose band holds the point across the edge. With rows 20 and 30 thick,
        // across 25 falls into row 1, which spans 20 to 49.
        row = -1;
        int start = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (across >= start && across < start + rows[r])
                row = static_cast<int>(r);
            start += rows[r];
        }
        // A point before the first row shifts every existing bar down a row and opens a new row 0.
        // A point past the last row, or any point when there are no rows yet, gets a new row after
        // the others.
        if (across < 0 && !rows.empty()) {
            for (Place& p2 : places_)
                ++p2.row;  // a new row before the others
            row = 0;
        } else if (row < 0) {
            row = static_cast<int>(rows.size());
        }
        // The bar sits at the point's distance along the edge, but never before the row's start.
        offset = std::max(0, along);
    } else if (!rows.empty()) {
        // Without a point, the bar goes to the end of the last row, after the bar that reaches
        // farthest. With no bars docked it goes to row 0 at offset 0.
        row = static_cast<int>(rows.size()) - 1;
        for (const Place& p2 : places_) {
            if (p2.row == row) {
                const TSize s = BarSize(*p2.bar);
                offset = std::max(offset, p2.offset + (Horizontal() ? s.cx : s.cy));
            }
        }
    }
    places_.push_back({&bar, row, offset});
    if (bar.IsWindow())
        bar.ShowWindow(SW_SHOW);
    LayoutBars();
}

void TEdgeSlip::Undock(TDockableControlBar& bar)
{
    std::erase_if(places_, [&](const Place& p) { return p.bar == &bar; });
    ForgetGone();
    // Rows left empty close up.
    std::map<int, int> renumber;
    for (const Place& p : places_)
        renumber[p.row] = 0;
    int next = 0;
    // Renumbers the remaining rows in order, so rows 0, 2 and 3 become 0, 1 and 2.
    for (auto& [row, newRow] : renumber)
        newRow = next++;
    for (Place& p : places_)
        p.row = renumber[p.row];
    LayoutBars();
}

TSize TEdgeSlip::DesiredDecorationSize(TAbsLocation /*location*/, const TSize& room)
{
    ForgetGone();
    int total = 0;
    for (int t : RowThicknesses())
        total += t;
    // Takes the whole room along the edge and the sum of the row thicknesses across it, which is
    // zero when no bars are docked.
    return Horizontal() ? TSize(room.cx, total) : TSize(total, room.cy);
}

bool TEdgeSlip::DecorationChangedSize(TWindow& decoration)
{
    // Returns false for a window that is not docked here.
    if (std::none_of(places_.begin(), places_.end(), [&](const Place& p) { return p.bar == &decoration; }))
        return false;
    LayoutBars();
    return true;
}

void TEdgeSlip::PlaceBars()
{
    ForgetGone();
    const std::vector<int> rows = RowThicknesses();
    int rowStart = 0;
    int row = 0;
    int end = 0;  // where the last bar of the row ends
    for (const Place& p : PlacesInOrder()) {
        // Moves on to the bar's row, adding the thickness of each row passed and starting the new
        // row's running end at 0.
        while (row < p.row) {
            rowStart += rows[static_cast<std::size_t>(row)];
            ++row;
            end = 0;
        }
        // A bar with no widget is not moved and leaves the running end where it was.
        if (!p.bar->IsWindow())
            continue;
        const TSize s = BarSize(*p.bar);
        const int thickness = rows[static_cast<std::size_t>(row)];
        // Keeps bars from overlapping: if an earlier bar in the row ends past this bar's offset,
        // the bar is pushed past it, so offsets 0 and 40 with a first bar 60 wide put the second
        // bar at 60.
        const int at = std::max(p.offset, end);
        if (Horizontal())
            p.bar->MoveWindow(at, rowStart, s.cx, thickness);
        else
            p.bar->MoveWindow(rowStart, at, thickness, s.cy);
        end = at + (Horizontal() ? s.cx : s.cy);
    }
}

void TEdgeSlip::LayoutBars()
{
    PlaceBars();
    if (auto* frame = dynamic_cast<TDecoratedFrame*>(GetParentO()))
        frame->Layout();
}

// A resize only moves the bars again; the frame is not asked to lay out again.
void TEdgeSlip::EvSize(UINT /*sizeType*/, const TSize& /*size*/)
{
    PlaceBars();
    DefaultProcessing();
}
