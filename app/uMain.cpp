/*
 * Builds the main editor window and keeps its caption, menus and status bar in step with the text.
 * The constructor creates the components in code, in dependency order, and binds their events;
 * FormCreate and FormShow then set up an untitled document and open the files of the command line.
 * Edits arrive at EditorChange, which notes what is out of date and posts a single later refresh,
 * while a timer picks up what no event reports. Commands that change the text run through
 * AsOneCommand, so that they refresh once at their end. FFileName holds "*" while the document is
 * untitled, and the dialogs and the caption both test for that value.
 */
#include "app/uMain.h"

#include "platform/FileUtils.h"

#include <memory>

#include "app/RecoveryKeeper.h"
#include "app/StartFiles.h"
#include "app/uAbout.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/FileUtils.h"
#include "platform/FilterList.h"
#include "platform/Launcher.h"
#include "platform/SysUtils.h"

namespace {

// The text sets its own line breaks: one \r ends a line, two in a row leave a blank line between
// paragraphs.
const char* const HelpText =
    "Keyboard commands are identical to the standardized Windows hotkeys.\r\r"
    "Using this program is just like using Notepad.\r\r"
    "One item of interest may be that when Tarvo opens UnrealScript files, it \r"
    "converts the tabs to spaces; this is done automatically upon loading.  If \r"
    "you save the file (Tarvo doesn't treat it as modified after tab conversion) \r"
    "the tab conversions will be saved as well.";

// All files after the sources, so that include files, localisation files and other text can
// be opened too.
const char* const FileFilter = "UnrealScript Files|*.uc|All Files|*";

// Fits only methods that take the sender alone. Handlers with more arguments, such as
// FormCloseQuery or EditorMouseUp, are bound with their own event type instead.
template <auto Method> TNotifyEvent Handler(TfrmMain* Form) {
    return TNotifyEvent::Bind<Method>(Form);
}

} // namespace

// The order of the Create calls matters. CreateEditor hands PopupMenu1 and UnrealScriptParser2 to
// the editor, so both must exist by then, and CreateMoreItems puts its items among those
// CreateMainMenu made. The component pointers have no initial values, so a step moved ahead of the
// one it relies on would read an unset pointer.
TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {
    SetName("frmMain");
    SetCaption("Tarvo");
    SetColor(clBtnFace);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    BorderStyle = bsSizeable;
    Position = poDefault;
    CreateMainMenu();
    CreateMoreItems();
    CreatePopupMenu();
    CreateDialogs();
    MenuUpdateTimer = new TTimer(this);
    MenuUpdateTimer->SetName("MenuUpdateTimer");
    // In milliseconds, so the menus and the caption are at most about half a second behind a
    // change that no handler reports, such as new clipboard contents for Paste.
    MenuUpdateTimer->SetInterval(500);
    MenuUpdateTimer->OnTimer = Handler<&TfrmMain::MenuUpdateTimerTimer>(this);
    RefreshCall = new TPostedCall(this);
    RefreshCall->SetName("RefreshCall");
    RefreshCall->OnCall = Handler<&TfrmMain::RefreshCallCall>(this);
    CreateHighlighter();
    CreateStatusBar();
    CreateOutline();
    CreateEditor();
    // Works on the editor's own line list, so it can only be created after CreateEditor.
    // EditorChange calls it at each change of the text, which means no edit may reach that handler
    // before this line.
    Recovery = new TRecoveryKeeper(this, Editor->Lines());
    Recovery->SetName("Recovery");
    SetMenu(MainMenu1);
    SetActiveControl(Editor);
    OnCreate = Handler<&TfrmMain::FormCreate>(this);
    OnShow = Handler<&TfrmMain::FormShow>(this);
    OnCloseQuery = TCloseQueryEvent::Bind<&TfrmMain::FormCloseQuery>(this);
    OnClose = TCloseEvent::Bind<&TfrmMain::FormClose>(this);
    // The watch and the activation of the program both serve the same purpose here: noticing that
    // the document's file was changed on disk by another program.
    FFileWatch.OnChange = Handler<&TfrmMain::FileWatchChange>(this);
    Application->OnActivate = Handler<&TfrmMain::ApplicationActivate>(this);
    Application->OnEndSession = Handler<&TfrmMain::ApplicationEndSession>(this);
}

