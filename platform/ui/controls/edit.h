#pragma once
// TEdit: an edit control, single-line or multi-line (ES_MULTILINE). It keeps
// a text limit, a modify flag (set by the user's changes, cleared by
// SetText and ClearModify), the selection, a read-only state, and an
// optional validator that refuses keystrokes that would make the text
// invalid and checks the finished text when the focus leaves and before its
// dialog closes.
//
// Notifications to the parent: EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE then
// EN_CHANGE after every change (for a single-line edit also after SetText),
// EN_MAXTEXT when a character does not fit. Multi-line texts use "\r\n"
// between lines, as stored texts do.
//
// Nothing the user types or pastes vanishes without a word: what the edit
// leaves out (a character the 8-bit texts cannot hold, what does not fit the
// text limit, what the validator or the field's own rules refuse) is said
// in the program's status line until the field loses the focus.

#include "platform/ui/controls/static.h"

#include <memory>
#include <string>
#include <string_view>

class QLineEdit;
class QPlainTextEdit;
class TValidator;

class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
          bool multiline = false, TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    ~TEdit() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The edit owns its validator.
    void SetValidator(TValidator* validator);
    TValidator* GetValidator() const { return validator_.get(); }
    // Is the text valid for the validator? With `reportError` the validator says why not.
    bool IsValid(bool reportError = false);
    bool CanClose() override;
    // After its refusal was said: the field takes the focus with its whole
    // text selected.
    void TakeBackRefused();
    // false: the text is judged only when it is taken (OK, Apply), not as
    // the focus leaves it: for a field that another choice of the dialog may
    // make irrelevant, where leaving it must stay free.
    void SetJudgedOnLeave(bool judged) { judgedOnLeave_ = judged; }
    // Moves the text to or from a buffer of the text limit's size.
    UINT Transfer(void* buffer, TTransferDirection direction) override;

    void LimitText(UINT length);
    // The most characters the user may type (EM_LIMITTEXT).
    UINT GetLimitText() const { return limit_; }
    bool IsModified() const { return modified_; }
    void ClearModify() { modified_ = false; }
    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end);
    // Replaces the selection.
    void Insert(const char* text);
    bool IsMultiLine() const { return (Attr.Style & ES_MULTILINE) != 0; }
    int GetNumLines() const;
    void SetReadOnly(bool readOnly);
    bool CanUndo() const;
    void Undo();

    // Why a user's change left characters out of the field.
    enum class TLeftOut {
        CannotStore,  // beyond the characters an 8-bit text holds
        PastLimit,    // past the text limit
        NotTaken,     // refused by the validator or the field's own rules
    };
    // Says in the program's status line what a user's change left out and
    // why. Characters typed and left out one after another for the same
    // reason are said together, while nothing else changes the text. The
    // program's own texts are never said.
    void SayLeftOut(std::u16string_view what, TLeftOut why);

protected:
    void SetupWindow() override;
    QWidget* CreateWidget(QWidget* parent) override;
    void WidgetCreated() override;
    void WidgetReleased() override;
    void TextChanged() override;
    std::string ReadText() const override;
    void StyleChanged(DWORD oldStyle) override;
    void PrepareNativePaint() override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    UINT DialogCode(const MSG* msg) const override;
    void EvKillFocus(HWND gaining);

    // For an edit field that lives inside another control's widget.
    void AdoptLineEdit(QLineEdit* lineEdit);
    QLineEdit* LineEdit() const { return line_; }

private:
    void ConnectLineEdit();
    void OnTextChanged();
    int TextLength() const;
    bool HasSelection() const;
    // Multi-line positions: the programs count "\r\n" as two characters.
    int ToProgramPos(int qtPos) const;
    int ToQtPos(int programPos) const;

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    std::unique_ptr<TValidator> validator_;
    bool modified_ = false;
    int programmatic_ = 0;
    int errorsReported_ = 0;
    bool judgedOnLeave_ = true;
    UINT limit_ = 0x7FFFFFFE;
    // What the user's typing has left out since the text last changed, and
    // the words last said of it.
    std::u16string leftOut_;
    TLeftOut leftOutWhy_ = TLeftOut::NotTaken;
    bool leftOutOneByOne_ = false;
    std::u16string said_;
};
