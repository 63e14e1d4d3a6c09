// The canvas's cursors: each one the canvas names is a registered picture of
// its own, shown when the canvas sets it, pointing where its picture does.

#include "plintvlr/pageedit/ui/canvas_cursors.h"

#include "plintvlr/shell/tests/screenshot.h"
#include "platform/ui/resources.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks both the list of names the canvas gives and what the platform shows for each once it is
// set. The order of the names is part of the expectation, so adding or moving a cursor means
// editing this list as well.
TEST(CanvasCursors, EveryCursorTheCanvasNamesIsAPictureOfItsOwn)
{
    const std::vector<std::string> names = {"text",     "point", "digpoint", "drive",  "message", "lines",
                                            "tlframe",  "tlcircle", "tlrect", "bitmap", "trend",  "meter",
                                            "trndrcrd", "touch", "button",   "arrowcro", "diamond", "move"};
    std::vector<std::string> listed;
    for (const CanvasCursor& cursor : CanvasCursors())
        listed.push_back(cursor.name);
    EXPECT_EQ(listed, names);

    // Registering comes before any SetCursor. Without it LoadCursor finds no picture, the shown
    // pixmap is null, and the ASSERT below reports the cursor as unregistered.
    RegisterCanvasCursors();
    std::set<size_t> pictures;
    // A contact sheet with one 72-pixel square per cursor, each picture drawn at 64 by 64 inside a
    // 4-pixel margin. For example, the third cursor lands at x = 2 * 72 + 4 = 148.
    QImage sheet(static_cast<int>(names.size()) * 72, 72, QImage::Format_RGB32);
    sheet.fill(QColor(255, 255, 192));
    int i = 0;
    for (const CanvasCursor& cursor : CanvasCursors()) {
        SCOPED_TRACE(cursor.name);
        SetCursor(LoadCursor(nullptr, cursor.name));
        const QCursor* shown = QGuiApplication::overrideCursor();
        ASSERT_NE(shown, nullptr);
        const QImage picture = shown->pixmap().toImage();
        ASSERT_FALSE(picture.isNull()) << "not registered: the arrow would show";
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_EQ(shown->hotSpot(), QPoint(cursor.hotX, cursor.hotY));
        // The hot spot is on the picture, not on a transparent pixel beside it.
        EXPECT_EQ(qAlpha(picture.pixel(cursor.hotX, cursor.hotY)), 255);
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        // Each picture is hashed over its ARGB bytes, so two cursors with identical pixels give
        // one hash and leave the set smaller than the name list.
        pictures.insert(qHash(QByteArray(reinterpret_cast<const char*>(argb.constBits()),
                                         static_cast<qsizetype>(argb.sizeInBytes()))));
        QPainter(&sheet).drawImage(QRect(i++ * 72 + 4, 4, 64, 64), picture);
    }
    // Sets no cursor, so the last one checked does not stay in force.
    SetCursor(nullptr);
    EXPECT_EQ(pictures.size(), names.size()) << "two cursors share a picture";
    EXPECT_TRUE(SaveScreenshot(sheet, "canvas_cursors"));
}

}  // namespace