TfrmMain::~TfrmMain() {
    // Application outlives this form and would otherwise call into a destroyed object. The slot is
    // cleared only while it still holds this form's handler, so a handler that someone else put
    // there later stays in place.
    if (Application->OnActivate == Handler<&TfrmMain::ApplicationActivate>(this))
        Application->OnActivate = nullptr;
    if (Application->OnEndSession == Handler<&TfrmMain::ApplicationEndSession>(this))
        Application->OnEndSession = nullptr;
}

// ---- building the components --------------------------------------------------------

TMenuItem* TfrmMain::AddItem(TMenuItem* Parent, const char* Name, const char* Caption,
                             TShortCut ShortCut, TNotifyEvent OnClick) {
    // The form owns the item, while Parent only decides where it appears. Items are appended, so
    // the order of the AddItem calls is the order on the menu. A caption of "-" makes a separator,
    // and an empty event suits separators and the top-level items, which only open their submenu.
    auto* item = new TMenuItem(this);
    item->SetName(Name);
    item->Caption = Caption;
    item->ShortCut = ShortCut;
    item->OnClick = OnClick;
    Parent->Add(item);
    return item;
}

void TfrmMain::CreateMainMenu() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    TMenuItem* root = MainMenu1->Items();

    File1 = AddItem(root, "File1", "&File", scNone, {});
    New1 = AddItem(File1, "New1", "&New", 16462, Handler<&TfrmMain::New1Click>(this));
    Open1 = AddItem(File1, "Open1", "&Open...", 16463, Handler<&TfrmMain::Open1Click>(this));
    Save1 = AddItem(File1, "Save1", "&Save", 16467, Handler<&TfrmMain::Save1Click>(this));
    SaveAs1 =
        AddItem(File1, "SaveAs1", "Save &As...", scNone, Handler<&TfrmMain::SaveAs1Click>(this));
    N5 = AddItem(File1, "N5", "-", scNone, {});
    Print1 = AddItem(File1, "Print1", "&Print...", 16464, Handler<&TfrmMain::Print1Click>(this));
    PrintSelection1 = AddItem(File1, "PrintSelection1", "Print S&election...", 24656,
                              Handler<&TfrmMain::PrintSelection1Click>(this));
    PrintPreview1 = AddItem(File1, "PrintPreview1", "Print Pre&view...", scNone,
                            Handler<&TfrmMain::PrintPreview1Click>(this));
    N4 = AddItem(File1, "N4", "-", scNone, {});
    Exit1 = AddItem(File1, "Exit1", "E&xit", scNone, Handler<&TfrmMain::Exit1Click>(this));

    Edit1 = AddItem(root, "Edit1", "&Edit", scNone, {});
    Undo1 = AddItem(Edit1, "Undo1", "&Undo", 16474, Handler<&TfrmMain::Undo1Click>(this));
    Redo1 = AddItem(Edit1, "Redo1", "&Redo", 16473, Handler<&TfrmMain::Redo1Click>(this));
    N1 = AddItem(Edit1, "N1", "-", scNone, {});
    Cut1 = AddItem(Edit1, "Cut1", "Cu&t", 16472, Handler<&TfrmMain::Cut1Click>(this));
    Copy1 = AddItem(Edit1, "Copy1", "&Copy", 16451, Handler<&TfrmMain::Copy1Click>(this));
    Paste1 = AddItem(Edit1, "Paste1", "&Paste", 16470, Handler<&TfrmMain::Paste1Click>(this));
    N2 = AddItem(Edit1, "N2", "-", scNone, {});
    SelectAll1 = AddItem(Edit1, "SelectAll1", "Select &All", 16449,
                         Handler<&TfrmMain::SelectAll1Click>(this));

    Search1 = AddItem(root, "Search1", "&Search", scNone, {});
    Find1 = AddItem(Search1, "Find1", "&Find...", 16454, Handler<&TfrmMain::Find1Click>(this));
    FindNext1 =
        AddItem(Search1, "FindNext1", "Find &Next", 114, Handler<&TfrmMain::FindNext1Click>(this));
    Replace1 =
        AddItem(Search1, "Replace1", "&Replace...", 16456, Handler<&TfrmMain::Replace1Click>(this));
    N6 = AddItem(Search1, "N6", "-", scNone, {});
    GoTo1 = AddItem(Search1, "GoTo1", "&Go To...", 16455, Handler<&TfrmMain::GoTo1Click>(this));
    GoToDeclaration1 = AddItem(Search1, "GoToDeclaration1", "Go to &Declaration", VK_F12,
                               Handler<&TfrmMain::GoToDeclaration1Click>(this));
    GoToSymbol1 =
        AddItem(Search1, "GoToSymbol1", "Go to S&ymbol...", ShortCut('O', {ssCtrl, ssShift}),
                Handler<&TfrmMain::GoToSymbol1Click>(this));
    N11 = AddItem(Search1, "N11", "-", scNone, {});
    Back1 = AddItem(Search1, "Back1", "&Back", ShortCut(VK_LEFT, {ssAlt}),
                    Handler<&TfrmMain::Back1Click>(this));
    Forward1 = AddItem(Search1, "Forward1", "F&orward", ShortCut(VK_RIGHT, {ssAlt}),
                       Handler<&TfrmMain::Forward1Click>(this));

    Help1 = AddItem(root, "Help1", "&Help", scNone, {});
    HelpTopics1 = AddItem(Help1, "HelpTopics1", "&Help Topics..", 112,
                          Handler<&TfrmMain::HelpTopics1Click>(this));
    N3 = AddItem(Help1, "N3", "-", scNone, {});
    About1 = AddItem(Help1, "About1", "&About...", scNone, Handler<&TfrmMain::About1Click>(this));
}

