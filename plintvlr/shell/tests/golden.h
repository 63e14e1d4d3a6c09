#pragma once
// Pictures of what a test draws compared with pictures reviewed once by eye
// and kept in the source tree. A test program that uses them names its
// folder of kept pictures with PLV_GOLDEN_DIR (a compile definition set in
// its CMakeLists.txt). A mismatch writes the actual picture and a difference
// picture (changed pixels red) into the build folder's screenshots. With
// PLV_UPDATE_GOLDEN=1 in the environment the pictures are written anew.

#include "plintvlr/shell/tests/screenshot.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Compares `actual` with <folder>/<name>.png; writes the pictures a reviewer needs.
inline void ExpectGoldenIn(const std::filesystem::path& folder, const QImage& actual, const std::string& name)
{
    const QImage image = actual.convertToFormat(QImage::Format_RGB32);
    const std::filesystem::path path = folder / (name + ".png");
    if (std::getenv("PLV_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
        return;
    }
    QImage golden(QString::fromStdString(path.string()));
    if (golden.isNull()) {
        SaveScreenshot(image, "golden_actual_" + name);
        FAIL() << "no kept picture " << path << "; the actual one is in the screenshots";
    }
    golden = golden.convertToFormat(QImage::Format_RGB32);
    if (golden == image)
        return;
    QImage difference = image.copy();
    if (golden.size() == image.size()) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                difference.setPixel(x, y, golden.pixel(x, y) == image.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
        }
    }
    SaveScreenshot(image, "golden_actual_" + name);
    SaveScreenshot(difference, "golden_difference_" + name);
    ADD_FAILURE() << "the picture differs from " << path << " (see golden_actual_" << name << " and golden_difference_"
                  << name << " in the screenshots)";
}

#ifdef PLV_GOLDEN_DIR
// Compares with the kept picture of the test program's own folder.
inline void ExpectGolden(const QImage& actual, const std::string& name)
{
    ExpectGoldenIn(PLV_GOLDEN_DIR, actual, name);
}
#endif
