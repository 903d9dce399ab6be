// The main window: one editor filling the client area, the menus, the common dialogs,
// the refresh timer and the UnrealScript highlighter.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DocumentBytes.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxEditSearch.h"
#include "highlighters/UnrealScriptDeclarations.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/FileStamp.h"
#include "platform/FileWatch.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

class TStatusBar;
class TkxCustomEdit;
class TRecoveryKeeper;
struct TRecoveryCopy;
class TFilterList;
class TUnrealScriptClassTree;
class TUnrealScriptParser2;
enum TkxPrintStatus : uint8_t;
enum TkxReplaceAction : uint8_t;
enum TSelectionMode : uint8_t;

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;
    std::string ClassName() const override { return "TfrmMain"; }

    // ---- components -----------------------------------------------------------------
    TkxCustomEdit* Editor;
    TMainMenu* MainMenu1;
    TMenuItem *File1, *New1, *Open1, *Save1, *SaveAs1, *N5, *Print1, *PrintSelection1,
        *PrintPreview1, *N4, *Exit1;
    TMenuItem *Edit1, *Undo1, *Redo1, *N1, *Cut1, *Copy1, *Paste1, *N2, *SelectAll1;
    TMenuItem *Search1, *Find1, *FindNext1, *Replace1, *N6, *GoTo1, *GoToDeclaration1, *GoToSymbol1,
        *N11, *Back1, *Forward1;
    TMenuItem *N15, *Outline1;
    TMenuItem *Help1, *HelpTopics1, *N3, *About1;
    // Beside the items above: the commands the editor has keys for, Find Previous, the
    // View menu, recent files, export and the list of keys.
    TMenuItem *ExportHtml1, *RecentFiles1, *N14, *ClearRecent1, *N12, *SelectionMode1, *NormalMode1,
        *ColumnMode1, *LineMode1, *IndentBlock1, *UnindentBlock1, *MatchBracket1, *FindPrevious1,
        *View1, *ZoomIn1, *ZoomOut1, *N13, *ResetZoom1, *KeyboardShortcuts1;
    static constexpr int MaxRecentFiles = 10;
    TMenuItem* RecentFile[MaxRecentFiles];
    TPopupMenu* PopupMenu1;
    TMenuItem *Undo2, *Redo2, *N7, *Cut2, *Copy2, *Paste2, *N8, *SelectAll2, *N10, *GoTo2;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;
    TSaveDialog* ExportDialog;
    TFindDialog* FindDialog;
    TReplaceDialog* ReplaceDialog;
    TTimer* MenuUpdateTimer;
    // The caption, menus and status bar as the editor's changes left them, refreshed once
    // the event that made the changes is done.
    TPostedCall* RefreshCall;
    TPrinterSetupDialog* PrinterSetupDialog;
    TPrintDialog* PrintDialog;
    TUnrealScriptParser2* UnrealScriptParser2;
    // The recovery copy of the unsaved text.
    TRecoveryKeeper* Recovery;
    // Under the editor: a message, then Ln/Col, the selection's size, INS/OVR, the
    // selection mode, the file format and the line ends.
    TStatusBar* StatusBar1;

    // ---- the window's life ------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // The caption and the enabled state of the edit items, from the editor.
    void UpdateCaptionAndMenus();
    // Runs a command that may change the text many times (Replace All, an undo of records
    // taken back together): the editor's changes do not refresh the caption and the menus
    // while it runs; they are refreshed once, at its end.
    void AsOneCommand(const std::function<void()>& Command);
    // A key of the main menu finds its item enabled as the editor is now.
    bool IsShortCut(uint16_t Key, TShiftState Shift) override;
    void MenuUpdateTimerTimer(TObject* Sender);
    // The refreshes the changes of the event being handled asked for, made once it is done.
    void RefreshLater(bool CaptionAndMenus, bool StatusBar);
    void RefreshCallCall(TObject* Sender);
    void EditorChange(TObject* Sender);
    // Caret, selection and mode changes reach the status bar.
    void EditorStatusChange(TObject* Sender, TkxStatusChanges Changes);
    // The status bar's panels, from the editor and the document.
    void UpdateStatusBar();
    // A short message in the status bar ("No declaration of X found"), gone after a few
    // seconds or at the next one.
    void ShowStatusMessage(const std::string& Text);
    // The editor's printing progress drives the print status window.
    void EditorPrintStatus(TObject* Sender, TkxPrintStatus Status, int PageNumber, bool& Abort);
    // Answers the editor's question before each replacement the replace dialog asked for.
    void EditorReplaceText(TObject* Sender, const std::string& ASearch, const std::string& AReplace,
                           int Line, int Column, TkxReplaceAction& Action);

    // ---- handlers ---------------------------------------------------------------------
    void New1Click(TObject* Sender);
    void Open1Click(TObject* Sender);
    void Save1Click(TObject* Sender);
    void SaveAs1Click(TObject* Sender);
    void Print1Click(TObject* Sender);
    void PrintSelection1Click(TObject* Sender);
    void PrintPreview1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void Undo1Click(TObject* Sender);
    void Redo1Click(TObject* Sender);
    void Cut1Click(TObject* Sender);
    void Copy1Click(TObject* Sender);
    void Paste1Click(TObject* Sender);
    void SelectAll1Click(TObject* Sender);
    void Find1Click(TObject* Sender);
    void FindNext1Click(TObject* Sender);
    void FindDialogFind(TObject* Sender);
    void Replace1Click(TObject* Sender);
    void ReplaceDialogFind(TObject* Sender);
    void ReplaceDialogReplace(TObject* Sender);
    void GoTo1Click(TObject* Sender);
    // Alt+Left and Alt+Right: the places the caret jumped from and to.
    void Back1Click(TObject* Sender);
    // F12: the declaration of the name at the caret; Ctrl+click: of the name clicked.
    void GoToDeclaration1Click(TObject* Sender);
    // Ctrl+Shift+O: the document's declarations in a list with a filter; the one picked
    // takes the caret to its line.
    void GoToSymbol1Click(TObject* Sender);
    // F8: the outline beside the editor, shown or hidden; while shown it follows the
    // document a moment after each change.
    void Outline1Click(TObject* Sender);
    void OutlinePick(TObject* Sender, int Index);
    void OutlineTimerTimer(TObject* Sender);
    // The outline's list from the document as it is now: read again from the lines changed
    // since, or wholly (Whole, or when the changes do not tell).
    void RefreshOutline(bool Whole);
    TFilterList* OutlineList;
    TTimer* OutlineTimer;
    void EditorMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The declaration of the name at At: in this document the caret goes there; in another
    // file that file opens in a new window at its line; nowhere, the status bar says so.
    void GoToDeclarationAt(TPoint At);
    // The name (an identifier that starts with no digit) At stands in or right after.
    std::string NameAt(TPoint At) const;
    void Forward1Click(TObject* Sender);
    void HelpTopics1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void ExportHtml1Click(TObject* Sender);
    void RecentFileClick(TObject* Sender);
    void ClearRecent1Click(TObject* Sender);
    void NormalMode1Click(TObject* Sender);
    void ColumnMode1Click(TObject* Sender);
    void LineMode1Click(TObject* Sender);
    void IndentBlock1Click(TObject* Sender);
    void UnindentBlock1Click(TObject* Sender);
    void MatchBracket1Click(TObject* Sender);
    void FindPrevious1Click(TObject* Sender);
    void ZoomIn1Click(TObject* Sender);
    void ZoomOut1Click(TObject* Sender);
    void ResetZoom1Click(TObject* Sender);
    void KeyboardShortcuts1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Ctrl and the wheel zoom; the editor scrolls by every other turn.
    void EditorMouseWheel(TObject* Sender, int WheelDelta, TShiftState Shift, bool& Handled);

    // ---- what is kept between runs ----------------------------------------------------
    // The files last opened or saved, newest first; a name already there moves to the top.
    void NoteRecentFile(const std::string& Name);
    std::vector<std::string> RecentFiles() const;
    // The editor's font size in pixels, within MinZoom..MaxZoom; kept for the next start.
    int Zoom() const { return FZoom; }
    void SetZoom(int Pixels);
    static constexpr int DefaultZoom = 13;
    static constexpr int MinZoom = 6;
    static constexpr int MaxZoom = 72;

    // ---- document routines --------------------------------------------------------------
    void NewDocument();
    void SaveDocument();
    // Asks for a name (and, for another existing file, whether to replace it) and saves the
    // document there. The document takes the name only once the file is written.
    void SaveDocumentAs();
    // Offers to save a modified document first (Yes, No, Cancel); false on Cancel, when the
    // command must leave the document alone.
    bool SaveChangesFirst(const char* Prompt);
    // Reads the whole file, then makes it the document (titled, unmodified), with each tab
    // replaced by four spaces. A file that cannot be read, or is no
    // regular file, raises and leaves the document untouched. A file with a zero byte is
    // loaded up to it, and a UTF-16 file's characters that the code page cannot hold become
    // its substitute; each with a warning.
    void LoadDocument(const std::string& Name);

    // A file of the command line, at Line (0: at the start): an existing file is loaded, a
    // name with nothing there starts an empty document that a save creates under it.
    void OpenStartFile(const std::string& Name, int Line);
    // Puts the caret at the start of Line (kept within the text), shown in the window.
    void ShowLine(int Line);
    // The line a start file opened at: shown again in the middle when the window takes its
    // real size after it, as long as the caret stays there.
    int FStartLine = 0;
    void EditorResize(TObject* Sender);

    const std::string& FileName() const { return FFileName; }
    TFileFormat FileFormat() const { return FFileFormat; }
    // The longest line a file may have to be opened (an editor position is an int); tests
    // lower it to show the refusal without gigabytes of text.
    void SetLineLengthLimit(size_t Value) { FLineLengthLimit = Value; }

    // ---- the file on disk (uMainDisk.cpp) ----------------------------------------------
    // Looks whether another program changed, replaced or removed the document's file since
    // the user last heard of it: an unmodified document is read again at once, a modified
    // one only when the user says so; a file gone is said once and leaves the document
    // modified. Runs when the file watch or the window's activation says it may have.
    void CheckFileOnDisk();
    void FileWatchChange(TObject* Sender);
    void ApplicationActivate(TObject* Sender);

    // ---- recovery copies (uMainRecovery.cpp) ------------------------------------------
    // Offers the recovery copies a process that is gone left for the document (the file
    // opened at start, or an untitled one): Yes takes the text, marked modified; No
    // removes the copy.
    void OfferRecovery();
    // The session ends or a signal came: the unsaved text goes to its recovery copy now.
    void ApplicationEndSession(TObject* Sender);