// The items share the handlers of the main menu's items and carry no shortcuts of their own, so a
// key is looked up in MainMenu1 alone. UpdateCaptionAndMenus copies the enabled state of the edit
// items to their twins here; a new twin that can be disabled needs a line there too.
void TfrmMain::CreatePopupMenu() {
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    TMenuItem* root = PopupMenu1->Items();
    Undo2 = AddItem(root, "Undo2", "&Undo", scNone, Handler<&TfrmMain::Undo1Click>(this));
    Redo2 = AddItem(root, "Redo2", "&Redo", scNone, Handler<&TfrmMain::Redo1Click>(this));
    N7 = AddItem(root, "N7", "-", scNone, {});
    Cut2 = AddItem(root, "Cut2", "Cu&t", scNone, Handler<&TfrmMain::Cut1Click>(this));
    Copy2 = AddItem(root, "Copy2", "&Copy", scNone, Handler<&TfrmMain::Copy1Click>(this));
    Paste2 = AddItem(root, "Paste2", "&Paste", scNone, Handler<&TfrmMain::Paste1Click>(this));
    N8 = AddItem(root, "N8", "-", scNone, {});
    SelectAll2 = AddItem(root, "SelectAll2", "Select &All", scNone,
                         Handler<&TfrmMain::SelectAll1Click>(this));
    N10 = AddItem(root, "N10", "-", scNone, {});
    GoTo2 = AddItem(root, "GoTo2", "Go To...", scNone, Handler<&TfrmMain::GoTo1Click>(this));
}

