#pragma once
// tgintab: the Input page of the tag editor. It edits what a tag is and
// where the panel reads it: the name (typed, or picked from every tag name of
// the project), the data type (codes 0-5 analog, 6 Single Bit and 7 Double
// Bit digital), the recipe flag, the channel ("A" through port 1's protocol,
// "B" through port 2's, "Internal" the panel's own memory), the input
// addresses in the address grid and a Text tag's length.
//
// The grid's rows follow the port protocols as they were when the rows were
// built; the sheet asks whether they still hold (ChannelSetup) and has them
// built afresh when they do not. The name list is filled once and then
// follows the tag registries' notices, so it holds every name once.

#include "plintvlr/db/tag_registry.h"
#include "plintvlr/elements/ui/zk_prop_page.h"
#include "plintvlr/tables/address_fields.h"
#include "plintvlr/tables/ui/tag_page.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class InputGrid;
class TCheckBox;
class TComboBox;
class TEditComboBox;
class TNumEdit;
class TStatic;
class TUpDown;
class TagEdit;
class tagbase;

// The Input page's dialog and its controls.
enum : int {
    IDD_TAG_INPUT = 5501,
    IDC_TAG_NAME = 102,
    IDC_TAG_DATATYPE = 103,
    IDC_TAG_RECIPE = 104,
    IDC_TAG_GRID = 105,
    IDC_TAG_CHANNEL_LABEL = 106,
    IDC_TAG_CHANNEL = 107,
    IDC_TAG_TEXTLENGTH_LABEL = 108,
    IDC_TAG_TEXTLENGTH = 109,
    IDC_TAG_TEXTLENGTH_UPDOWN = 110,
};
inline constexpr int kTagInputHelp = 708;

// Data type codes of the tag editor: the analog types, then the two digital ones.
inline constexpr int kTypeSingleBit = 6;
inline constexpr int kTypeDoubleBit = 7;
inline constexpr int kMaxTextLength = 32;

// What the address rows were built from: the protocols of ports 1 and 2 and
// whether the project keeps a channel per address (system record 122).
struct TChannelSetup {
    int protocolA = -1;
    int protocolB = -1;
    bool channelTable = false;
    bool operator==(const TChannelSetup&) const = default;
};
// The open project's setup as it stands.
TChannelSetup CurrentChannelSetup();

class tgintab : public TZKPropPage, public TTagPage, public RegistryListener {
public:
    explicit tgintab(TagEdit* sheet);
    ~tgintab() override;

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

    // The name after (before) the selected one in the name list, or, for a
    // new tag, after (before) the place of its typed name; false when the
    // list ends there.
    bool GetNextTagName(std::string& name) const;
    bool GetPreviousTagName(std::string& name) const;
    // Lists a name unless it is listed already (exact match).
    void AddTagName(std::string_view name);
    // The old name's entry becomes the new name (the old one stays while
    // another tag still bears it).
    void RenameTagName(std::string_view oldName, std::string_view newName);
    // Takes the name of a deleted tag off the list unless another tag still
    // bears it; nothing when it is not listed.
    void RemoveTagName(std::string_view name);

    // The setup the address rows were built for; Rebuild builds them, the
    // grid and the channel list for the project as it stands.
    const TChannelSetup& GetChannelSetup() const { return setup_; }
    void RebuildAddressRows();

    // ------------------------------------------------------------ for the pages
    // 0-7 (see the data type codes).
    int GetDataType() const;
    bool IsRecipeTag() const;
    bool IsInternalChannel() const;
    // Port 1's protocol for "A", port 2's for "B", else -1.
    int GetChannelProtocol() const;
    // The chosen channel's text; empty when none is chosen.
    std::string GetChannelText() const;
    // Input 1 as it would be stored; empty for a recipe tag or when it cannot be built.
    std::string GetInputAddressText() const;

    // ------------------------------------------------------------ for the grid
    TAddressFields& GetAddressFields() { return *fields_; }
    bool ShowsSecondInput() const { return GetDataType() == kTypeDoubleBit; }
    InputGrid* GetGrid() const { return grid_; }
    TEditComboBox* GetNameBox() const { return name_; }

    int Apply(TNotify& notify) override;
    LRESULT OnRegistryNotice(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    // The grid's rows for the protocols of `setup`.
    void BuildRows();
    void FillChannelList();
    void FillNameList();
    void StopListening();
    void UpdateLayout();
    // The data type list with or without the two types a recipe tag cannot have.
    void AdjustTypeList();
    void SelectDataType(int code);
    void ResetFields(int code);
    void SelectChannel(int channel);
    // 1 for "A", 2 for "B", 0 for "Internal"; -1 when none is chosen.
    int ChosenChannel() const;
    void SelectName(std::string_view name);
    int FindName(std::string_view name) const;
    // The index of the name list `step` (1 or -1) from the shown tag's.
    int NeighbourName(int step) const;
    bool IsReadOnly() const;
    // Leaves the page shown on the sheet with the message, the focus on `focus`.
    void Refuse(int text, TWindow* focus);
    // Writes the name and the input addresses; false after the message.
    bool SaveCommon(tagbase& tag, bool digital);
    bool BuildInput(int column, int channel, std::vector<std::uint8_t>& bytes) const;
    void LoadInput(int column, const tagbase& tag, int address, int channel);
    int TextLength() const;
    void Refresh(const std::function<void()>& change);

    void TagNameChosen();
    void NameSelChanged();
    void NameListOpened() { nameListOpen_ = true; }
    void NameListClosed() { nameListOpen_ = false; }
    void DataTypeChanged();
    void ChannelChanged();
    void RecipeTagClicked();
    void NameEdited();
    void MarkModified();

    TagEdit* sheet_;
    bool modified_ = false;
    // Set while the page changes its own controls, which is no edit.
    int refreshing_ = 0;
    TEditComboBox* name_;
    TComboBox* dataType_;
    TCheckBox* recipe_;
    TComboBox* channel_;
    TStatic* channelLabel_;
    TStatic* textLengthLabel_;
    TNumEdit* textLength_;
    TUpDown* textLengthUpDown_;
    InputGrid* grid_;
    TChannelSetup setup_;
    std::unique_ptr<TAddressFields> fields_;
    // What the channel list's entries stand for (1, 2, 0 for "Internal").
    std::vector<int> channels_;
    // The name the box showed before the engineer picked another.
    std::string shownName_;
    // While the name list is open a pick is told when it closes; a change
    // of the selection with the list closed (Up, Down) is a pick at once.
    bool nameListOpen_ = false;
    bool hearsRegistries_ = false;
};
