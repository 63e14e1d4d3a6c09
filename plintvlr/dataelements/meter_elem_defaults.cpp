/*
 * Keeps a new meter's look in the profile. SaveDefaults writes the colours and the title text, and
 * LoadDefaults reads them back when the tool places a meter. Each optional part's visibility rides
 * on one of its colour keys: -1 means hidden, and a palette index means shown in that colour. The
 * title counts as shown when its text is non-empty. A part's companion keys, such as its frame
 * colour, are read only when that part is shown, and out-of-range values fall back to each key's
 * default.
 */
#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/meter_string_ids.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/base/profile.h"

namespace {

constexpr int kNoColor = -1;

// A profile colour: 0-15, or -1 where the key allows "not shown"; anything
// else is the key's default, so no stored value can reach past the palette.
int ProfileColor(int key, int fallback, bool allowNone)
{
    // GetPrivateProfileInt returns the fallback when the key or the file is missing.
    const int value = GetPrivateProfileInt(Str(kStrMeterSection), Str(key), fallback, Str(kStrProfileFileName));
    // For example, 12 is kept, -1 is kept only where allowNone is set, and 99 becomes the
    // fallback.
    if (value >= 0 && value < kPaletteSize)
        return value;
    if (allowNone && value == kNoColor)
        return kNoColor;
    return fallback;
}

void WriteProfileNumber(int key, int value)
{
    // Numbers are written as decimal text, which GetPrivateProfileInt reads back.
    const std::string text = FormatText("%d", value);
    WritePrivateProfileString(Str(kStrMeterSection), Str(key), text.c_str(), Str(kStrProfileFileName));
}

}  // namespace

// --- Profile ------------------------------------------------------------------

void MeterElem::SaveDefaults() const
{
    // A hidden part stores -1 in place of its colour, and LoadDefaults reads that back as "not
    // shown".
    const auto shown = [](bool on, int color) { return on ? color : kNoColor; };
    WriteProfileNumber(kStrMeterKeyFrame, outerFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyBar, barFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyFill, fillColor_);
    // An empty title text loads back as no title.
    WritePrivateProfileString(Str(kStrMeterSection), Str(kStrMeterKeyTitle), titleLabel_.GetText().c_str(),
                              Str(kStrProfileFileName));
    WriteProfileNumber(kStrMeterKeyTitleText, titleLabel_.GetColor());
    WriteProfileNumber(kStrMeterKeyTitleFrame, titleFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyTagText, shown(showTagName_, tagLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyTagFrame, tagFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyValueFrame, shown(showValue_, valueLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyUnitText, shown(showUnit_, unitLabel_.GetColor()));
    WriteProfileNumber(kStrMeterKeyUnitFrame, unitFrame_.GetColor());
    WriteProfileNumber(kStrMeterKeyLowerAlarm, shown(showAlarmBar_, lowerAlarmColor_));
    WriteProfileNumber(kStrMeterKeyUpperAlarm, upperAlarmColor_);
    WriteProfileNumber(kStrMeterKeyScale, shown(showScale_, scale_.GetColor()));
    WriteProfileNumber(kStrMeterKeyLowerLimit, shown(scale_.GetShowLabels(), scale_.GetLowLabel().GetColor()));
    WriteProfileNumber(kStrMeterKeyMiddleLabel, scale_.GetMiddleLabel().GetColor());
    WriteProfileNumber(kStrMeterKeyUpperLimit, scale_.GetHighLabel().GetColor());
}

void MeterElem::LoadDefaults()
{
    outerFrame_.SetColor(ProfileColor(kStrMeterKeyFrame, kGray, false));
    barFrame_.SetColor(ProfileColor(kStrMeterKeyBar, kGray, false));
    // A missing or -1 fill keeps the fill colour the constructor chose.
    const int fill = ProfileColor(kStrMeterKeyFill, kNoColor, true);
    if (fill >= 0)
        fillColor_ = static_cast<std::uint8_t>(fill);

    // The buffer is zero-filled and sized for 80 characters, and the text is cut to 32 characters
    // afterwards.
    char title[80] = {};
    GetPrivateProfileString(Str(kStrMeterSection), Str(kStrMeterKeyTitle), "", title, sizeof title,
                            Str(kStrProfileFileName));
    // Without a title text, the title colours are left untouched.
    if (title[0]) {
        titleLabel_.SetText(std::string(title).substr(0, kMaxTitle));
        titleLabel_.SetColor(ProfileColor(kStrMeterKeyTitleText, kBlue, false));
        titleFrame_.SetColor(ProfileColor(kStrMeterKeyTitleFrame, kGray, false));
    }
    const int tagText = ProfileColor(kStrMeterKeyTagText, kNoColor, true);
    if (tagText >= 0) {
        showTagName_ = true;
        tagLabel_.SetColor(tagText);
        tagFrame_.SetColor(ProfileColor(kStrMeterKeyTagFrame, kGray, false));
    }
    const int value = ProfileColor(kStrMeterKeyValueFrame, kNoColor, true);
    if (value >= 0) {
        showValue_ = true;
        valueLabel_.SetColor(value);
    }
    const int unit = ProfileColor(kStrMeterKeyUnitText, kNoColor, true);
    if (unit >= 0) {
        showUnit_ = true;
        unitLabel_.SetColor(unit);
        unitFrame_.SetColor(ProfileColor(kStrMeterKeyUnitFrame, kGray, false));
    }
    const int lowerAlarm = ProfileColor(kStrMeterKeyLowerAlarm, kNoColor, true);
    if (lowerAlarm >= 0) {
        showAlarmBar_ = true;
        lowerAlarmColor_ = static_cast<std::uint8_t>(lowerAlarm);
        // The upper alarm colour is read only when the lower alarm key turns the alarm bar on.
        upperAlarmColor_ = static_cast<std::uint8_t>(ProfileColor(kStrMeterKeyUpperAlarm, kGray, false));
    }
    const int scale = ProfileColor(kStrMeterKeyScale, kNoColor, true);
    if (scale >= 0) {
        showScale_ = true;
        scale_.SetColor(scale);
        const int lowLabel = ProfileColor(kStrMeterKeyLowerLimit, kNoColor, true);
        // The limit labels are shown only when the lower limit key holds a colour.
        scale_.SetShowLabels(lowLabel >= 0);
        if (lowLabel >= 0) {
            scale_.GetLowLabel().SetColor(lowLabel);
            // A profile written by hand may lack these two: black, as on a new scale.
            scale_.GetMiddleLabel().SetColor(ProfileColor(kStrMeterKeyMiddleLabel, kBlack, false));
            scale_.GetHighLabel().SetColor(ProfileColor(kStrMeterKeyUpperLimit, kBlack, false));
        }
    }
    // The zones take the alarm colours just read, and Layout places whichever parts are now on.
    UpdateZoneColors();
    Layout();
}
