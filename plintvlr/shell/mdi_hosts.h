#pragma once
// The MDI child windows that carry the editors in the client: none of them
// can be resized by the engineer (an editor's layout is fixed by its
// template), and the host of a dialog or sheet passes its close box on to the
// editor it carries, so the editor decides whether it may close.

#include "platform/ui/decorated_frame.h"
#include "platform/ui/mdi_child.h"

class TMDIClient;

class TNoSizingMDIChild : public TMDIChild {
public:
    TNoSizingMDIChild(TMDIClient& parent, TWindow* hosted, TResId icon, bool shrinkToClient,
                      TModule* module = nullptr);
    ~TNoSizingMDIChild() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Closes when the editor agrees (MayClose). When it would not because the
    // project refused to store its changes (it said why), the engineer is
    // asked whether to close without them, and can: a project that cannot
    // be written holds no window, no project and not the program open.
    bool CanClose() final;

protected:
    virtual bool MayClose() { return TMDIChild::CanClose(); }
    // The engineer closes without the changes the project refused.
    virtual void DropUnsavedChanges() {}

    LRESULT EvNCHitTest(WPARAM wParam, LPARAM lParam);
    void EvInitMenu(WPARAM menu, LPARAM);
};

// After a close that a refusal of the project stopped: asks whether to close
// `window` (named by its caption) without its changes; true on Yes.
bool CloseWithoutSavingAgreed(HWND window);

// The host of one editor dialog or sheet; its caption is the editor's own.
class TInnerMDIChild : public TNoSizingMDIChild {
public:
    TInnerMDIChild(TMDIClient& parent, TWindow* hosted, TResId icon, TModule* module = nullptr);
    ~TInnerMDIChild() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool Create() override;
    // True from the moment the host starts to go: the editor it carries then
    // goes with it and must not destroy it again.
    bool IsGoing() const { return going_; }

protected:
    void CleanupWindow() override;
    void EvSysCommand(UINT command, const TPoint& point);
    LRESULT EvMouseActivate(WPARAM wParam, LPARAM lParam);

private:
    TWindow* hosted_;
    bool going_ = false;
};

// A non-sizable MDI child with bars inside (the page editor's window).
class TDecoratedMDIChild : public TNoSizingMDIChild, public TDecoratedFrame {
public:
    TDecoratedMDIChild(TMDIClient& parent, const char* title, TWindow* clientWnd, TResId icon,
                       bool trackMenuSelection = false, bool shrinkToClient = false, TModule* module = nullptr);
    ~TDecoratedMDIChild() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The window's shortcuts (an accelerator table) run as the main frame's
    // commands; the keys they leave go to the bars.
    void SetFrameAccelerators(TResId table) { accelerators_ = table; }
    bool PreProcessMsg(MSG& msg) override;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    TResId accelerators_;
};