void TfrmMain::CreateDialogs() {
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->Filter = FileFilter;
    OpenDialog->Title = "Open File";
    OpenDialog->Options = {ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->Filter = FileFilter;
    SaveDialog->Title = "Save File";
    FindDialog = new TFindDialog(this);
    FindDialog->SetName("FindDialog");
    FindDialog->Options = {frDown, frFindNext};
    FindDialog->OnFind = Handler<&TfrmMain::FindDialogFind>(this);
    ReplaceDialog = new TReplaceDialog(this);
    ReplaceDialog->SetName("ReplaceDialog");
    ReplaceDialog->Options = {frDisableSelectionOnly};
    ReplaceDialog->OnFind = Handler<&TfrmMain::ReplaceDialogFind>(this);
    ReplaceDialog->OnReplace = Handler<&TfrmMain::ReplaceDialogReplace>(this);
    PrinterSetupDialog = new TPrinterSetupDialog(this);
    PrinterSetupDialog->SetName("PrinterSetupDialog");
    PrintDialog = new TPrintDialog(this);
    PrintDialog->SetName("PrintDialog");
    PrintDialog->Options = {poPageNums, poSelection, poWarning};
}

void TfrmMain::PrepareFileDialog(TOpenDialog* Dialog, bool WithFileName) {
    bool titled = FFileName != "*";
    // For "/src/Pawn.uc" the dialog starts in "/src/" and, with WithFileName set, offers
    // "Pawn.uc". A name without a folder gives an empty path and falls back to the working folder,
    // as an untitled document does. FileName is assigned in both cases, so that a name left from
    // the dialog's last use does not show up again.
    std::string folder = titled ? ExtractFilePath(FFileName) : "";
    Dialog->InitialDir = folder.empty() ? GetCurrentDir() : folder;
    Dialog->FileName = titled && WithFileName ? ExtractFileName(FFileName) : "";
}

void TfrmMain::CreateHighlighter() {
    UnrealScriptParser2 = new TUnrealScriptParser2(this);
    UnrealScriptParser2->SetName("UnrealScriptParser2");
    UnrealScriptParser2->SetDefaultFilter("UnrealScript Files (*.uc)|*.uc");
    UnrealScriptParser2->CommentAttri->SetForeground(clGray);
    UnrealScriptParser2->CommentAttri->SetStyle({fsItalic});
    UnrealScriptParser2->KeyAttri->SetForeground(clBlue);
    UnrealScriptParser2->KeyAttri->SetStyle({fsBold});
    UnrealScriptParser2->NumberAttri->SetForeground(clPurple);
    UnrealScriptParser2->StringAttri->SetForeground(clRed);
    UnrealScriptParser2->SymbolAttri->SetForeground(clNavy);
}

void TfrmMain::CreateEditor() {
    Editor = new TkxCustomEdit(this);
    Editor->SetName("Editor");
    // The form description is read with the line list in bulk-load state.
    Editor->ReadState();
    Editor->Align = alClient;
    Editor->SetParent(this);
    Editor->SetPopupMenu(PopupMenu1);
    Editor->SetCursor(crIBeam);
    TFont font;
    font.SetName("Courier New");
    // A negative height sets the size of the characters without the font's internal leading. The
    // 13 pixels equal DefaultZoom, the value FZoom starts with, so the two must be changed
    // together.
    font.SetHeight(-13);
    Editor->SetFont(&font);
    Editor->Gutter()->SetShowLineNumbers(true);
    Editor->SetHighLighter(UnrealScriptParser2);
    // The text is cleared before OnChange is bound further down, so this does not run
    // EditorChange, which uses the Recovery object that is created only after the editor.
    Editor->Lines()->Clear();
    Editor->SetMaxUndo(255);
    Editor->SetReadOnly(false);
    // Matches the four spaces that loading a file puts in place of each tab.
    Editor->SetTabWidth(4);
    Editor->SetWantTabs(true);
    // Keystrokes: the default key map, which the editor starts with.
    Editor->OnChange = Handler<&TfrmMain::EditorChange>(this);
    Editor->OnPrintStatus = TPrintStatusEvent::Bind<&TfrmMain::EditorPrintStatus>(this);
    Editor->OnReplaceText = TReplaceTextEvent::Bind<&TfrmMain::EditorReplaceText>(this);
    Editor->OnStatusChange = TStatusChangeEvent::Bind<&TfrmMain::EditorStatusChange>(this);
    Editor->OnMouseUp = TMouseEvent::Bind<&TfrmMain::EditorMouseUp>(this);
    Editor->OnMouseWheel = TWheelEvent::Bind<&TfrmMain::EditorMouseWheel>(this);
    Editor->OnResize = Handler<&TfrmMain::EditorResize>(this);
    Editor->EndReadState();
}

// ---- the window's life ----------------------------------------------------------------

void TfrmMain::FormCreate(TObject*) {
    // "*" can be told from a real path without a separate flag; the caption, the file dialogs and
    // the save commands depend on it.
    FFileName = "*";
    Editor->SetModified(false);
    FFindOptions = 0;
    FFindText.clear();
    NewDocument();
    UpdateCaptionAndMenus();
    UpdateStatusBar();
}

void TfrmMain::FormShow(TObject*) {
    // A new window holds an untitled document.
    FFileName = "*";
    FFindOptions = 0;
    FFindText.clear();
    Editor->SetModified(false);
    // Placement and zoom come before the files, so a start file's line is shown in a window that
    // already has its stored settings.
    RestoreSettings();
    // The first file is this window's; each further one opens in a window of its own, also
    // when the first cannot be read.
    if (ParamCount() >= 1)
        TryFinally(
            [&] {
                TStartFile first = ResolveStartFile(ParamStr(1));
                OpenStartFile(first.Name, first.Line);
            },
            [&] {
                // Parameter 0 is the program and 1 was taken above, so with a single file the loop
                // does not run at all.
                for (int i = 2; i <= ParamCount(); ++i) {
                    TStartFile further = ResolveStartFile(ParamStr(i));
                    OpenInNewWindow(further.Name, further.Line);
                }
            });
    // Comes after the start file is opened, because the copies offered are those that belong to
    // the document the window now holds.
    OfferRecovery();
    UpdateCaptionAndMenus();
}

void TfrmMain::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
    // An unmodified document closes without a question.
    if (!Editor->GetModified())
        return;
    switch (Application->MessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL)) {
    case IDCANCEL:
        CanClose = false;
        break;
    case IDYES:
        // A cancelled Save As dialog stops silently, and the window stays open.
        try {
            // An untitled document leads to the Save As dialog, whose cancelling raises EAbort.
            // CanClose is cleared before the exception goes on, since it was set to true at the
            // top.
            SaveDocument();
        } catch (const EAbort&) {
            CanClose = false;
            throw;
        }
        break;
    default:
        // The user gave the changes up.
        Recovery->Discard();
        break;
    }
}

