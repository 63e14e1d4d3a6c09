#pragma once
// TTooltip: tip texts for the controls of a window. A tip shows in a small
// window under the mouse once the mouse has rested on its control for
// kInitialDelay ms, and goes when the mouse moves off the control (or
// leaves it), a mouse button or a key is pressed, or after kAutoPopDelay ms.
// It rests on the window timers, so tests move it with the virtual clock.
//
// The tip hears of the mouse through its owner: the owner hands every
// message it pre-processes to RelayEvent (mouse input over a dialog's
// controls passes the dialog's PreProcessMsg first):
//
//   bool TMyPage::PreProcessMsg(MSG& msg)
//   {
//       tooltip_->RelayEvent(msg);
//       return TPropertyPage::PreProcessMsg(msg);
//   }
//
// Messages other than mouse and key input are of no use to it and are let
// pass. The tip window is made with its owner's children (or by Create) and
// is a top-level window of its own, shown without taking the focus.

#include "platform/ui/window.h"

#include <memory>
#include <string>
#include <vector>

class QObject;

class TTooltip : public TWindow {
public:
    static constexpr UINT kInitialDelay = 500;
    static constexpr UINT kAutoPopDelay = 5000;

    explicit TTooltip(TWindow* owner, TModule* module = nullptr);
    ~TTooltip() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Attaches `text` to the control (replacing a text it had); the control
    // may be made before or after the tip, but before the tip's window is
    // made (as its owner's children are) or before this call.
    void AddTool(TWindow& control, const std::string& text);
    void DeleteTool(TWindow& control);
    void RelayEvent(const MSG& msg);

    // The text of the tip that shows now; empty when none does.
    std::string GetShownText() const;
    bool IsTipShown() const { return !GetShownText().empty(); }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool PaintsNatively() const override { return true; }
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    struct Tool {
        TWindow* control;
        std::string text;
    };

    const Tool* ToolOf(HWND hwnd) const;
    void Wait(const Tool& tool);
    void Show();
    void Pop();
    void EvTimer(UINT id);
    // The control's widget hears the mouse move and leave.
    void Track(TWindow& control);

    std::vector<Tool> tools_;
    TWindow* current_ = nullptr;  // the control under the mouse that has a tip
    TPoint restPoint_;
    bool shown_ = false;
    bool held_ = false;  // a click or key put the tip away until the mouse leaves the control
    std::unique_ptr<QObject> leaveWatch_;
};
