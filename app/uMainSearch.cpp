// The Search menu of the main window: Find and Find Next through the find dialog, Replace
// through the replace dialog, and Go To.
#include <cctype>
#include <climits>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"

namespace {

const char* const NotFoundText = "Cannot find search string.";

bool Before(TPoint A, TPoint B) {
    return A.Y < B.Y || (A.Y == B.Y && A.X < B.X);
}

// A line number as the user types it: decimal digits with an optional sign, blanks around
// them allowed. Anything else, or a value beyond the integers, is no number.
bool ReadInteger(const std::string& S, int& Value) {
    size_t i = 0, end = S.size();
    auto blank = [&](size_t At) { return std::isspace(static_cast<unsigned char>(S[At])) != 0; };
    while (i < end && blank(i))
        ++i;
    while (end > i && blank(end - 1))
        --end;
    bool negative = i < end && S[i] == '-';
    if (i < end && (S[i] == '-' || S[i] == '+'))
        ++i;
    if (i == end)
        return false;
    long long n = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(S[i])))
            return false;
        n = n * 10 + (S[i] - '0');
        if (n > 1LL + INT_MAX)
            return false;
    }
    n = negative ? -n : n;
    if (n > INT_MAX || n < INT_MIN)
        return false;
    Value = int(n);
    return true;
}

} // namespace

// ---- Find and Find Next ---------------------------------------------------------------------

void TfrmMain::Find1Click(TObject*) {
    FindDialog->Execute();
    UpdateCaptionAndMenus();
}

void TfrmMain::FindDialogFind(TObject*) {
    TkxSearchFlags flags;
    if (!FindDialog->Options.Contains(frDown))
        flags.Include(srfBackward);
    if (FindDialog->Options.Contains(frMatchCase))
        flags.Include(srfMatchCase);
    if (FindDialog->Options.Contains(frWholeWord))
        flags.Include(srfWholeWord);
    FFindOptions = uint8_t(flags.Bits());
    FFindText = FindDialog->FindText;
    if (FFindText.empty())
        return;
    FindFromCaret();
    UpdateCaptionAndMenus();
}

void TfrmMain::FindNext1Click(TObject*) {
    if (FFindText.empty())
        return;
    FindFromCaret();
    UpdateCaptionAndMenus();
}

void TfrmMain::FindPrevious1Click(TObject*) {
    if (FFindText.empty())
        return;
    FindAgain(true);
    UpdateCaptionAndMenus();
}

void TfrmMain::FindFromCaret() {
    FindAgain(TkxSearchFlags::FromBits(FFindOptions).Contains(srfBackward));
}

void TfrmMain::FindAgain(bool Backward) {
    TkxSearchFlags flags = TkxSearchFlags::FromBits(FFindOptions);
    if (Backward)
        flags.Include(srfBackward);
    else
        flags.Exclude(srfBackward);
    TPoint from = Editor->CaretPoint();
    // A search that turns round starts from the other end of the match it selected, which
    // it would find again otherwise.
    if (Editor->HasSelection() && FoundMatchSelected()) {
        TPoint start = Editor->SelectionStart(), end = Editor->SelectionEnd();
        if (Backward && from == end)
            Editor->SetCaretPoint(start);
        else if (!Backward && from == start)
            Editor->SetCaretPoint(end);
    }
    if (Editor->SearchReplace(FFindText, "", flags) == 0) {
        ShowMessage(NotFoundText);
        return;
    }
    Editor->RecordJump(from, Editor->CaretPoint());
    NoteFoundMatch();
    KeepClearOfMatch(FindDialog);
}

void TfrmMain::KeepClearOfMatch(TFindDialog* Dialog) {
    TPoint start = Editor->CaretPosToPixel(Editor->SelectionStart());
    TPoint end = Editor->CaretPosToPixel(Editor->SelectionEnd());
    // The cell positions lie one pixel below the top of their line.
    int top = start.Y - 1;
    Dialog->KeepClearOf(Editor, Rect(start.X, top, end.X, top + Editor->LineHeight()));
}

// ---- Go To ----------------------------------------------------------------------------------

void TfrmMain::GoTo1Click(TObject*) {
    std::string s = std::to_string(Editor->CaretY());
    if (!InputQuery("Go To", "Line Number:", s))
        return;
    int line;
    if (!ReadInteger(s, line))
        line = Editor->CaretY();
    // The editor keeps the line within the text.
    TPoint from = Editor->CaretPoint();
    Editor->SetCaretY(line);
    Editor->RecordJump(from, Editor->CaretPoint());
}

// ---- Back and Forward -----------------------------------------------------------------------

void TfrmMain::Back1Click(TObject*) {
    Editor->JumpBack();
}

void TfrmMain::Forward1Click(TObject*) {
    Editor->JumpForward();
}

// ---- Replace --------------------------------------------------------------------------------

