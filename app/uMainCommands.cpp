// The main window's items beside those of its menus' first design: the editor's selection
// modes and block commands, Find Previous, the View menu's zoom, the list of keys.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxKeyCmds.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"

namespace {

// Adds further items to the main form's menus at run time and holds the handlers behind them.
// CreateMoreItems makes each item with MakeItem and places it beside items that must already
// exist, such as SaveAs1, Exit1 and Help1. The editing handlers hand a command to the editor,
// while the zoom handlers and Ctrl with the wheel meet in SetZoom, which keeps the current size in
// FZoom. The list of keys is gathered on each request from the menu tree and the editor's key
// strokes, so it shows the bindings of that moment.
template <auto Method> TNotifyEvent Handler(TfrmMain* Form) {
    return TNotifyEvent::Bind<Method>(Form);
}

// The font sizes the zoom steps through, in pixels.
constexpr int ZoomSteps[] = {6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18,
                             20, 22, 24, 28, 32, 36, 40, 48, 56, 64, 72};

// Works from any size, not just a listed one: 17 goes up to 18 or down to 16. ZoomSteps must stay
// in ascending order, since the first larger entry is taken as the nearest. Past either end of the
// table the form's own limit is returned.
int NextZoom(int Pixels, bool Larger) {
    if (Larger) {
        for (int step : ZoomSteps)
            if (step > Pixels)
                return step;
        return TfrmMain::MaxZoom;
    }
    int smaller = TfrmMain::MinZoom;
    // The last step below Pixels wins, so 20 gives 18. With no smaller step the result stays
    // MinZoom.
    for (int step : ZoomSteps)
        if (step < Pixels)
            smaller = step;
    return smaller;
}

// "ecColumnSelect" as a user reads it: "Column Select".
std::string CommandText(TkxEditorCommand Command) {
    std::string ident;
    // A command without an identifier still gets a readable row, by its number.
    if (!CommandToIdent(Command, ident))
        return "Command " + std::to_string(int(Command));
    if (ident.rfind("ec", 0) == 0)
        ident.erase(0, 2);
    std::string text;
    for (size_t i = 0; i < ident.size(); ++i) {
        // A space goes in only where a lower-case letter is followed by a capital or a digit, so
        // runs of capitals or digits stay whole: "GotoMarker10" becomes "Goto Marker 10". The
        // casts matter because the character tests are undefined for negative char values.
        bool lower = i > 0 && std::islower(static_cast<unsigned char>(ident[i - 1]));
        if (i > 0 && lower &&
            (std::isupper(static_cast<unsigned char>(ident[i])) ||
             std::isdigit(static_cast<unsigned char>(ident[i]))))
            text += ' ';
        text += ident[i];
    }
    return text;
}

// "&Edit" > "Selection &Mode" as "Edit > Selection Mode".
std::string ItemPath(const TMenuItem* Item) {
    std::string path;
    // Climbs towards the root, putting each caption in front. The root has no parent, so it ends
    // the loop and adds nothing to the path; a null Item gives an empty string.
    for (const TMenuItem* at = Item; at && at->ParentItem(); at = at->ParentItem()) {
        std::string caption = ShownCaption(at->Caption);
        path = path.empty() ? caption : caption + " > " + path;
    }
    return path;
}

// Goes depth first, so rows come in menu order with an item ahead of its children. Items without a
// shortcut get no row but are still descended into, as a submenu's own item usually has none. Item
// itself is not listed.
void AddMenuRows(const TMenuItem* Item, std::vector<TKeyListRow>& Rows) {
    for (int i = 0; i < Item->Count(); ++i) {
        const TMenuItem* child = Item->Items(i);
        if (child->ShortCut != scNone && !child->IsSeparator())
            Rows.push_back({ShortCutToText(child->ShortCut), ItemPath(child), "Menu"});
        AddMenuRows(child, Rows);
    }
}

// The new item is in no menu until the caller adds or inserts it. Separators come through here
// too, with "-" as the caption and an empty handler.
TMenuItem* MakeItem(TfrmMain* Form, const char* Name, const char* Caption, TShortCut ShortCut,
                    TNotifyEvent OnClick) {
    auto* item = new TMenuItem(Form);
    item->SetName(Name);
    item->Caption = Caption;
    item->ShortCut = ShortCut;
    item->OnClick = OnClick;
    return item;
}

} // namespace