// Clears the request flag first, so a refresh that was posted earlier finds nothing left to do for
// the caption and the menus when it arrives. That makes a direct call cheap to combine with
// RefreshLater.
void TfrmMain::UpdateCaptionAndMenus() {
    FRefreshCaptionAndMenus = false;
    // Undo and Redo follow the history.
    Undo1->Enabled = Editor->CanUndo();
    Undo2->Enabled = Undo1->Enabled;
    Redo1->Enabled = Editor->CanRedo();
    Redo2->Enabled = Redo1->Enabled;
    // Only whether there is a selection matters, not its text (a large selection made this
    // the dearest step of a refresh that runs twice a second).
    bool selected = Editor->HasSelection();
    Cut1->Enabled = selected;
    Cut2->Enabled = selected;
    Copy1->Enabled = selected;
    Copy2->Enabled = selected;
    Paste1->Enabled = Editor->CanPaste();
    Paste2->Enabled = Paste1->Enabled;
    // Printing the selection needs one, as cutting does.
    PrintSelection1->Enabled = Cut1->Enabled;
    MenuChanged();
    UpdateReplaceDialog(selected);
    // The title: the program, the file's name or Untitled, and a star while modified.
    std::string caption = Application->Title;
    // A modified "/src/Pawn.uc" shows as the program's title followed by " - Pawn.uc *", an
    // unmodified new document as the title followed by " - Untitled".
    if (FFileName != "*")
        caption += " - " + ExtractFileName(FFileName);
    else
        caption += " - Untitled";
    if (Editor->GetModified())
        caption += " *";
    SetCaption(caption);
}