void TfrmMain::Replace1Click(TObject*) {
    // A dialog that opens shows the last text searched for.
    if (!ReplaceDialog->Showing() && !FFindText.empty())
        ReplaceDialog->FindText = FFindText;
    ReplaceDialog->Execute();
    UpdateCaptionAndMenus();
}

void TfrmMain::UpdateReplaceDialog(bool Selected) {
    // A selection made later at the same place is the user's.
    if (!FoundMatchSelected())
        FFoundStart = FFoundEnd = TPoint{};
    if (ReplaceDialog->Options.Contains(frDisableSelectionOnly) == !Selected)
        return;
    if (Selected)
        ReplaceDialog->Options.Exclude(frDisableSelectionOnly);
    else
        ReplaceDialog->Options.Include(frDisableSelectionOnly);
    ReplaceDialog->Refresh();
}

void TfrmMain::ReplaceDialogFind(TObject*) {
    ReplaceCommand(frFindNext);
}

void TfrmMain::ReplaceDialogReplace(TObject*) {
    ReplaceCommand(ReplaceDialog->Options.Contains(frReplaceAll) ? frReplaceAll : frReplace);
}

TkxSearchFlags TfrmMain::ReplaceFlags() const {
    TkxSearchFlags flags;
    if (ReplaceDialog->Options.Contains(frMatchCase))
        flags.Include(srfMatchCase);
    if (ReplaceDialog->Options.Contains(frWholeWord))
        flags.Include(srfWholeWord);
    return flags;
}

// "Selection only" counts while there is a selection to search. The box stays checked while
// it is greyed, and a search selects its match: that one is no scope.
bool TfrmMain::ReplaceInSelection() const {
    if (!ReplaceDialog->Options.Contains(frSelectionOnly) || !Editor->HasSelection())
        return false;
    return ReplaceScopeGoesOn() || !FoundMatchSelected();
}

bool TfrmMain::FoundMatchSelected() const {
    return Editor->SelectionStart() == FFoundStart && Editor->SelectionEnd() == FFoundEnd;
}

void TfrmMain::NoteFoundMatch() {
    FFoundStart = Editor->SelectionStart();
    FFoundEnd = Editor->SelectionEnd();
}

void TfrmMain::ReplaceCommand(TFindOption Button) {
    if (ReplaceDialog->FindText.empty())
        return;
    // Find Next goes on with the last search, whichever dialog made it.
    FFindText = ReplaceDialog->FindText;
    FFindOptions = uint8_t(ReplaceFlags().Bits());
    AsOneCommand([&] {
        if (Button == frReplaceAll) {
            ReplaceAll();
        } else if (ReplaceNext(Button == frReplace)) {
            KeepClearOfMatch(ReplaceDialog);
        } else {
            ShowMessage(NotFoundText);
        }
    });
}

bool TfrmMain::ReplaceNext(bool Replace) {
    bool found = false;
    FReplacePress = {};
    FReplacePress.Active = true;
    FReplacePress.Replace = Replace;
    // The selection, the caret and the scope change together, reported once.
    Editor->LockPaint();
    TryFinally(
        [&] {
            if (ReplaceInSelection()) {
                found = ReplaceNextInScope(Replace);
            } else if ((found = ReplaceNextFromCaret(Replace))) {
                NoteFoundMatch();
            }
        },
        [&] {
            FReplacePress.Active = false;
            Editor->UnlockPaint();
        });
    return found;
}

bool TfrmMain::ReplaceNextFromCaret(bool Replace) {
    const std::string& text = ReplaceDialog->FindText;
    FReplaceScope.Active = false;
    if (!Replace)
        return Editor->SearchReplace(text, "", ReplaceFlags()) > 0;
    // The selected match is replaced when the search meets it first, from its start.
    const TPoint caret = Editor->CaretPoint();
    FReplacePress.From = caret;
    if (Editor->HasSelection()) {
        FReplacePress.HasSelected = true;
        FReplacePress.Selected = Editor->SelectionStart();
        FReplacePress.SelectedEnd = Editor->SelectionEnd();
        FReplacePress.From = FReplacePress.Selected;
    }
    Editor->SetCaretPoint(FReplacePress.From);
    Editor->SearchReplace(text, ReplaceDialog->ReplaceText,
                          ReplaceFlags() + TkxSearchFlags{srfReplaceAll, srfPrompt});
    if (!FReplacePress.Replaced && !FReplacePress.Stopped)
        Editor->SetCaretPoint(caret);
    return FReplacePress.Stopped;
}

