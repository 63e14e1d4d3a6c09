#pragma once
// The "Communication Block Browser" as other editors reach it (the comms
// block editor, and the page's embedded comms blocks dialog, which browses
// the project's blocks with it). The browser installs these when it is
// registered; until then nothing can open it, and the editors that offer it
// keep their browse button disabled.

#include <functional>

class TMDIClient;

struct CommsBlockBrowserHooks {
    // Brings the open browser's host to the top, or creates the browser over
    // the MDI client.
    std::function<void(TMDIClient& client)> open;
    // Sends the open browser WM_CLOSE unless a comms block editor is open
    // (which keeps using it); nothing when no browser is open.
    std::function<void()> closeUnlessEditing;
};

void SetCommsBlockBrowserHooks(CommsBlockBrowserHooks hooks);
const CommsBlockBrowserHooks& GetCommsBlockBrowserHooks();
// Whether the browser can be opened at all.
inline bool CanOpenCommsBlockBrowser()
{
    return static_cast<bool>(GetCommsBlockBrowserHooks().open);
}
