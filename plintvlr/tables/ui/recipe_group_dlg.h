#pragma once
// TRecipeGroupDlg, the "Recipe Group Editor": the project's recipe groups,
// each a name and up to 100 recipe tags whose values recipe operations load
// into the panel together. The engineer picks a group by name, moves tags
// between the project's recipe tags and the group, and saves, deletes or
// brings back deleted groups. A group that recipe operations use can be
// shown but not changed.
//
// The groups are the program's TRecipeArray; the editor changes the array
// only together with table 11, so the two never disagree, also when a
// record cannot be written.

#include "plintvlr/base/limited_stack.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/save_all.h"
#include "plintvlr/tables/recipe_groups.h"

#include <cstdint>
#include <string>
#include <vector>

class TCommandEnabler;
class TComboBox;
class TListBox;
class TPictButton;

inline constexpr int IDD_RECIPE_GROUPS = 21722;
inline constexpr int kRecipeGroupPositionId = 21722;
inline constexpr int kRecipeGroupHelpContext = 320;
// The host window's icon.
inline constexpr const char* kRecipeGroupIcon = "recipe";

inline constexpr int IDC_RG_GROUP_TAGS = 164;
inline constexpr int IDC_RG_NAME = 192;
inline constexpr int IDC_RG_CONFIGURED = 196;
inline constexpr int IDC_RG_ADD = 415;
inline constexpr int IDC_RG_REMOVE = 405;
inline constexpr int IDC_RG_GROUP_TAGS_LABEL = 165;
inline constexpr int IDC_RG_NAME_LABEL = 193;
inline constexpr int IDC_RG_CONFIGURED_LABEL = 197;

class TRecipeGroupDlg : public TMDIDialog, public TSavable {
public:
    // With the NUL: a name has at most 32 characters.
    static constexpr UINT kNameLimit = 33;

    TRecipeGroupDlg(TMDIClient* client, TRecipeArray& recipes, TModule* module = nullptr);
    ~TRecipeGroupDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Unsaved edits that Save Record would store: a changed group with a
    // name and at least one tag.
    bool IsModified() override;
    // Save All: stores the group; the edits stay marked when it was refused.
    void Save() override;

    // The number of the shown group, 0 for a new one not stored yet.
    std::uint32_t GetCurrentNumber() const { return current_; }
    int GetUndoCount() const { return undo_.Count(); }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmOk() override;
    void CmNewRecord();
    void CmSaveRecord();
    void CeSaveRecord(TCommandEnabler& enabler);
    void CmDeleteRecord();
    void CeDeleteRecord(TCommandEnabler& enabler);
    void CmUndo();
    void CeUndo(TCommandEnabler& enabler);
    void CmAdd();
    void CmRemove();
    void CmHelpButton();
    void ConfiguredSelChange();
    void GroupTagsSelChange();
    void NameSelChange();
    void NameEditChange();
    LRESULT EvTagsChanged(WPARAM, LPARAM);

private:
    TRecipeArray& Recipes() { return recipes_; }
    std::string NameText() const;
    // Lists the project's recipe tags: the analog ones by number, each
    // digital one right after the analog one of its name, the other digital
    // ones after them by number.
    void FillConfiguredTags();
    // Takes one tag's entry afresh (its record read again, or gone), in the
    // place a fill would give it: saving one tag must not cost a reading of
    // every tag.
    void UpdateConfiguredTag(std::uint16_t tag);
    void InsertConfigured(std::size_t at, std::uint16_t tag, const std::string& name);
    void RemoveConfigured(std::size_t at);
    // Before leaving edited contents: true to go on (saved or given up),
    // false to stay (Cancel, or a save that was refused).
    bool CheckChange();
    // Shows the group named by the name box's selection.
    void ShowGroup(bool askFirst);
    // Stores the shown contents as the current group (a new one when 0);
    // false, with the reason said, when nothing was stored.
    bool SaveGroup();
    void DeleteGroup();
    void Undo();
    void AddTags();
    void RemoveTags();
    // True, after saying so, when the named group is in use.
    bool RefusedInUse(const std::string& name, int textId, int captionId);
    void SelectName(const std::string& name);
    void RemoveName(const std::string& name);
    void UpdateButtons();
    int Tell(int textId, int captionId, UINT flags);
    int Tell(const std::string& text, int captionId, UINT flags);

    TRecipeArray& recipes_;
    TComboBox* name_;
    TListBox* groupTags_;
    TListBox* configured_;
    TPictButton* add_;
    TPictButton* remove_;
    // Deleted groups, newest first, for Undo.
    TILimitedStack<TRecipeGroup> undo_;
    // The configured list's entries in its order: tag id and name.
    struct TConfigured {
        std::uint16_t tag;
        std::string name;
    };
    std::vector<TConfigured> configuredTags_;
    bool changed_ = false;
    std::uint32_t current_ = 0;
    // Set while the editor itself changes the name box, whose notices are
    // then not the engineer's.
    bool filling_ = false;
    // The name the box showed for the group being edited, typed or shown:
    // by the time a pick in the box is told, the box already shows the
    // picked name, and the change question and its save are about this one.
    std::string shownName_;
};

// The client's "&Recipe Groups": the editor over the program's recipe
// groups, its record commands and Undo, and its pictures; and the recipe
// operation dialog behind the operation dialogs' "Configure &Recipe".
void RegisterRecipeGroupEditor();
