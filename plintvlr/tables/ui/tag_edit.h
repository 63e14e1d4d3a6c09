#pragma once
// TagEdit: the tag editor, a sheet in an MDI host with one page per part of
// a tag (Input, Output, Properties, Alarm). It shows one tag at a time, a
// stored one or a new one, and owns every decision that touches more than
// one page: whether there is anything to save, the number a new tag is
// stored under, turning an analog tag into a digital one or back, renaming,
// the tag's run in the panel's internal analog table, writing and deleting
// the record, and keeping the tag registries and the Input page's name list
// in step. A save that fails leaves the registries as they were.
//
// The current tag is the stored copy: it is read again after every write, so
// the comparison with the pages and Delete always see what is stored.

#include "plintvlr/shell/mdi_prop_sheet.h"
#include "plintvlr/shell/save_all.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TTagPage;
class atag;
class dtag;
class tagbase;
class tgalrmtb;
class tgintab;
class tgouttb;
class tgproptb;

inline constexpr int kTagEditorIcon = 23231;
inline constexpr int kTagEditorPosition = 5501;

class TableCommand;

class TagEdit : public TMDIPropSheet, public TSavable {
public:
    // The page slots, in tab order.
    enum : int { kInputPage, kOutputPage, kPropertiesPage, kAlarmPage, kPageCount };

    explicit TagEdit(TMDIClient* client);
    ~TagEdit() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The save. noPrompt: no question first. True when nothing had to be
    // saved, the engineer declined, or the tag was written; false when the
    // engineer cancelled or the save failed.
    bool SaveTag(bool noPrompt);
    // The Input page's Apply (OK): the save without a question.
    bool SaveFromPage();
    // Shows the analog tag of that name, else the digital one; nothing when neither exists.
    void OpenTagByName(std::string_view name);
    // Take the tag (null: a new tag) and make it current; the pages load it.
    void ShowAnalogTag(std::unique_ptr<atag> tag);
    void ShowDigitalTag(std::unique_ptr<dtag> tag);
    // IDYES save, IDNO nothing to save, IDCANCEL stop.
    int AskSave(bool noPrompt);
    int CompareWithStored();
    // Writes every page into a fresh tag; false at the first page that refuses.
    bool CollectAnalogTag(atag& tag);
    bool CollectDigitalTag(dtag& tag);
    // The host's caption for the tag (null: a new tag).
    void UpdateCaption(const tagbase* tag);

    const atag* GetAnalogTag() const { return analog_.get(); }
    const dtag* GetDigitalTag() const { return digital_.get(); }
    bool IsNewTag() const { return newTag_; }
    bool IsReadOnly() const;
    tgintab* GetInputPage() const { return input_; }
    tgouttb* GetOutputPage() const { return output_; }
    tgproptb* GetPropertiesPage() const { return properties_; }
    tgalrmtb* GetAlarmPage() const { return alarm_; }
    bool AnyPageModified() const;
    void ClearModified();

    // Save All.
    bool IsModified() override;
    void Save() override;

protected:
    void SetupWindow() override;

private:
    void CmNew();
    void CmSave();
    void CmDelete();
    // Says why the shown tag is not deleted when a recipe group that
    // operations use holds it; false when it may be.
    bool RefuseDeleteOfUsedRecipeTag();
    // Deletes the tag's record and takes the tag (its recipe id) out of the
    // groups that hold it, in one command; false when the project refused.
    bool DeleteWithItsGroups(std::uint16_t id, const std::function<int()>& deleteRecord);
    // The delete question; a tag that pages, groups or records use is
    // named with where it is used. True for Yes.
    bool AskDelete();
    void CmPrevious();
    void CmNext();
    // PgUp at the first tag or PgDn at the last: a beep, and the status line says why nothing moved.
    void SayNoneBeyond(int text);
    void CeSave(TCommandEnabler& enabler);
    void CeDelete(TCommandEnabler& enabler);
    LRESULT EvChannelsChanged(WPARAM, LPARAM);

    // Compares the project's channel setup with the one the address rows
    // were built for; when it changed, the rows are built again and, with
    // `showStored`, the tag shown again as it is stored. True when it had changed.
    bool FollowChannels(bool showStored);
    // Shows the current tag as it is stored now (a new tag when there is none).
    void ShowStored();
    int Message(int text, int caption, UINT flags);
    // A write of the save failed: said, unless the save's command answers
    // that the project refused it, which the project has said (one box for
    // one refusal).
    void TellSaveError();

    // The three ways of storing. Each leaves the registries as they were
    // when it fails; when it succeeds, `undo` puts them back as they were,
    // for a save whose command is not stored in the end.
    bool SaveNewNumber(std::string& newName, std::uint32_t& number, bool& digital, std::function<void()>& undo);
    bool UpdateDigital(std::string& oldName, std::string& newName, std::function<void()>& undo);
    bool UpdateAnalog(std::string& oldName, std::string& newName, std::function<void()>& undo);
    // The record of the tag of the other kind, deleted in the save's command
    // once the new one is written under its name: false when the project
    // refused (it has said why).
    bool DeleteOldKind();
    // Its name and run given back, once the save is stored.
    void ForgetOldKind();

    bool newTag_ = true;
    // While a save runs: its command, which answers whether the project
    // refused a part of it (and said so).
    const TableCommand* saving_ = nullptr;
    std::array<TTagPage*, kPageCount> pages_{};
    tgintab* input_ = nullptr;
    tgouttb* output_ = nullptr;
    tgproptb* properties_ = nullptr;
    tgalrmtb* alarm_ = nullptr;
    std::unique_ptr<atag> analog_;
    std::unique_ptr<dtag> digital_;
};

// The editor factory of "&Tags" and the commands the editor carries out
// (record items, Previous and Next, Undo, Cut, Copy, Paste).
void RegisterTagEditor();
