#pragma once
// The channel protocol change as the protocol page calls it: the change of
// the core (channel_change.h) with its questions asked in windows over
// `parent` (the dangling elements dialog, message boxes), a wait cursor
// while it checks and moves, the port settings chosen on the sheet's port
// pages and not stored yet taken through `takePendingPorts`, the port pages
// reloaded through `reloadPortPage` after recommended settings were stored,
// and one notice to every open
// editor of the main frame when channel-bound records were rewritten or the
// channels changed.

#include "plintvlr/comms/channel_change.h"

#include <functional>

class TWindow;

// True when the change was stored, false when it was given up or a write
// failed. `reloadPortPage` gets true for the first port page (COM1), false
// for the second; either function may be empty.
bool ApplyChannelChange(const ChannelChoice& choice, TWindow* parent,
                        const std::function<void(bool first)>& reloadPortPage,
                        const std::function<void(PortSettingsRecord&)>& takePendingPorts = {});

// Sends kChannelsChangedNotice to every open editor of the main frame's
// client, once each.
void NotifyEditorsOfChannelChange();
