/*
 * Adapts the window-free channel change core to the protocol page. TChannelChangeWindows
 * implements ChannelChangeHost: the core's questions become the dangling elements dialog, its busy
 * phases a wait cursor, and its port requests calls to the page's functions. ApplyChannelChange
 * builds one such adapter on the stack for the length of one ChangeChannelProtocols call.
 * NotifyEditorsOfChannelChange is the host's ChannelsChanged step and can also be called alone.
 */
#include "plintvlr/comms/ui/channel_protocol_change.h"

#include "plintvlr/db/tag_registry.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/dangling_elements_dlg.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/project_flow.h"

#include <optional>

namespace {

class TChannelChangeWindows : public ChannelChangeHost {
public:
    TChannelChangeWindows(TWindow* parent, const std::function<void(bool)>& reload,
                          const std::function<void(PortSettingsRecord&)>& takePending)
        : parent_(parent), reload_(reload), takePending_(takePending)
    {
    }

    HWND Owner() const override { return parent_ ? parent_->GetHandle() : nullptr; }

    bool AgreeToMove(const std::vector<std::string>& items, int channel) override
    {
        dangleDlg dialog(parent_, 0, nullptr, &items, channel);
        // Only "Change All" moves; closing the dialog any other way keeps
        // the elements where they are, so the change is given up.
        return dialog.Execute() == IDOK;
    }

    void Working(bool on) override
    {
        // The cursor shows while the optional holds it, and it also ends when the adapter is
        // destroyed.
        if (on)
            wait_.emplace();
        else
            wait_.reset();
    }

    void TakePendingPortSettings(PortSettingsRecord& record) override
    {
        if (takePending_)
            takePending_(record);
    }

    void ReloadPortPage(bool first) override
    {
        if (reload_)
            reload_(first);
    }

    void ChannelsChanged() override { NotifyEditorsOfChannelChange(); }

private:
    TWindow* parent_;
    // These are references, not copies, so the adapter is valid only while the caller's functions
    // live; ApplyChannelChange keeps it local to ensure that.
    const std::function<void(bool)>& reload_;
    const std::function<void(PortSettingsRecord&)>& takePending_;
    std::optional<TWaitCursor> wait_;
};

}  // namespace

bool ApplyChannelChange(const ChannelChoice& choice, TWindow* parent,
                        const std::function<void(bool first)>& reloadPortPage,
                        const std::function<void(PortSettingsRecord&)>& takePendingPorts)
{
    TChannelChangeWindows windows(parent, reloadPortPage, takePendingPorts);
    return ChangeChannelProtocols(choice, windows);
}

void NotifyEditorsOfChannelChange()
{
    MDIFrame* frame = MDIFrame::GetMainFrame();
    TMDIClientWin* client = frame ? frame->GetClient() : nullptr;
    if (!client)
        return;
    // Each editor kind is visited once, and kinds without a live window get nothing.
    for (int kind = 0; kind < kEditorKindCount; ++kind) {
        if (TWindow* editor = client->GetEditor(static_cast<TEditorKind>(kind)); editor && editor->IsWindow())
            editor->SendMessage(kChannelsChangedNotice, 0, 0);
    }
}