// The refresh has to come before the inherited call, which acts on the items' enabled state. It is
// made only for keys that belong to an item of the main menu, so ordinary typing does not pay for
// it.
bool TfrmMain::IsShortCut(uint16_t Key, TShiftState Shift) {
    // Selecting by keys changes nothing that refreshes the menus, and the timer may be up to
    // half a second away: Ctrl+C right after Shift+End must copy all the same.
    if (MainMenu1->Items()->FindByShortCut(ShortCut(Key, Shift)))
        UpdateCaptionAndMenus();
    return TForm::IsShortCut(Key, Shift);
}

void TfrmMain::MenuUpdateTimerTimer(TObject*) {
    UpdateCaptionAndMenus();
}

// The flags are added to, not overwritten: a request for (true, false) followed by one for (false,
// true) within the same event refreshes both. They stay set until the refresh itself clears them.
void TfrmMain::RefreshLater(bool CaptionAndMenus, bool StatusBar) {
    FRefreshCaptionAndMenus |= CaptionAndMenus;
    FRefreshStatusBar |= StatusBar;
    RefreshCall->Post();
}

void TfrmMain::RefreshCallCall(TObject*) {
    // The status bar first: it sets the selection mode's check marks, which the menus show.
    if (FRefreshStatusBar)
        UpdateStatusBar();
    if (FRefreshCaptionAndMenus)
        UpdateCaptionAndMenus();
}

void TfrmMain::EditorChange(TObject*) {
    // The outline follows a moment after the last change, not at every key.
    if (OutlineList->Visible)
        OutlineTimer->Restart();
    // The text can also become unmodified through a change, for instance when an undo leads back
    // to the saved state. It then equals the file again and needs no recovery copy.
    if (Editor->GetModified())
        Recovery->Changed();
    else
        Recovery->Discard();
    // A command run as one refreshes at its end.
    if (FCommandDepth == 0)
        RefreshLater(true, false);
}

// A counter rather than a flag, so that commands can nest: an inner command takes it from 1 to 2
// and back to 1 without a refresh, and only the outer one, reaching 0, refreshes. The count is
// lowered even when Command raises; if it stayed above 0, EditorChange would never ask for a
// refresh again.
void TfrmMain::AsOneCommand(const std::function<void()>& Command) {
    ++FCommandDepth;
    TryFinally(Command, [&] { --FCommandDepth; });
    if (FCommandDepth == 0)
        UpdateCaptionAndMenus();
}

// ---- the Edit and Help menus ----------------------------------------------------------------

void TfrmMain::Exit1Click(TObject*) {
    Close();
}

void TfrmMain::Undo1Click(TObject*) {
    AsOneCommand([&] {
        // The menu item's enabled state may be older than the history, so the editor is asked
        // again before the call.
        if (Editor->CanUndo())
            Editor->Undo();
    });
}

void TfrmMain::Redo1Click(TObject*) {
    AsOneCommand([&] {
        if (Editor->CanRedo())
            Editor->Redo();
    });
}

void TfrmMain::Cut1Click(TObject*) {
    AsOneCommand([&] { Editor->CutToClipboard(); });
}

void TfrmMain::Copy1Click(TObject*) {
    // Copying leaves the text as it is, so there are no changes to gather with AsOneCommand. Paste
    // becomes enabled at the next refresh.
    Editor->CopyToClipboard();
}

void TfrmMain::Paste1Click(TObject*) {
    AsOneCommand([&] { Editor->PasteFromClipboard(); });
}

void TfrmMain::SelectAll1Click(TObject*) {
    Editor->SelectAll();
    // Selecting does not change the text and so does not pass through EditorChange; without this
    // call Cut and Copy would stay disabled until the timer's next tick.
    UpdateCaptionAndMenus();
}

void TfrmMain::HelpTopics1Click(TObject*) {
    ShowMessage(HelpText);
    UpdateCaptionAndMenus();
}

void TfrmMain::About1Click(TObject*) {
    // ShowModal returns once the box is closed, so the form can be deleted right after it. The
    // smart pointer also deletes it when ShowModal raises.
    auto about = std::make_unique<TfrmAbout>(Application);
    about->ShowModal();
    about.reset();
    UpdateCaptionAndMenus();
}
