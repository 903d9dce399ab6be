// Go to declaration (F12, Ctrl+click): the name at a place of the text looked up in the
// document, up its class's parents and among the classes of its source tree.
#include <filesystem>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "highlighters/UnrealScriptClassTree.h"
#include "highlighters/UnrealScriptDeclarations.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/FilterList.h"
#include "platform/Launcher.h"

namespace {

// The highlighter of the open document decides which characters make up a name; without one, ASCII
// digits, letters and the underscore do.
TIdentChars NameChars(const TkxCustomHighLighter* HighLighter) {
    if (HighLighter)
        return HighLighter->IdentChars();
    TIdentChars chars;
    chars.IncludeRange('0', '9');
    chars.IncludeRange('A', 'Z');
    chars.IncludeRange('a', 'z');
    chars.Include('_');
    return chars;
}

// The outline's line for a declaration: indented by its level, its line at the end.
std::string OutlineText(const TUnrealScriptDeclaration& D) {
    return std::string(size_t(D.Depth) * 2, ' ') + DeclarationText(D) + "  (" +
           std::to_string(D.Line) + ")";
}

// Keeps the order of List, one text per declaration, so the index of a picked item is also the
// index of its declaration. OutlinePick and GoToSymbol1Click rely on this.
std::vector<std::string> OutlineTexts(const TDeclarationList& List) {
    std::vector<std::string> items;
    items.reserve(List.size());
    for (const TUnrealScriptDeclaration& d : List)
        items.push_back(OutlineText(d));
    return items;
}

} // namespace

// ---- the outline ----------------------------------------------------------------------------

void TfrmMain::CreateOutline() {
    N15 = AddItem(View1, "N15", "-", scNone, {});
    Outline1 = AddItem(View1, "Outline1", "&Outline", VK_F8,
                       TNotifyEvent::Bind<&TfrmMain::Outline1Click>(this));
    OutlineList = new TFilterList(this);
    OutlineList->SetName("OutlineList");
    OutlineList->Visible = false;
    OutlineList->OnPick = TPickEvent::Bind<&TfrmMain::OutlinePick>(this);
    OutlineList->SetParent(this);
    OutlineTimer = new TTimer(this);
    OutlineTimer->SetName("OutlineTimer");
    OutlineTimer->SetEnabled(false);
    OutlineTimer->SetInterval(300);
    OutlineTimer->OnTimer = TNotifyEvent::Bind<&TfrmMain::OutlineTimerTimer>(this);
}

// Brings FOutline and the shown list up to date, by a full reading or by splicing in only the
// changed lines. Whole forces the full reading.
void TfrmMain::RefreshOutline(bool Whole) {
    TkxLineChanges changes = Editor->TakeLineChanges();
    TStringsDeclarationSource source(*Editor->Lines());
    int lines = Editor->Lines()->Count();
    // The splice is trusted only when the reported changes explain the line count. With 100 lines
    // last time and a Delta of 3, 103 lines now allow a splice, while 104 cause a full reading.
    bool whole = Whole || changes.All || FOutlineLines + changes.Delta != lines;
    FOutlineLines = lines;
    if (whole) {
        FOutline = ReadOutline(source);
    } else if (changes.Any) {
        TOutlineSplice splice =
            UpdateOutline(FOutline, source, changes.First, changes.Last, changes.Delta);
        // The texts hold the lines: only where no line moved do the others stay as they are.
        if (!splice.Whole && changes.Delta == 0) {
            std::vector<std::string> texts;
            for (size_t i = splice.First; i < splice.First + splice.Inserted; ++i)
                texts.push_back(OutlineText(FOutline.List[i]));
            OutlineList->ReplaceItems(splice.First, splice.Removed, std::move(texts));
            return;
        }
    }
    // Reached after a full reading, after a splice that moved lines, and also when nothing
    // changed, where the same items are set again.
    OutlineList->SetItems(OutlineTexts(FOutline.List));
}

void TfrmMain::Outline1Click(TObject*) {
    bool show = !OutlineList->Visible;
    // A pending timer tick is dropped: showing reads the whole outline anyway, and a hidden one
    // needs no update.
    OutlineTimer->SetEnabled(false);
    if (show)
        RefreshOutline(true);
    OutlineList->SetShown(show);
    Realign();
    if (show)
        OutlineList->SetFocus();
    else
        Editor->SetFocus();
}