// Meant to run once, after the designed menus exist: the anchors are used unchecked, and a second
// run would insert every item again and overwrite the pointers to the first set.
void TfrmMain::CreateMoreItems() {
    TShiftState ctrlShift{ssCtrl, ssShift};
    // The anchor's index is looked up at each call, so earlier insertions into the same menu do
    // not shift the place.
    auto after = [](TMenuItem* Anchor, TMenuItem* Item) {
        Anchor->ParentItem()->Insert(Anchor->ParentItem()->IndexOf(Anchor) + 1, Item);
        return Item;
    };
    ExportDialog = new TSaveDialog(this);
    ExportDialog->SetName("ExportDialog");
    ExportDialog->Filter = "HTML Files|*.html;*.htm|All Files|*";
    ExportDialog->Title = "Export as HTML";
    ExportDialog->Options = {ofOverwritePrompt};
    // File: export beside the saves, the recent files before Exit.
    ExportHtml1 = after(SaveAs1, MakeItem(this, "ExportHtml1", "Export as &HTML...", scNone,
                                          Handler<&TfrmMain::ExportHtml1Click>(this)));
    RecentFiles1 = MakeItem(this, "RecentFiles1", "Recent &Files", scNone, {});
    // Exit1's index is read afresh for each insertion. The submenu goes in first and the separator
    // then lands between it and Exit1; with one saved index the two would be swapped.
    File1->Insert(File1->IndexOf(Exit1), RecentFiles1);
    File1->Insert(File1->IndexOf(Exit1), MakeItem(this, "N15", "-", scNone, {}));
    // All the slots are made up front with empty captions and one shared handler. Names count from
    // 1, the array from 0.
    for (int i = 0; i < MaxRecentFiles; ++i) {
        std::string name = "RecentFile" + std::to_string(i + 1);
        RecentFile[i] =
            MakeItem(this, name.c_str(), "", scNone, Handler<&TfrmMain::RecentFileClick>(this));
        RecentFiles1->Add(RecentFile[i]);
    }
    N14 = MakeItem(this, "N14", "-", scNone, {});
    RecentFiles1->Add(N14);
    ClearRecent1 = MakeItem(this, "ClearRecent1", "&Clear", scNone,
                            Handler<&TfrmMain::ClearRecent1Click>(this));
    RecentFiles1->Add(ClearRecent1);

    // Edit: the editor's own commands, with the keys it binds them to.
    N12 = MakeItem(this, "N12", "-", scNone, {});
    Edit1->Add(N12);
    SelectionMode1 = MakeItem(this, "SelectionMode1", "Selection &Mode", scNone, {});
    Edit1->Add(SelectionMode1);
    NormalMode1 = MakeItem(this, "NormalMode1", "&Normal", ShortCut('N', ctrlShift),
                           Handler<&TfrmMain::NormalMode1Click>(this));
    ColumnMode1 = MakeItem(this, "ColumnMode1", "&Column", ShortCut('C', ctrlShift),
                           Handler<&TfrmMain::ColumnMode1Click>(this));
    LineMode1 = MakeItem(this, "LineMode1", "&Line", ShortCut('L', ctrlShift),
                         Handler<&TfrmMain::LineMode1Click>(this));
    for (TMenuItem* mode : {NormalMode1, ColumnMode1, LineMode1}) {
        mode->RadioItem = true;
        SelectionMode1->Add(mode);
    }
    NormalMode1->Checked = true;
    IndentBlock1 = MakeItem(this, "IndentBlock1", "&Indent Block", ShortCut('I', ctrlShift),
                            Handler<&TfrmMain::IndentBlock1Click>(this));
    UnindentBlock1 = MakeItem(this, "UnindentBlock1", "U&nindent Block", ShortCut('U', ctrlShift),
                              Handler<&TfrmMain::UnindentBlock1Click>(this));
    MatchBracket1 = MakeItem(this, "MatchBracket1", "&Match Bracket", ShortCut('B', ctrlShift),
                             Handler<&TfrmMain::MatchBracket1Click>(this));
    for (TMenuItem* item : {IndentBlock1, UnindentBlock1, MatchBracket1})
        Edit1->Add(item);

    // Search: Find Previous after Find Next.
    FindPrevious1 = after(FindNext1, MakeItem(this, "FindPrevious1", "Find &Previous",
                                              ShortCut(VK_F3, {ssShift}),
                                              Handler<&TfrmMain::FindPrevious1Click>(this)));

    // View, before Help. Ctrl+0 stays Go to Bookmark 0: Reset Zoom has no key.
    View1 = MakeItem(this, "View1", "&View", scNone, {});
    MainMenu1->Items()->Insert(MainMenu1->Items()->IndexOf(Help1), View1);
    ZoomIn1 = MakeItem(this, "ZoomIn1", "Zoom &In", ShortCut(VK_OEM_PLUS, {ssCtrl}),
                       Handler<&TfrmMain::ZoomIn1Click>(this));
    ZoomOut1 = MakeItem(this, "ZoomOut1", "Zoom &Out", ShortCut(VK_OEM_MINUS, {ssCtrl}),
                        Handler<&TfrmMain::ZoomOut1Click>(this));
    N13 = MakeItem(this, "N13", "-", scNone, {});
    ResetZoom1 = MakeItem(this, "ResetZoom1", "&Reset Zoom", scNone,
                          Handler<&TfrmMain::ResetZoom1Click>(this));
    for (TMenuItem* item : {ZoomIn1, ZoomOut1, N13, ResetZoom1})
        View1->Add(item);

    // Help: the keys, after the help text.
    KeyboardShortcuts1 =
        after(HelpTopics1, MakeItem(this, "KeyboardShortcuts1", "&Keyboard Shortcuts...", scNone,
                                    Handler<&TfrmMain::KeyboardShortcuts1Click>(this)));
}