bool TfrmMain::ReplaceNextInScope(bool Replace) {
    const bool goesOn = ReplaceScopeGoesOn();
    const TPoint caret = Editor->CaretPoint();
    const TPoint oldStart = Editor->SelectionStart();
    const TPoint oldEnd = Editor->SelectionEnd();
    const TSelectionMode oldMode = Editor->GetSelectionMode();
    if (goesOn) {
        // On from the match selected last: Replace replaces it first.
        FReplacePress.From = Replace ? FReplaceScope.MatchStart : FReplaceScope.MatchEnd;
        FReplacePress.HasSelected = Replace;
        FReplacePress.Selected = FReplaceScope.MatchStart;
        FReplacePress.SelectedEnd = FReplaceScope.MatchEnd;
    } else {
        // Every match of the scope, whatever its shape.
        TakeReplaceScope();
        FReplacePress.From = Point(1, FReplaceScope.Start.Y);
    }
    SelectReplaceScope();
    const int lines = Editor->LineCount();
    Editor->SearchReplace(ReplaceDialog->FindText, ReplaceDialog->ReplaceText,
                          ReplaceFlags() +
                              TkxSearchFlags{srfSelectionOnly, srfReplaceAll, srfPrompt});
    if (FReplacePress.Replaced)
        FollowReplacement(Editor->LineCount() - lines);
    if (FReplacePress.Stopped) {
        FReplaceScope.MatchStart = Editor->SelectionStart();
        FReplaceScope.MatchEnd = Editor->SelectionEnd();
        return true;
    }
    if (FReplacePress.Replaced) {
        // The scope's last match is gone: the scope is selected again, for the next press.
        SelectReplaceScope();
        FReplaceScope.Active = false;
        return false;
    }
    // Nothing changed: the selection and caret are put back.
    Editor->SetSelectionMode(oldMode);
    Editor->SetSelectionStart(oldStart);
    Editor->SetSelectionEnd(oldEnd);
    Editor->SetCaretPoint(caret);
    return false;
}

void TfrmMain::FollowReplacement(int LinesAdded) {
    const TPoint at = FReplacePress.ReplacedAt;
    TPoint& end = FReplaceScope.End;
    // The rest of the match's line now begins just after the new text.
    if (FReplaceScope.Mode == smNormal && end.Y == at.Y) {
        const std::string& text = ReplaceDialog->FindText;
        const std::string& replacement = ReplaceDialog->ReplaceText;
        const size_t lineEnd = replacement.find_last_of("\r\n");
        const int rest = lineEnd == std::string::npos ? at.X + int(replacement.size())
                                                      : int(replacement.size() - lineEnd);
        end.X += rest - (at.X + int(text.size()));
    }
    end.Y += LinesAdded;
}

bool TfrmMain::ReplaceScopeGoesOn() const {
    return FReplaceScope.Active && Editor->SelectionStart() == FReplaceScope.MatchStart &&
           Editor->SelectionEnd() == FReplaceScope.MatchEnd;
}

void TfrmMain::TakeReplaceScope() {
    FReplaceScope.Active = true;
    FReplaceScope.Start = Editor->SelectionStart();
    FReplaceScope.End = Editor->SelectionEnd();
    FReplaceScope.Mode = Editor->GetSelectionMode();
    FReplaceScope.MatchStart = FReplaceScope.MatchEnd = Point(0, 0);
}

void TfrmMain::SelectReplaceScope() {
    Editor->SetSelectionMode(FReplaceScope.Mode);
    Editor->SetSelectionStart(FReplaceScope.Start);
    Editor->SetSelectionEnd(FReplaceScope.End);
    Editor->SetCaretPoint(FReplaceScope.End);
}

void TfrmMain::ReplaceAll() {
    int count = 0;
    const std::string& text = ReplaceDialog->FindText;
    const std::string& replacement = ReplaceDialog->ReplaceText;
    Editor->LockPaint();
    TryFinally(
        [&] {
            if (!ReplaceInSelection()) {
                count = Editor->SearchReplace(text, replacement,
                                              ReplaceFlags() +
                                                  TkxSearchFlags{srfEntireText, srfReplaceAll});
                return;
            }
            // The scope the presses before worked in, or the selection.
            if (!ReplaceScopeGoesOn())
                TakeReplaceScope();
            SelectReplaceScope();
            count = Editor->SearchReplace(text, replacement,
                                          ReplaceFlags() +
                                              TkxSearchFlags{srfSelectionOnly, srfReplaceAll});
        },
        [&] {
            FReplaceScope.Active = false;
            Editor->UnlockPaint();
        });
    ShowMessage(std::to_string(count) + " occurrences replaced.");
}

void TfrmMain::EditorReplaceText(TObject*, const std::string& ASearch, const std::string&, int Line,
                                 int Column, TkxReplaceAction& Action) {
    // Only the replace dialog's presses ask; anything else is cancelled.
    if (!FReplacePress.Active)
        return;
    const TPoint at = Point(Column, Line);
    if (Before(at, FReplacePress.From)) {
        Action = rpaSkip;
        return;
    }
    const TPoint end = Point(Column + int(ASearch.size()), Line);
    if (FReplacePress.Replace && FReplacePress.HasSelected && !FReplacePress.Replaced &&
        at == FReplacePress.Selected && end == FReplacePress.SelectedEnd) {
        FReplacePress.Replaced = true;
        FReplacePress.ReplacedAt = at;
        Action = rpaReplace;
        return;
    }
    // The next match: it stays selected.
    FReplacePress.Stopped = true;
    Action = rpaCancel;
}
