/*
 * Gives a device context on top of Qt. A TDC draws into a QImage directly, into a QPainter it is
 * handed or owns, or into nothing when it only answers questions about a device. The constructors
 * choose the target through AttachImage or AttachPainter, which record the device size and whether
 * raster operations are possible, then call ClipChanged. The attribute setters change only state_,
 * which SaveDC and RestoreDC save and bring back as a whole. Pixel and colour work goes through
 * ToDevice, EffectiveClip and Resolve.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/sys_colors.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Printers and PDF writers: vector output, no raster operations.
bool IsPaper(QPaintDevice* device)
{
    if (!device)
        return false;
    if (device->devType() == QInternal::Printer)
        return true;
    // A widget is screen, and asking it for its engine outside Qt's own painting only warns.
    if (device->devType() == QInternal::Widget)
        return false;
    // Anything other than printers and widgets counts as paper only when its engine is the PDF
    // engine.
    const QPaintEngine* engine = device->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

}  // namespace

// --- Construction ----------------------------------------------------------

TDC::TDC() = default;

TDC::TDC(QImage& image)
{
    AttachImage(&image, false);
}

TDC::TDC(QPainter& painter)
{
    // The painter's state is saved so the destructor can restore it, handing the caller back its
    // painter after the render hints set below.
    painter.save();
    painterSaved_ = true;
    // The painter's own clipping (a paint event's area) bounds everything
    // drawn here, as the system's clipping does.
    if (painter.hasClipping())
        painterClip_ = painter.clipRegion();
    AttachPainter(&painter, IsPaper(painter.device()));
}

TDC::TDC(QPaintDevice& device)
{
    // An image is written directly rather than through a painter.
    if (device.devType() == QInternal::Image) {
        AttachImage(static_cast<QImage*>(&device), false);
        return;
    }
    ownPainter_ = std::make_unique<QPainter>();
    // When begin fails no painter is kept and nothing is attached.
    if (!ownPainter_->begin(&device)) {
        ownPainter_.reset();
        return;
    }
    AttachPainter(ownPainter_.get(), IsPaper(&device));
}

TDC::~TDC()
{
    // The borrowed painter is restored; an owned painter is ended instead, since painterSaved_ is
    // set only by the painter constructor.
    if (painter_ && painterSaved_)
        painter_->restore();
    if (ownPainter_)
        ownPainter_->end();
}

void TDC::AttachImage(QImage* image, bool monochrome)
{
    image_ = image;
    painter_ = nullptr;
    mono_ = monochrome;
    target_ = image ? Target::Image : Target::None;
    // Other formats are converted in place, so the caller's image changes format; pixel reads
    // below take each pixel from the scan line as a 32-bit QRgb.
    if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        *image = image->convertToFormat(QImage::Format_RGB32);
    device_.width = image ? image->width() : 0;
    device_.height = image ? image->height() : 0;
    device_.printer = false;
    ClipChanged();
}

void TDC::AttachPainter(QPainter* painter, bool printer)
{
    painter_ = painter;
    image_ = nullptr;
    mono_ = false;
    const QPaintDevice* device = painter->device();
    const bool rasterOps = painter->paintEngine() && painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // A printer, or an engine without raster operation modes, is drawn to as vectors; only the
    // rest take raster operations.
    target_ = (printer || !rasterOps) ? Target::VectorPainter : Target::RasterPainter;
    // Antialiasing is off, so edges, text and scaled pixmaps are drawn without blending with what
    // is beneath.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    device_.width = device ? device->width() : 0;
    device_.height = device ? device->height() : 0;
    if (device && device->devType() == QInternal::Picture) {
        // A recording has no size of its own: it is as large as what is drawn.
        device_.width = 1 << 20;
        device_.height = 1 << 20;
    }
    device_.printer = printer;
    if (printer && device) {
        // Resolution is taken only from printers; other targets keep the dpi already in device_.
        device_.dpiX = device->logicalDpiX();
        device_.dpiY = device->logicalDpiY();
    }
    ClipChanged();
}

void TDC::SetInformationOnly(const DeviceInfo& info)
{
    // Nothing is drawn, but GetDeviceCaps still answers from the given info.
    infoOnly_ = true;
    target_ = Target::None;
    device_ = info;
    ClipChanged();
}

void TDC::SetDeviceInfo(const DeviceInfo& info)
{
    device_ = info;
    ClipChanged();
}

void TDC::SetSystemClip(const QRegion* region)
{
    if (region)
        systemClip_ = *region;
    else
        systemClip_.reset();
    ClipChanged();
}

// --- Attributes ----------------------------------------------------------------

int TDC::SetROP2(int mode)
{
    const int old = state_.rop2;
    // A mode out of range returns 0 and keeps the current one; a valid mode returns the previous
    // one.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    state_.rop2 = mode;
    return old;
}

TColor TDC::SetTextColor(TColor color)
{
    const TColor old = state_.textColor;
    state_.textColor = color;
    return old;
}

TColor TDC::SetBkColor(TColor color)
{
    const TColor old = state_.bkColor;
    state_.bkColor = color;
    return old;
}

int TDC::SetBkMode(int mode)
{
    const int old = state_.bkMode;
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    state_.bkMode = mode;
    return old;
}

UINT TDC::SetTextAlign(UINT flags)
{
    const UINT old = state_.textAlign;
    state_.textAlign = flags;
    return old;
}

int TDC::SetPolyFillMode(int mode)
{
    const int old = state_.polyFillMode;
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    state_.polyFillMode = mode;
    return old;
}

int TDC::SetStretchBltMode(int mode)
{
    const int old = state_.stretchMode;
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    state_.stretchMode = mode;
    return old;
}

void TDC::SelectObject(const TPen& pen)
{
    state_.pen = pen;
}

void TDC::SelectObject(const TBrush& brush)
{
    state_.brush = brush;
}

void TDC::SelectObject(const TFont& font)
{
    // The cached font_ is dropped only when the font really changes, so selecting the same font
    // again keeps the cache.
    if (!(state_.font == font))
        font_.reset();
    state_.font = font;
}

bool TDC::SelectStockObject(int id)
{
    switch (id) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        SelectObject(TPen::Stock(id));
        return true;
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        SelectObject(TBrush::Stock(id));
        return true;
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        SelectObject(TFont::Stock(id));
        return true;
    default:
        return false;
    }
}

void TDC::RestorePen()
{
    state_.pen = original_.pen;
}

void TDC::RestoreBrush()
{
    state_.brush = original_.brush;
}

void TDC::RestoreFont()
{
    // The font goes through SelectObject so the font cache is dropped, while the pen and brush are
    // plain copies.
    SelectObject(original_.font);
}

void TDC::RestoreObjects()
{
    RestorePen();
    RestoreBrush();
    RestoreFont();
}

int TDC::SaveDC()
{
    // Levels count from 1: the first SaveDC returns 1.
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool TDC::RestoreDC(int level)
{
    const int count = static_cast<int>(saved_.size());
    // With three states saved, level 2 gives index 1 and level -1 gives index 2, the newest; level
    // 0 gives -1 and fails.
    const int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count)
        return false;
    // Working out the clipping again costs region arithmetic: only when the
    // state brought back clips differently (a saved copy shares its region).
    const bool sameClip = state_.clip == saved_[static_cast<std::size_t>(index)].clip;
    state_ = saved_[static_cast<std::size_t>(index)];
    // Restoring a level also discards every state saved after it.
    saved_.resize(static_cast<std::size_t>(index));
    // Always dropped, since the restored font may differ from the current one.
    font_.reset();
    if (!sameClip)
        ClipChanged();
    return true;
}

unsigned TDC::Resolve(TColor color) const
{
    const COLORREF c = color.IsSysColor() ? GetSysColor(color.Index()) : color.GetValue();
    const int r = GetRValue(c);
    const int g = GetGValue(c);
    const int b = GetBValue(c);
    if (mono_)
        return r + g + b >= 383 ? 0xFFFFFFFFu : 0xFF000000u;
    // Packed as 0xAARRGGBB with alpha always opaque.
    return 0xFF000000u | (static_cast<unsigned>(r) << 16) | (static_cast<unsigned>(g) << 8) | static_cast<unsigned>(b);
}

int TDC::DevicePenWidth() const
{
    // Wider than any device here is as wide as it needs to be.
    return std::clamp(ToDeviceWidth(state_.pen.GetWidth()), 1, 1 << 14);
}

std::pair<int, int> TDC::VisibleRows() const
{
    const QRect b = EffectiveClip().boundingRect();
    // Rows are the half-open range top to bottom + 1; an empty clip gives (0, 0).
    return b.isEmpty() ? std::pair<int, int>(0, 0) : std::pair<int, int>(b.top(), b.bottom() + 1);
}

TColor TDC::GetPixel(int x, int y) const
{
    // Only an image can be read back; painter targets answer CLR_INVALID.
    if (target_ != Target::Image)
        return CLR_INVALID;
    const TPoint d = ToDevice(TPoint(x, y));
    if (!EffectiveClip().contains(QPoint(d.x, d.y)))
        return CLR_INVALID;
    const QRgb p = reinterpret_cast<const QRgb*>(image_->constScanLine(d.y))[d.x];
    return TColor(qRed(p), qGreen(p), qBlue(p));
}

TColor TDC::SetPixel(int x, int y, TColor color)
{
    if (!IsOK())
        return CLR_INVALID;
    const TPoint d = ToDevice(TPoint(x, y));
    if (!EffectiveClip().contains(QPoint(d.x, d.y)))
        return CLR_INVALID;
    const unsigned c = Resolve(color);
    const QRect r(d.x, d.y, 1, 1);
    // Drawn as a one-pixel rectangle with R2_COPYPEN whatever the current ROP2 is; the colour
    // returned is the resolved one, black or white when monochrome.
    FillRects(&r, 1, c, R2_COPYPEN);
    return TColor(qRed(c), qGreen(c), qBlue(c));
}

int TDC::GetDeviceCaps(int index) const
{
    const DeviceInfo& d = device_;
    switch (index) {
    case TECHNOLOGY:
        return d.printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres from pixels: a width of 2480 at 300 dpi gives 2480 * 25.4 / 300 = 209.97,
        // rounded to 210; a dpi of 0 gives 0.
        return d.dpiX > 0 ? static_cast<int>(std::lround(d.width * 25.4 / d.dpiX)) : 0;
    case VERTSIZE:
        return d.dpiY > 0 ? static_cast<int>(std::lround(d.height * 25.4 / d.dpiY)) : 0;
    case HORZRES:
        return d.width;
    case VERTRES:
        return d.height;
    case BITSPIXEL:
        return mono_ ? 1 : 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return mono_ ? 2 : -1;
    case RASTERCAPS:
        return d.rasterCaps;
    case ASPECTX:
    case ASPECTY:
        // The same value for both, so pixels count as square.
        return 36;
    case LOGPIXELSX:
        return d.dpiX;
    case LOGPIXELSY:
        return d.dpiY;
    case PHYSICALWIDTH:
        return d.printer ? d.physicalWidth : 0;
    case PHYSICALHEIGHT:
        return d.printer ? d.physicalHeight : 0;
    case PHYSICALOFFSETX:
        return d.printer ? d.offsetX : 0;
    case PHYSICALOFFSETY:
        return d.printer ? d.offsetY : 0;
    default:
        return 0;
    }
}