void TfrmMain::OutlineTimerTimer(TObject*) {
    // Stopped first, so each enabling of the timer gives one refresh. A hidden outline is skipped,
    // since Outline1Click reads it whole when it is shown again.
    OutlineTimer->SetEnabled(false);
    if (OutlineList->Visible)
        RefreshOutline(false);
}

void TfrmMain::OutlinePick(TObject*, int Index) {
    if (Index < 0 || Index >= int(FOutline.List.size()))
        return;
    const TUnrealScriptDeclaration& d = FOutline.List[size_t(Index)];
    Editor->JumpTo(Point(d.Column, d.Line));
    Editor->SetFocus();
}

// At counts lines and columns from 1, while the line list and the string count from 0. The result
// is "" outside the text, away from a name, or on a number.
std::string TfrmMain::NameAt(TPoint At) const {
    if (At.Y < 1 || At.Y > Editor->LineCount())
        return "";
    std::string_view line = Editor->Lines()->LineView(At.Y - 1);
    TIdentChars chars = NameChars(Editor->GetHighLighter());
    // The bounds test lets the scans below run off either end of the line without harm. The cast
    // keeps bytes above 127 from becoming negative.
    auto inName = [&](int I) {
        return I >= 0 && I < int(line.size()) && chars.Contains((unsigned char)line[size_t(I)]);
    };
    // The name the caret stands in or right after.
    int i = At.X - 1;
    // In "foo = bar", column 4 gives index 3, a blank, so the scan steps back to the last letter
    // of "foo". At column 5 neither index 4 nor index 3 is in a name, and the result is "".
    if (!inName(i)) {
        if (!inName(i - 1))
            return "";
        --i;
    }
    // Both ends are inclusive. In "int Foo;" column 6 starts at index 5 and grows to 4 and 6, so
    // the length is 6 - 4 + 1 = 3.
    int first = i, last = i;
    while (inName(first - 1))
        --first;
    while (inName(last + 1))
        ++last;
    // A word that starts with a digit, such as 10 or 0x1F, is a number and is not looked up.
    if (line[size_t(first)] >= '0' && line[size_t(first)] <= '9')
        return "";
    return std::string(line.substr(size_t(first), size_t(last - first + 1)));
}

void TfrmMain::GoToDeclarationAt(TPoint At) {
    std::string name = NameAt(At);
    if (name.empty())
        return;
    TDeclarationList declarations = ReadDeclarations(TStringsDeclarationSource(*Editor->Lines()));
    // Stays empty for a document without a file, whose FFileName is "*".
    std::filesystem::path document;
    if (FFileName != "*")
        document = FFileName;
    // Made at the first lookup and kept in the window for the later ones.
    if (!FClassTree)
        FClassTree = std::make_shared<TUnrealScriptClassTree>();
    TDeclarationPlace place =
        FClassTree->Find(name, declarations, document, EnclosingDeclaration(declarations, At.Y));
    if (!place.Found()) {
        ShowStatusMessage("No declaration of " + name + " found");
        return;
    }
    if (place.InDocument) {
        Editor->JumpTo(Point(place.Column, place.Line));
        return;
    }
    // Another file opens in a window of its own; this one keeps its document.
    OpenInNewWindow(place.File, place.Line);
}

void TfrmMain::GoToSymbol1Click(TObject*) {
    // Read afresh from the text, not taken from FOutline, which may be out of date while the
    // outline is hidden.
    TDeclarationList declarations = ReadDeclarations(TStringsDeclarationSource(*Editor->Lines()));
    int picked = -1;
    if (!ChooseItem("Go to Symbol", OutlineTexts(declarations), picked))
        return;
    const TUnrealScriptDeclaration& d = declarations[size_t(picked)];
    Editor->JumpTo(Point(d.Column, d.Line));
}

void TfrmMain::GoToDeclaration1Click(TObject*) {
    GoToDeclarationAt(Editor->CaretPoint());
}

void TfrmMain::EditorMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Ctrl+click on a name; not the end of a selection made with Ctrl held.
    if (Button != mbLeft || !Shift.Contains(ssCtrl) || Shift.Contains(ssShift) ||
        Shift.Contains(ssAlt) || X < Editor->GutterWidth() || Editor->HasSelection())
        return;
    // Looks up the place under the mouse, whereas the menu command uses the caret.
    GoToDeclarationAt(Editor->PixelToCaretPos(X, Y));
}
