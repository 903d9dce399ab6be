// The main window's status bar: where the caret is, what is selected, the modes and the
// file's form.
#include <algorithm>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/ComCtrls.h"

namespace {

// Turns the editor's state into short texts and writes them to the panels of the main window's
// status bar. The free functions only read the editor and return strings, while the form's methods
// own the bar and fill it. An editor change goes through RefreshLater instead of writing the
// panels directly; UpdateStatusBar then rewrites every panel except spMessage. CreateStatusBar has
// to run before the other methods that use StatusBar1.
enum TStatusPanel {
    spMessage,
    spCaret,
    spSelection,
    spInsertMode,
    spSelectionMode,
    spFormat,
    spLineEnds,
    spCount
};

std::string CaretText(const TkxCustomEdit& Editor) {
    return "Ln " + std::to_string(Editor.CaretY()) + ", Col " + std::to_string(Editor.CaretX());
}

// A normal selection counts its characters, a line break as one; only the lengths of the
// lines are read, never their text.
long long NormalSelectionSize(const TkxCustomEdit& Editor, TPoint Start, TPoint End) {
    TkxEditList* lines = Editor.Lines();
    auto length = [&](int Line) { return int(lines->LineView(Line - 1).size()); };
    // A caret may stand past the end of its line, so both columns are cut to one past the last
    // character; column 20 on a 5-character line counts as 6.
    int startX = std::min(Start.X, length(Start.Y) + 1);
    int endX = std::min(End.X, length(End.Y) + 1);
    if (Start.Y == End.Y)
        return std::max(endX - startX, 0);
    // From column 3 of a 5-character line this gives 4: three characters and the break. With a
    // 4-character line between (5) and an end at column 2 (1), the total is 10.
    long long size = length(Start.Y) + 1 - startX + 1;
    for (int line = Start.Y + 1; line < End.Y; ++line)
        size += length(line) + 1;
    return size + endX - 1;
}

std::string SelectionText(const TkxCustomEdit& Editor) {
    if (!Editor.HasSelection())
        return "";
    TPoint start = Editor.SelectionStart(), end = Editor.SelectionEnd();
    switch (Editor.GetSelectionMode()) {
    case smColumn:
        // The end column may lie left of the start, hence the absolute value. Columns exclude the
        // end but rows include it: (5,3) to (2,4) reads "block 3 x 2".
        return "block " + std::to_string(std::abs(end.X - start.X)) + " x " +
               std::to_string(end.Y - start.Y + 1);
    case smLine: {
        int count = end.Y - start.Y + 1;
        return std::to_string(count) + (count == 1 ? " line" : " lines");
    }
    default:
        return std::to_string(NormalSelectionSize(Editor, start, end)) + " selected";
    }
}

const char* ModeText(TSelectionMode Mode) {
    switch (Mode) {
    case smColumn:
        return "Column";
    case smLine:
        return "Line";
    default:
        return "Normal";
    }
}

std::string FormatText(TFileFormat Format) {
    switch (Format) {
    case ffUtf16LE:
        return "UTF-16 LE";
    case ffUtf16BE:
        return "UTF-16 BE";
    default:
        return "Windows-" + std::to_string(GetACP());
    }
}

} // namespace

void TfrmMain::CreateStatusBar() {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName("StatusBar1");
    // spCount stays last in the enum so that it equals the number of panels.
    StatusBar1->SetPanelCount(spCount);
    StatusBar1->SetParent(this);
}

void TfrmMain::EditorStatusChange(TObject*, TkxStatusChanges) {
    RefreshLater(false, true);
}

void TfrmMain::UpdateStatusBar() {
    FRefreshStatusBar = false;
    StatusBar1->SetPanelText(spCaret, CaretText(*Editor));
    StatusBar1->SetPanelText(spSelection, SelectionText(*Editor));
    StatusBar1->SetPanelText(spInsertMode, Editor->GetInsertMode() ? "INS" : "OVR");
    StatusBar1->SetPanelText(spSelectionMode, ModeText(Editor->GetSelectionMode()));
    StatusBar1->SetPanelText(spFormat, FormatText(FFileFormat));
    StatusBar1->SetPanelText(spLineEnds, "CR LF");
    TSelectionMode mode = Editor->GetSelectionMode();
    NormalMode1->Checked = mode == smNormal;
    ColumnMode1->Checked = mode == smColumn;
    LineMode1->Checked = mode == smLine;
}

void TfrmMain::ShowStatusMessage(const std::string& Text) {
    StatusBar1->ShowMessage(Text);
}
