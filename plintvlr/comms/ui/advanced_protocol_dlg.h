#pragma once
// The base of the advanced protocol dialogs (protocol 68, 91 and 80): a
// modal dialog that shows one advanced record image (the channel's, as the
// protocol page holds it) and, on "Ok", hands back the image to store under
// the channel's key. It writes nothing itself; the protocol page stores the
// image when its sheet is applied.

#include "plintvlr/comms/advanced_records.h"
#include "platform/ui/dialog.h"

#include <cstdint>

class TAdvancedProtocolDlg : public TDialog {
public:
    ~TAdvancedProtocolDlg() override;

    // After "Ok": the record image to store.
    const RecordBytes& GetRecord() const { return record_; }

protected:
    // `shown`: the record image to show (another protocol's, or none, shows
    // the dialog's defaults).
    TAdvancedProtocolDlg(TWindow* parent, TResId resId, std::uint16_t key, RecordBytes shown, DWORD helpContext,
                         TModule* module);

    std::uint16_t Key() const { return key_; }
    const RecordBytes& Shown() const { return shown_; }
    // Closes the dialog with "Ok", handing back the image.
    void Finish(RecordBytes record);
    // Refuses the text of `field`: the message box, then the field gets the
    // focus with its text selected, so the engineer types over it.
    void Refuse(int field, int text, int caption);
    void CmHelp();

private:
    std::uint16_t key_;
    RecordBytes shown_;
    RecordBytes record_;
    DWORD helpContext_;
};
