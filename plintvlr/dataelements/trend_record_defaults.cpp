/*
 * Reads and writes the trend recorder's defaults in a private profile section: label texts, label
 * and frame colours, and scale colours. LoadDefaults reads each colour through ProfileColor, which
 * replaces an out-of-range entry with a fallback. A scale key also switches its scale: -1 hides
 * it. SaveDefaults writes the same keys back as numbers, writing -1 for a missing scale, so the
 * next LoadDefaults hides that scale again. Colours of a label are written only when the label
 * exists and has text.
 */
#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/trend_record_parts.h"
#include "plintvlr/dataelements/trend_record_string_ids.h"
#include "plintvlr/elements/palette.h"
#include "platform/base/profile.h"

#include <cstdio>

using namespace trend_record_detail;

// --- Profile defaults -------------------------------------------------------

namespace {

// The profile keys of the three labels: text, text colour, frame colour.
constexpr int kLabelKeys[3][3] = {
    {kStrRecorderTitle, kStrRecorderTitleText, kStrRecorderTitleFrame},
    {kStrRecorderXLabel, kStrRecorderXLabelText, kStrRecorderXLabelFrame},
    {kStrRecorderYLabel, kStrRecorderYLabelText, kStrRecorderYLabelFrame},
};

// A colour key: its default for a value that is no palette colour (and not
// the -1 that the scale keys may hold).
int ProfileColor(int key, int fallback, bool allowNone)
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    const int value = GetPrivateProfileInt(section.c_str(), Str(key), fallback, file.c_str());
    // Accepts palette indices 0 to kPaletteSize - 1, and -1 only when allowNone is set. Anything
    // else returns the fallback; for example, a -1 stored under a frame key gives 9.
    if ((value >= 0 && value < kPaletteSize) || (allowNone && value == -1))
        return value;
    return fallback;
}

void WriteProfileNumber(int key, int value)
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    // At least two digits; "no scale" is "-1".
    char text[16];
    // %.2d pads a non-negative value with zeros to two digits, so 5 is written as "05" and 12 as
    // "12". A negative value uses plain %d, so -1 stays "-1". The 16-byte buffer holds any int.
    std::snprintf(text, sizeof text, value < 0 ? "%d" : "%.2d", value);
    WritePrivateProfileString(section.c_str(), Str(key), text, file.c_str());
}

}  // namespace

void TTrendRecord::LoadDefaults()
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    // The colour slots are addressed as kTitleTextColor + 2 * i and kTitleFrameColor + 2 * i. For
    // i = 1, the X label, both are two past the title's slots.
    for (int i = 0; i < 3; ++i) {
        char text[80] = {};
        // A missing text key reads as an empty string, which is passed to SetLabelText unchanged.
        GetPrivateProfileString(section.c_str(), Str(kLabelKeys[i][0]), "", text, sizeof text, file.c_str());
        SetLabelText(i, text);
        SetColor(kTitleTextColor + 2 * i, ProfileColor(kLabelKeys[i][1], 4, false));
        SetColor(kTitleFrameColor + 2 * i, ProfileColor(kLabelKeys[i][2], 9, false));
    }
    mainFrameColor_ = static_cast<std::uint8_t>(ProfileColor(kStrRecorderMainFrame, 9, false));
    trendFrameColor_ = static_cast<std::uint8_t>(ProfileColor(kStrRecorderTrendFrame, 9, false));
    // A missing or invalid scale entry gives -1, which hides the scale. SetColor is still called
    // with that -1.
    const int xScale = ProfileColor(kStrRecorderXScale, -1, true);
    ShowXScale(xScale >= 0);
    SetColor(kXScaleColor, xScale);
    const int yScale = ProfileColor(kStrRecorderYScale, -1, true);
    ShowYScale(yScale >= 0);
    SetColor(kYScaleColor, yScale);
}

void TTrendRecord::SaveDefaults() const
{
    const std::string section = Str(kStrRecorderRecordSection);
    const std::string file = Str(kStrProfileFileName);
    for (int i = 0; i < 3; ++i) {
        const TFrameLabel* label = labels_[static_cast<std::size_t>(i)].get();
        const std::string text = label ? label->text : std::string();
        WritePrivateProfileString(section.c_str(), Str(kLabelKeys[i][0]), text.c_str(), file.c_str());
        // A missing or empty label writes only its empty text. Its two colour keys keep whatever
        // the profile already held.
        if (label && !text.empty()) {
            WriteProfileNumber(kLabelKeys[i][1], label->color);
            WriteProfileNumber(kLabelKeys[i][2], label->frame.color);
        }
    }
    WriteProfileNumber(kStrRecorderMainFrame, mainFrameColor_);
    WriteProfileNumber(kStrRecorderTrendFrame, trendFrameColor_);
    // A missing scale is written as -1, which LoadDefaults reads back as hidden.
    WriteProfileNumber(kStrRecorderXScale, xScale_ ? xScale_->color : -1);
    WriteProfileNumber(kStrRecorderYScale, yScale_ ? yScale_->color : -1);
}
