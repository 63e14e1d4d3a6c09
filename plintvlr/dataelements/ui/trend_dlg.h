#pragma once
// "Trend Display": the trend's dialog, the tag-bound dialog with the
// sampling frequency (1-3600 seconds, with an up-down control) besides the
// tag list (both kinds of tag). OK takes the frequency, clamped into its
// range, then the tag.

#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"

class TrendElem;
class TNumEdit;
class TUpDown;

inline constexpr int IDD_TREND_DISPLAY = 7500;
inline constexpr int IDC_TREND_FREQUENCY_LABEL = 211;
inline constexpr int IDC_TREND_FREQUENCY = 423;
inline constexpr int IDC_TREND_FREQUENCY_UPDOWN = 11101;
inline constexpr int IDC_TREND_SECONDS = 161;
inline constexpr int kTrendDisplayHelp = 115;
inline constexpr int kTrendIcon = 11341;

class TTrendDlg : public TSetTagInfoDlg {
public:
    TTrendDlg(TMDIClient* parent, TrendElem& element, ActivePageEditor* owner, TModule* module = nullptr);

    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    TrendElem& trend_;
    TNumEdit* frequency_;
    TUpDown* spin_;
};

// The template of "Trend Display", the icon of its host, and the trend's
// Edit opening it.
void RegisterTrendDialog();