// ---- the editor's commands ------------------------------------------------------------------

void TfrmMain::NormalMode1Click(TObject*) {
    Editor->ProcessCommand(ecNormalSelect, 0, nullptr);
}

void TfrmMain::ColumnMode1Click(TObject*) {
    Editor->ProcessCommand(ecColumnSelect, 0, nullptr);
}

void TfrmMain::LineMode1Click(TObject*) {
    Editor->ProcessCommand(ecLineSelect, 0, nullptr);
}

void TfrmMain::IndentBlock1Click(TObject*) {
    Editor->ProcessCommand(ecBlockIndent, 0, nullptr);
    // Indenting can change the text, so the caption and menus are refreshed at once; the mode and
    // bracket commands skip this.
    UpdateCaptionAndMenus();
}

void TfrmMain::UnindentBlock1Click(TObject*) {
    Editor->ProcessCommand(ecBlockUnindent, 0, nullptr);
    UpdateCaptionAndMenus();
}

void TfrmMain::MatchBracket1Click(TObject*) {
    Editor->ProcessCommand(ecMatchBracket, 0, nullptr);
}

// ---- zoom -------------------------------------------------------------------------------------

void TfrmMain::SetZoom(int Pixels) {
    // Clamped before the comparison, so that zooming in at MaxZoom counts as no change and neither
    // sets the font nor shows a message.
    Pixels = std::clamp(Pixels, MinZoom, MaxZoom);
    if (Pixels == FZoom)
        return;
    FZoom = Pixels;
    // The gutter and the line height follow the font.
    TFont font;
    // Starts from the editor's present font, so that only the height differs. A negative height
    // asks for the character height without internal leading, as Windows fonts define it.
    font.Assign(Editor->Font());
    font.SetHeight(-Pixels);
    Editor->SetFont(&font);
    // Integer division drops the fraction: with a default of 16, a size of 18 would show as 112%.
    StatusBar1->ShowMessage("Zoom " + std::to_string(Pixels * 100 / DefaultZoom) + "%", 1500);
}

void TfrmMain::ZoomIn1Click(TObject*) {
    SetZoom(NextZoom(FZoom, true));
}

void TfrmMain::ZoomOut1Click(TObject*) {
    SetZoom(NextZoom(FZoom, false));
}

void TfrmMain::ResetZoom1Click(TObject*) {
    SetZoom(DefaultZoom);
}

// Acts on Ctrl alone; with other modifiers or none, Handled is left as it came.
void TfrmMain::EditorMouseWheel(TObject*, int WheelDelta, TShiftState Shift, bool& Handled) {
    if (!Shift.Contains(ssCtrl) || Shift.Contains(ssShift) || Shift.Contains(ssAlt))
        return;
    Handled = true;
    // A notch is 120; a finer wheel zooms once its turns add up to one.
    FZoomWheel += WheelDelta;
    // The remainder carries over to the next event: three turns of 50 make 150, which zooms once
    // and keeps 30. A turn the other way first uses up that remainder, and a single delta of 240
    // takes two steps.
    for (; FZoomWheel >= 120; FZoomWheel -= 120)
        SetZoom(NextZoom(FZoom, true));
    for (; FZoomWheel <= -120; FZoomWheel += 120)
        SetZoom(NextZoom(FZoom, false));
}

// ---- the list of keys -------------------------------------------------------------------------

void TfrmMain::KeyboardShortcuts1Click(TObject*) {
    // From the tables themselves: the menus' shortcuts (which take their keys first), then
    // the editor's key map.
    std::vector<TKeyListRow> rows;
    // A key bound in both places gets two rows, the menu's first, as nothing removes duplicates.
    AddMenuRows(MainMenu1->Items(), rows);
    TkxKeyStrokes* keys = Editor->Keystrokes();
    for (int i = 0; i < keys->Count(); ++i) {
        TkxKeyStroke* stroke = keys->Items(i);
        std::string text = ShortCutToText(stroke->GetShortCut());
        // A binding of two strokes shows both in the order pressed, joined by a comma.
        if (stroke->GetShortCut2() != scNone)
            text += ", " + ShortCutToText(stroke->GetShortCut2());
        rows.push_back({text, CommandText(stroke->GetCommand()), "Editor"});
    }
    // Without a dialog service no list appears, but the refresh below still runs.
    if (DialogService())
        DialogService()->ShowKeyList("Keyboard Shortcuts", rows);
    UpdateCaptionAndMenus();
}