protected:
    // Files dropped anywhere on the window, the editor included, arrive at the form.
    void CreateParams(TCreateParams& Params) override;
    void DropFiles(const std::vector<std::string>& Files, int X, int Y) override;

private:
    void CreateEditor();
    void CreateOutline();
    void CreateHighlighter();
    void CreateMainMenu();
    void CreatePopupMenu();
    void CreateDialogs();
    void CreateStatusBar();
    // The items beside the menus' own, put in at their places.
    void CreateMoreItems();
    void UpdateRecentMenu();
    // The search of Find Next and Find Previous: the last text, with its options, Backward
    // or not.
    void FindAgain(bool Backward);
    // Window placement and zoom from the settings, and back into them at the close.
    void RestoreSettings();
    void StoreSettings();
    int FZoom = DefaultZoom;
    int FZoomWheel = 0;
    TMenuItem* AddItem(TMenuItem* Parent, const char* Name, const char* Caption, TShortCut ShortCut,
                       TNotifyEvent OnClick);
    // A file dialog starts in the document's folder (the working folder for an untitled
    // one), with the document's file name filled in when WithFileName is set.
    void PrepareFileDialog(TOpenDialog* Dialog, bool WithFileName);
    // The name the Save dialog gives, asked again while the user will not replace the file
    // it names; stops silently when the dialog is cancelled.
    std::string ChooseSaveName();
    void WriteDocument(const std::string& Name);
    // The document's file, just read or written and stamped so, is the one the document
    // now stands for: watched, to tell later changes.
    void TakeFileOnDisk(const TFileStamp& Stamp);
    void ForgetFileOnDisk();
    // Save over a file that changed since it was read or saved asks first; No stops the
    // save silently.
    void ConfirmOverwriteOfChangedFile();
    // Reads the file again, as Open does, keeping the caret line and the top line where
    // they still exist.
    void ReloadDocument();
    // Asks Prompt with Yes and No, No the default; true for Yes.
    bool Confirm(const std::string& Prompt);
    // The document names its file and form to its recovery copy, which it no longer
    // needs: the text is the file's.
    void DocumentIsItsFile();
    // Asks about one copy; true when its text was taken.
    bool OfferRecoveryCopy(const TRecoveryCopy& Copy);
    // Print and Print Selection: the printer set-up dialog, then the job.
    void PrintCommand(bool SelectionOnly);
    // The job of the print commands: the editor's text (or selection) in its font at 10
    // points, with the footer line.
    void PrintDocument(bool SelectionOnly);
    // The search of Find and Find Next, from the caret with FFindText and FFindOptions;
    // "Cannot find search string." when there is no match.
    void FindFromCaret();
    // Moves an open dialog off the match the editor has selected.
    void KeepClearOfMatch(TFindDialog* Dialog);
    // The replace dialog offers "Selection only" while there is a selection.
    void UpdateReplaceDialog(bool Selected);
    // A button of the replace dialog: Find Next (frFindNext), Replace or Replace All.
    void ReplaceCommand(TFindOption Button);
    // Selects the next match, after replacing the selected one when Replace is set; false
    // when there is no next match.
    bool ReplaceNext(bool Replace);
    bool ReplaceNextFromCaret(bool Replace);
    bool ReplaceNextInScope(bool Replace);
    // Replaces every match of the scope and says how many there were.
    void ReplaceAll();
    TkxSearchFlags ReplaceFlags() const;
    // "Selection only" is checked and there is a selection to search: one the user made,
    // not the match a search selected.
    bool ReplaceInSelection() const;
    // The selection is a match found: FFoundStart and FFoundEnd take its ends.
    void NoteFoundMatch();
    bool FoundMatchSelected() const;
    // The last press replaced a match of the scope, adding LinesAdded lines: the scope's
    // end moves with the text after it.
    void FollowReplacement(int LinesAdded);
    // The selection is the match the last press selected within the scope.
    bool ReplaceScopeGoesOn() const;
    // The selection becomes the scope.
    void TakeReplaceScope();
    void SelectReplaceScope();

    // The declarations the outline shows, and the number of lines they were read from.
    TOutline FOutline;
    int FOutlineLines = 0;
    // The class files of the source trees looked in, kept between lookups.
    std::shared_ptr<TUnrealScriptClassTree> FClassTree;
    // Full path of the document, or "*" while it is untitled.
    std::string FFileName = "*";
    TFileFormat FFileFormat = ffCodePage;
    TFileWatch FFileWatch;
    // The file as the document last read or wrote it, and as the user last heard of it
    // (the same, unless the user kept the text against a change).
    TFileStamp FLoadedStamp;
    TFileStamp FSeenStamp;
    bool FCheckingFile = false;
    // The byte after the last UTF-16 character of a file of odd length, kept for its saves.
    std::string FStrayByte;
    // The file the document was loaded from with loss (cut at a zero byte, characters
    // replaced) and its size then, until a save over it; "" for none.
    std::string FLossyFileName;
    uint64_t FLossyFileSize = 0;
    size_t FLineLengthLimit = DocumentLineLimit;
    std::string FFindText;
    uint8_t FFindOptions = 0;
    // How many commands run as one (AsOneCommand) are under way.
    int FCommandDepth = 0;
    // What RefreshCall is to refresh.
    bool FRefreshCaptionAndMenus = false;
    bool FRefreshStatusBar = false;
    // The match the last search through the text selected, while it stays selected ((0, 0)
    // twice otherwise): found, not chosen as a scope to replace in.
    TPoint FFoundStart;
    TPoint FFoundEnd;

    // Replacing one by one within a selection: the selection it works in and the match it
    // selected last, so that each press goes on after the one before.
    struct TReplaceScope {
        bool Active = false;
        TPoint Start;
        TPoint End;
        TSelectionMode Mode{};
        TPoint MatchStart;
        TPoint MatchEnd;
    };
    TReplaceScope FReplaceScope;
    // The press EditorReplaceText answers for: matches before From are passed over; the
    // selected match (Selected, SelectedEnd) is replaced when Replace is set; the run stops
    // at the next match, which stays selected.
    struct TReplacePress {
        bool Active = false;
        bool Replace = false;
        TPoint From;
        bool HasSelected = false;
        TPoint Selected;
        TPoint SelectedEnd;
        bool Replaced = false;
        TPoint ReplacedAt;
        bool Stopped = false;
    };
    TReplacePress FReplacePress;
};
