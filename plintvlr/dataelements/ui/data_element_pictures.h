#pragma once
// The pictures of the data elements' dialogs: the icons of their hosts (the
// drive-out's, the trend's and the embedded comms blocks'). Registered with
// the first dialog that shows one; registering again is harmless.

void RegisterDataElementPictures();
