#pragma once
// tgouttb: the Output page of the tag editor. It edits where the panel writes
// the tag's value: the channel ("A" through port 1's protocol, "B" through
// port 2's, "Internal" the panel's own memory, or "None"), the output address
// entered field by field in its grid, and whether the panel reads the value
// back after writing it. Analog and digital tags alike.
//
// Like the Input page's, the grid's rows follow the port protocols as they
// were when the rows were built; the sheet has them built afresh with the
// Input page's when the protocols change.

#include "plintvlr/elements/ui/zk_prop_page.h"
#include "plintvlr/tables/address_fields.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_page.h"

#include <memory>
#include <vector>

class OutputGrid;
class TCheckBox;
class TComboBox;
class TagEdit;
class tagbase;

enum : int {
    IDD_TAG_OUTPUT = 5502,
    IDC_OUT_CHANNEL = 102,
    IDC_OUT_READ_AFTER_WRITE = 103,
    IDC_OUT_GRID = 104,
};
inline constexpr int kTagOutputHelp = 709;

class tgouttb : public TZKPropPage, public TTagPage {
public:
    // The channels of the list: A and B are the channel numbers.
    enum : int { kNoChannel = -1, kInternal = 0, kChannelOnA = 1, kChannelOnB = 2 };

    explicit tgouttb(TagEdit* sheet);
    ~tgouttb() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // ------------------------------------------------------------ for the sheet
    void LoadAnalogTag(const atag* tag) override;
    void LoadDigitalTag(const dtag* tag) override;
    bool SaveAnalogTag(atag& tag) override;
    bool SaveDigitalTag(dtag& tag) override;
    bool IsPageModified() const override;
    void ClearPageModified() override;
    TPropertyPage& GetPropertyPage() override { return *this; }

    // Shows a tag's output; null: a new tag.
    void LoadTag(const tagbase* tag);
    // Writes the output into the fresh tag; false after the page's message.
    bool SaveTag(tagbase& tag);
    // Builds the rows, the grid and the channel list for the project's protocols as they stand.
    void RebuildAddressRows();

    // ------------------------------------------------------------ for the pages
    // Port 1's protocol for "A", port 2's for "B", else -1.
    int GetChannelProtocol() const;

    // ------------------------------------------------------------ for the grid and the tests
    TAddressFields& GetAddressFields() { return *fields_; }
    OutputGrid* GetGrid() const { return grid_; }
    // kNoChannel, kInternal, kChannelOnA or kChannelOnB.
    int GetChannel() const { return chosen_; }

    int SetActive(TNotify& notify) override;

protected:
    void SetupWindow() override;

private:
    void BuildRows();
    void FillChannelList();
    void ResetFields();
    void SelectChannel(int channel);
    void UpdateLayout();
    // No output is offered: a read-only tag, or a Text tag on a text panel that is no recipe tag.
    bool NoOutputOffered() const;
    void Refuse(int text, int caption, TWindow* focus);

    void ChannelChanged();
    void MarkModified();

    TagEdit* sheet_;
    bool modified_ = false;
    int refreshing_ = 0;
    TComboBox* channel_;
    TCheckBox* readAfterWrite_;
    OutputGrid* grid_;
    TChannelSetup setup_;
    std::unique_ptr<TAddressFields> fields_;
    // What the channel list's entries stand for, and the channel chosen (kept
    // also when the list does not offer it, so a loaded output is written back).
    std::vector<int> channels_;
    int chosen_ = kNoChannel;
};
