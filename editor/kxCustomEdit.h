// The code-editing control: text lines, gutter, caret and selection, commands, painting.
//
// The class is large; its implementation is spread over source files named for their
// concern (kxCustomEdit.cpp holds the object model: construction, properties, paint lock,
// status changes, window lifecycle).
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/kxEditList.h"
#include "editor/kxEditSearch.h"
#include "editor/kxJumpList.h"
#include "editor/kxKeyCmds.h"
#include "editor/kxMarks.h"
#include "editor/kxUndoList.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TkxCustomHighLighter;
class TkxGutter;
class TkxSelectedColor;
class TkxInternalImage;
class TjyTextDrawer;
class TCanvas;
class IClipboard;
class TTextOffer;
class TTimer;
// The highlighter's state between lines (kxHighlighter.h).
using TkxRange = void*;

// The editor's errors (clipboard failures).
TARVO_EXCEPTION(EkxEditError, Exception);

enum TCaretType : uint8_t { ctVerticalLine, ctHorizontalLine, ctHalfBlock, ctBlock };
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TkxEditorOption {
    kxeoAutoIndent,
    kxeoDragDropEditing,
    kxeoDropFiles,
    kxeoHalfPageScroll,
    kxeoNoCaret,
    kxeoNoSelection,
    kxeoScrollPastEol,
    kxeoShowScrollHint,
    kxeoTabsToSpaces,
    kxeoSmartTabs
};
using TkxEditorOptions = TSet<TkxEditorOption>;
constexpr uint32_t kxDefaultOptionBits = 963;

enum TkxStatusChange {
    chgCaretColumn = 1,
    chgCaretLine,
    chgLeftColumn,
    chgTopLine,
    chgInsertMode,
    chgModified,
    chgSelection
};
using TkxStatusChanges = TSet<TkxStatusChange>;

enum TkxEditStateFlag {
    esCaretPending,
    esScrollBarsPending,
    esLinesChanging,
    esScrolling,
    esSkipNextChar,
    esCaretShown,
    esWordSelected,
    esGutterPressed,
    esDragPending
};
using TkxEditState = TSet<TkxEditStateFlag>;

enum TkxPrintStatus : uint8_t { prsStarting, prsPage, prsFinished };
enum TkxMarginScale : uint8_t { msDevicePixels, msThousandthsOfInch, msMillimetres };
enum TkxReplaceAction : uint8_t { rpaCancel, rpaSkip, rpaReplace, rpaReplaceAll };

// What Print sends to the printer, and how. A value-initialised record is all zero: no
// lists, empty strings, an empty range.
struct TkxPrintOptions {
    // Only the selection; nothing is printed without one.
    bool SelectionOnly = false;
    // Each token in its highlight attribute's style and colours.
    bool WithHighlighting = false;
    // Set by the main window; printing ignores it.
    bool ReservedFlag = false;
    // With highlighting: the attributes' font styles only, not their colours.
    bool NoColours = false;
    int Copies = 0;
    // The unit of Margins, the distances from the page's edges.
    TkxMarginScale MarginScale = msDevicePixels;
    TRect Margins;
    // Without SelectionOnly: Left the first column, Top the first line, Right the last
    // column, Bottom the last line. An empty rectangle means all lines.
    TRect LineRange;
    // The job's title and the value of $TITLE$.
    std::string Title;
    // Not owned; may be nullptr. The object of each line is its alignment: 0 left, 1 right,
    // 2 centred. Their dollar-sign macros are expanded on every page.
    TStrings* HeaderLines = nullptr;
    TStrings* FooterLines = nullptr;
};

using TDropFilesEvent = TMethod<TObject*, int, int, TStrings*>;
using TGutterClickEvent = TMethod<TObject*, int, int, int, TMark*>;
using TPaintEvent = TMethod<TObject*, TCanvas*>;
using TPlaceMarkEvent = TMethod<TObject*, TMark*&>;
using TPrintStatusEvent = TMethod<TObject*, TkxPrintStatus, int, bool&>;
using TProcessCommandEvent = TMethod<TObject*, TkxEditorCommand&, char&, void*>;
using TReplaceTextEvent =
    TMethod<TObject*, const std::string&, const std::string&, int, int, TkxReplaceAction&>;
using TSpecialLineColorsEvent = TMethod<TObject*, int, bool&, TColor&, TColor&>;
using TStatusChangeEvent = TMethod<TObject*, TkxStatusChanges>;
// A wheel turn before the editor scrolls by it; setting Handled keeps the editor out of it.
using TWheelEvent = TMethod<TObject*, int, TShiftState, bool&>;

// A place of a long line that the editor keeps (TkxCustomEdit::TLinePlaces).
struct TkxPlaceMark {
    size_t Raw = 0;
    // The place's column (0-based) with the tabs before it expanded; -1 until asked.
    int Column = -1;
    void* State = nullptr;
};
// The bytes between the places of a long line, about.
constexpr size_t kxPlaceStep = 16384;

class TkxCustomEdit : public TCustomControl {
public:
    explicit TkxCustomEdit(TComponent* AOwner);
    ~TkxCustomEdit() override;
    std::string ClassName() const override { return "TkxCustomEdit"; }

    // ---- paint lock and status ------------------------------------------------------
    void LockPaint();
    void UnlockPaint();
    int PaintLockDepth() const { return FPaintLockDepth; }
    void StatusChanged(TkxStatusChanges Changes);

    // ---- text ---------------------------------------------------------------------
    TkxEditList* Lines() const { return FLines.get(); }
    // Ignored until the window exists.
    void SetLines(TStrings* Value);
    int LineCount() const { return FLines->Count(); }
    std::string GetText() const { return FLines->GetTextStr(); }
    void SetText(const std::string& Value);
    // The same for a text that the lines may keep and read from: no copy of it is made.
    void SetText(TTextBlock Value);
    std::string GetCaretLineText() const;
    void SetCaretLineText(const std::string& Value);
    void ClearAll();
    // False exactly while the text is the one last saved or loaded, as far as the history
    // can tell. Writing false marks the present as that point of the history; writing true
    // says the text is no longer any saved one.
    bool GetModified() const { return FModified; }
    void SetModified(bool Value);

    // ---- caret and view (the scrolling side is completed with painting) --------------
    int CaretX() const { return FCaretX + 1; }
    int CaretY() const { return FCaretY + 1; }
    TPoint CaretPoint() const { return Point(CaretX(), CaretY()); }
    void SetCaretX(int Value) { SetCaretPoint(Point(Value, CaretY())); }
    void SetCaretY(int Value) { SetCaretPoint(Point(CaretX(), Value)); }
    virtual void SetCaretPoint(TPoint Value);
    int TopLine() const { return FTopLine + 1; }
    void SetTopLine(int Value);
    int LeftColumn() const { return FLeftColumn + 1; }
    void SetLeftColumn(int Value);
    int VisibleLineCount() const { return FVisibleLineCount; }
    int VisibleColumnCount() const { return FVisibleColumnCount; }
    int LineHeight() const { return FLineHeight; }
    int CellWidth() const { return FCellWidth; }
    int TextOrigin() const { return FTextOrigin; }
    int GutterWidth() const { return FGutterWidth; }
    void EnsureCaretVisible();
    void UpdateScrollBars(bool Force);
    void PlaceCaret();
    void RebuildCaret();
    void ShowTextCaret();
    void HideTextCaret();
    TPoint CaretShapeOffset() const { return FCaretShapeOffset; }
    // Top-left pixel of the cell at Pos, one pixel down.
    TPoint CaretPosToPixel(TPoint Pos) const;
    int CaretPixelX() const { return CaretPosToPixel(CaretPoint()).X; }
    int CaretPixelY() const { return CaretPosToPixel(CaretPoint()).Y; }
    // The caret position nearest to a client pixel; not clamped to the text.
    TPoint PixelToCaretPos(int X, int Y);
    void MoveCaretToPixel(int X, int Y) { SetCaretPoint(PixelToCaretPos(X, Y)); }
    // Nearest integer, halves away from zero.
    static int RoundHalfAway(double X);

    // ---- selection and block replacement -------------------------------------------
    // The two ends in text order. Writing the start collapses the selection there; writing
    // the end moves the active end (not with kxeoNoSelection). Both writes keep the point
    // within the lines and the column limit, in normal mode within its line.
    TPoint SelectionStart() const;
    TPoint SelectionEnd() const;
    // The end a selection was started from.
    TPoint SelectionAnchor() const { return FSelAnchor; }
    // The active end, the one a selection grows from; a column block's deletion leaves the
    // caret on its line.
    TPoint SelectionActive() const { return FSelActive; }
    void SetSelectionStart(TPoint Value);
    void SetSelectionEnd(TPoint Value);
    bool HasSelection() const;
    // The selected text in the current mode, lines joined by CR LF.
    std::string GetSelText() const;
    // Replaces the selection with Value as normal text, recording undo.
    void SetSelText(const std::string& Value);
    void SelectAll();
    TSelectionMode GetSelectionMode() const { return FSelectionMode; }
    void SetSelectionMode(TSelectionMode Value);
    // Deletes the selection in the current mode, then inserts Text (nullptr allowed; it
    // ends at its NUL) at the caret in Mode. Records no undo. A column insertion stores the
    // length of each segment in turn in LastSegmentLength (nullptr allowed). Afterwards the
    // selection is empty at the caret.
    void ReplaceSelection(TSelectionMode Mode, const char* Text, int* LastSegmentLength);
    void ReplaceSelectionText(const std::string& Text);

    // ---- caret movement -------------------------------------------------------------------
    // Moves the caret from From to To. Selecting extends the selection (anchored at From
    // when there is none) to To; otherwise the selection collapses at To.
    void MoveCaretTo(TPoint From, TPoint To, bool Selecting);
    // Moves the caret along its line, never onto the second byte of a double-byte
    // character; without kxeoScrollPastEol, stepping past either end of a line goes on to
    // the next or previous line.
    void MoveCaretByColumns(int Delta, bool Selecting);
    // Moves the caret up (negative) or down by lines, keeping its column as far as the
    // target line allows it.
    void MoveCaretByLines(int Delta, bool Selecting);
    // The start of the next word after the caret, or of the first word of the next line.
    virtual TPoint NextWordStart() const;
    // The start of the word before the caret, or the end of the previous line.
    virtual TPoint PrevWordStart() const;
    // Moves the caret to the partner of the bracket after it, counting nested pairs; the
    // selection stays as it is.
    virtual void GotoMatchingBracket();

    // The bracket the caret stands before (or else after) and its partner, found by the
    // rules of GotoMatchingBracket, which the window draws highlighted; a bracket without
    // partner is drawn in the invalid colour. The search gives up after
    // MaxBracketSearch characters, and then nothing is shown. A key or a caret move looks
    // BracketSearchInKey characters far at most; a pair further apart is found from the
    // idle loop, once per burst of input, and drawn when it is known.
    struct TBracketMatch {
        bool Shown = false;
        bool Matched = false;
        TPoint Bracket{0, 0};
        TPoint Partner{0, 0};
        bool operator==(const TBracketMatch&) const = default;
    };
    static constexpr int64_t MaxBracketSearch = 2000000;
    static constexpr int64_t BracketSearchInKey = 1024;

    // ---- jumps ---------------------------------------------------------------------------
    // The places the caret jumped from and to, which the ends of the text and the bookmarks
    // record here and a host records for its own jumps.
    TkxJumpList& JumpList() { return FJumps; }
    // The lines changed since the last call, for a host that follows the text.
    TkxLineChanges TakeLineChanges() { return std::exchange(FLineChanges, {}); }
    void RecordJump(TPoint From, TPoint To) { FJumps.Jumped(From, To); }
    // Moves the caret to To (the selection collapsed there, To brought into view) and
    // records the jump.
    void JumpTo(TPoint To);
    // The place before or after the current one of the jump list, without recording;
    // false when there is none.
    bool JumpBack();
    bool JumpForward();
    // The pair for the caret and the text as they are now, searched for at once if the
    // idle loop has not found it yet.
    const TBracketMatch& BracketMatch();
    // False while the pair for the caret and the text waits for the idle loop; the window
    // draws no pair meanwhile.
    bool BracketMatchKnown() const;
    // The background of a matched pair.
    TColor GetBracketColor() const { return FBracketColor; }
    void SetBracketColor(TColor Value);

    // ---- editing -------------------------------------------------------------------------
    // The leading blanks (codes 1 to 32) of Line; 0 without kxeoAutoIndent.
    int CountLeadingBlanks(std::string_view Line) const;
    // ecTab: blanks up to the next word of a line above (kxeoSmartTabs) or to the next tab
    // stop, in place of the selection.
    void InsertTabSpaces();
    // ecBlockIndent, ecBlockUnindent: TabWidth spaces put in front of every selected line, or
    // up to TabWidth leading spaces taken from each. A selection ending in column 1 leaves
    // out its last line.
    void IndentSelection();
    void UnindentSelection();
    // Inserts Text as a column block at From, after deleting the column block From..To.
    void InsertColumnBlock(TPoint From, TPoint To, const char* Text);

    // ---- undo history -----------------------------------------------------------------
    bool CanUndo() const;
    bool CanRedo() const;
    // Take back the newest change, or make the newest change taken back again; a change
    // recorded in two records (typing over a selection, pasting over it, moving text by
    // drag and drop) is one step.
    void Undo();
    void Redo();
    int GetMaxUndo() const;
    void SetMaxUndo(int Value);
    void ClearUndoHistory();
    void SuspendUndo();
    void ResumeUndo();
    TUndoList* UndoList() const { return FUndoList.get(); }
    TUndoList* RedoList() const { return FRedoList.get(); }

    // ---- clipboard (kxCustomEditClipboard.cpp) -----------------------------------------
    // The plain text and, beside it, the private block that keeps the selection mode.
    bool CanPaste() const;
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The standard edit actions; UpdateAction changes nothing while the editor does not
    // have the focus.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    // ---- mouse (kxCustomEditMouse.cpp) -------------------------------------------------
    // Selects the word at a caret position (the caret goes to its end); past the end of the
    // line only the caret moves there.
    void SelectWordAt(TPoint Pos);
    bool IsPointInSelection(TPoint Pos) const;

    // ---- bookmarks ----------------------------------------------------------------------
    // Places bookmark N (0..9) at column X of line Y. OnPlaceBookmark sees the new mark first
    // and may change it or refuse it (setting it to nullptr and taking it over); then any
    // other bookmark on line Y goes, and so does bookmark N from the line it was on.
    void PlaceBookmark(int N, int X, int Y);
    // Takes bookmark N off the gutter and frees it; nothing when it is not set.
    void RemoveBookmark(int N);
    // Puts the caret on bookmark N when it stands on a line of the text; the selection stays.
    void JumpToBookmark(int N);

    // ---- printing --------------------------------------------------------------------------
    // Prints the text, or the selection, on the process's printer in Font (nullptr: the
    // editor's own), reporting through OnPrintStatus. The editor itself is left as it was.
    void Print(TFont* AFont, const TkxPrintOptions& Options);

    // ---- search and replace ------------------------------------------------------------
    // Finds SearchText in the scope Flags name (the text from the caret, the whole text or
    // the selection, from its end with srfBackward), selects the match and, when asked,
    // replaces it or every match, through OnReplaceText first with srfPrompt. Returns the
    // number of matches met in the scope, 0 when there was none. Each replacement records
    // undo as writing SelText does.
    int SearchReplace(const std::string& SearchText, const std::string& ReplaceText,
                      TkxSearchFlags Flags);

    // ---- published properties ------------------------------------------------------------
    TkxBookMarkOpt* BookMarkOptions() const { return FBookMarkOptions.get(); }
    void SetBookMarkOptions(TkxBookMarkOpt* Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int GetExtraLineSpacing() const { return FExtraLineSpacing; }
    void SetExtraLineSpacing(int Value);
    TkxGutter* Gutter() const { return FGutter.get(); }
    void SetGutter(TkxGutter* Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    TkxCustomHighLighter* GetHighLighter() const { return FHighLighter; }
    void SetHighLighter(TkxCustomHighLighter* Value);
    // Whether every line's stored highlighter range is right now. A change that reaches far
    // past the window leaves the lines beyond to a rescan that runs a slice at a time from
    // a timer; until it ends this is false. Always true without a highlighter.
    bool RangesComplete() const;
    // Ends that rescan now.
    void CompleteRanges();
    // The highlighter range at the start of line Index (0-based), right whatever is still
    // to be rescanned: every reader of a line's range comes here.
    TkxRange LineRange(int Index);
    TCaretType GetInsertCaret() const { return FInsertCaret; }
    void SetInsertCaret(TCaretType Value);
    bool GetInsertMode() const { return FInsertMode; }
    void SetInsertMode(bool Value);
    TkxKeyStrokes* Keystrokes() const { return FKeystrokes.get(); }
    void SetKeystrokes(TkxKeyStrokes* Value);
    TkxEditorOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxEditorOptions Value);
    TCaretType GetOverwriteCaret() const { return FOverwriteCaret; }
    void SetOverwriteCaret(TCaretType Value);
    virtual bool GetReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value) { FReadOnly = Value; }
    int GetRightEdge() const { return FRightEdge; }
    void SetRightEdge(int Value);
    TColor GetRightEdgeColor() const { return FRightEdgeColor; }
    void SetRightEdgeColor(TColor Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TkxSelectedColor* SelectedColor() const { return FSelectedColor.get(); }
    void SetSelectedColor(TkxSelectedColor* Value);
    int GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TMarkList* Marks() const { return FMarkList.get(); }
    TMark* Bookmark(int Index) const { return FBookmarks.at(size_t(Index)); }
    TkxEditState EditState() const { return FEditState; }
    TFont* FixedPitchFont() const { return FFixedPitchFont.get(); }
    TjyTextDrawer* Drawer() const { return FDrawer.get(); }
    // The right end of the columns: 1024, or the longest line's length + 1 when that is
    // more. It grows as lines change and falls back when the text is cleared.
    int MaxColumns() const { return FMaxColumns; }
    static constexpr int DefaultMaxColumns = 1024;

    // ---- font and metrics -------------------------------------------------------------------
    void HandleFontChange();
    void UpdateFontMetrics();
    bool StyleInUse(TFontStyle Style) const;
    void RecalcWindowMetrics(bool FontChanged);
    void HandleGutterChange();
    void SetGutterWidth(int Value);

    // ---- invalidation -------------------------------------------------------------------
    // Lines are 1-based; -1, -1 means all of them.
    void InvalidateLine(int Line);
    void InvalidateLines(int FirstLine, int LastLine);
    void InvalidateGutterLines(int FirstLine, int LastLine);

    // ---- events -----------------------------------------------------------------------
    TNotifyEvent OnChange;
    TNotifyEvent OnCommandDone;
    TDropFilesEvent OnDropFiles;
    TGutterClickEvent OnGutterClick;
    TPaintEvent OnPaint;
    TPlaceMarkEvent OnPlaceBookmark;
    TPrintStatusEvent OnPrintStatus;
    TProcessCommandEvent OnProcessCommand;
    TProcessCommandEvent OnProcessUserCommand;
    TReplaceTextEvent OnReplaceText;
    TNotifyEvent OnSelectionChange;
    TSpecialLineColorsEvent OnSpecialLineColors;
    TStatusChangeEvent OnStatusChange;
    TWheelEvent OnMouseWheel;

    // Reading the form description: the line list stays in bulk-load state meanwhile.
    void ReadState();
    void EndReadState();

    // ---- virtual operations -----------------------------------------------------------
    virtual void DoGutterClick(int X, int Y);
    virtual void FirePrintStatus(TkxPrintStatus Status, int PageNumber, bool& Abort);
    virtual void FireProcessCommand(TkxEditorCommand& Command, char& AChar, void* Data);
    virtual void FireSelectionChange();
    virtual bool FireSpecialLineColors(int Line, TColor& FG, TColor& BG);
    virtual void LoadDefaultKeystrokes();
    // Painting (lines and columns 1-based); the canvas of the paint in progress.
    virtual void DrawGutter(const TRect& AClip, int FirstLine, int LastLine);
    virtual void DrawTextLines(const TRect& AClip, int FirstLine, int LastLine, int FirstCol,
                               int LastCol);
    TCanvas* Canvas() const { return FCanvas; }

    // ---- commands: keyboard, input method and the command processor -------------------
    // Every key press, character and composed string becomes a command handed to
    // ProcessCommand, which fires the command events and carries the command out inside a
    // paint lock. The commands are carried out by family, each family in its own source file:
    //   navigation and selection  ExecuteNavigationCommand  kxCustomEditNavigation.cpp
    //   editing and the modes     ExecuteEditingCommand     kxCustomEditEditing.cpp
    //   bookmark keys             ExecuteBookmarkCommand    kxCustomEditBookmarks.cpp
    // the rest (select all, undo, redo, clipboard) by the operations of those names.
    //
    // Runs Command with its character (ecChar) and data (the zero-terminated string of
    // ecImeStr, the point of ecGotoXY and ecSelGotoXY), which stay the caller's.
    virtual void ProcessCommand(TkxEditorCommand Command, char AChar, void* Data);
    // The command the key map binds to Code with Shift, two-key strokes first; remembers or
    // forgets the press as the first key of a two-key stroke. Data is left as it is.
    TkxEditorCommand KeyToCommand(uint16_t Code, TShiftState Shift, void*& Data);
    // The places kept for line Index (0-based), with the ranges at its start and end, or
    // nullptr when none are kept for its text as it is now.
    const std::vector<TkxPlaceMark>* KeptPlaces(int Index, void** Start, void** End) const;
    // The most lines whose places are kept.
    static constexpr size_t KeptPlaceLines = 4;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    // Arrows and characters always; Tab only with WantTabs, and never with Ctrl.
    uint32_t GetDlgCode(TShiftState Shift) override;
    // The input method's result string runs as ecImeStr; the same bytes then arrive as
    // characters and are dropped.
    void ImeResult(const std::string& Text) override;

private:
    // The command after the events: true when OnCommandDone is due.
    bool ExecuteCommand(TkxEditorCommand Command, char AChar, void* Data);
    // ecLeft..ecGotoXY and their ecSel twins, the scroll commands, ecMatchBracket and the
    // three selection modes.
    void ExecuteNavigationCommand(TkxEditorCommand Command, void* Data);
    // ecDeleteLastChar..ecInsertLine, ecChar, ecImeStr, ecTab, ecShiftTab, the block indents
    // (not called while ReadOnly) and the three insert-mode commands (always). False when
    // the command leaves the processor at once, without OnCommandDone (the deletion of a
    // selection by ecDeleteLastChar and ecDeleteChar).
    bool ExecuteEditingCommand(TkxEditorCommand Command, char AChar, void* Data);
    // ecGotoMarker0..9 and ecSetMarker0..9 (called only while BookMarkOptions.EnableKeys).
    void ExecuteBookmarkCommand(TkxEditorCommand Command);

    // The editing commands (kxCustomEditEditing.cpp).
    void TypeText(const std::string& S, TUndoReason DeletionReason);
    void TypeAtCaret(const std::string& S);
    // Line padded with blanks to Length bytes.
    static void PadTo(std::string& Line, size_t Length);
    // Changes the caret line where it is held (its bytes From .. To), then trims the blanks
    // that end it.
    void ChangeCaretLine(size_t From, size_t To, const std::function<void(std::string&)>& Change);
    // Changes line Index (0-based) where it is held: its bytes From .. To (or all from From
    // on with To SIZE_MAX), and the blanks that end it. What is known of the line's places
    // before and after those bytes is kept.
    void ChangeLineFrom(int Index, size_t From, size_t To,
                        const std::function<void(std::string&)>& Change);
    void OverwriteCharAtCaret(char C, TPoint Start);
    // ecImeStr: the composed string, its tabs made spaces; one with line breaks goes in as
    // pasted text.
    void TypeImeString(const char* S);
    void OverwriteAtCaret(std::string& Line, const std::string& S, TPoint Start,
                          std::unique_ptr<TLineImage> Image);
    void ScrollAhead();
    // False when a selection was deleted (the command then ends without OnCommandDone).
    bool DeleteLastChar();
    bool DeleteChar();
    void JoinWithLineAbove(const std::string& Line);
    void UnindentToLevelAbove(std::string_view Line);
    void DeleteCharBeforeCaret(std::string_view Line);
    void DeleteLinePart(TkxEditorCommand Command);
    // Deletes From..To as normal text, recording it as (Reason, RecordStart, RecordEnd,
    // Text); Text nullptr: the deleted text.
    void DeleteRange(TPoint From, TPoint To, TUndoReason Reason, TPoint RecordStart,
                     TPoint RecordEnd, const std::string* Text);
    void DeleteCaretLine();
    // ecLineBreak (MoveCaret) and ecInsertLine.
    void InsertLineBreak(bool MoveCaret);
    int IndentAbove(int Line) const;
    void MoveMarksUp(int FromLine);
    // The caret back on a line of the text when lines below it went.
    void KeepCaretOnText();
    // Replaces the selection with Text as normal text, recording the deletion with
    // DeletionReason and the insertion as urInsert. SelText write and typing use it.
    void ReplaceSelectionRecorded(const std::string& Text, TUndoReason DeletionReason);
    // Deletes the selection, recording it with Reason.
    // TextFollows: text goes in at once where the selection was; whole lines that ended
    // the text then leave an empty last line for it (true when they did).
    bool DeleteSelectionRecorded(TUndoReason Reason, bool TextFollows = false);

    // The replay of the history (kxCustomEditUndo.cpp).
    // Lines First..Last as they are now, for a record replayed in Mode (nullptr where the
    // replay needs none, or nothing is recorded).
    std::unique_ptr<TLineImage> ImageOfLines(int First, int Last, TSelectionMode Mode) const;
    // Line as it is now, for a record of a change of its bytes From..To (0-based, the end
    // excluded) that leaves the other lines alone: about those bytes, however long the line.
    std::unique_ptr<TLineImage> ImageOfLineChange(int Line, size_t From, size_t To) const;
    std::unique_ptr<TLineImage> SelectionImage() const;
    // The lines of the record's range as they are now, on the other side of its change.
    std::unique_ptr<TLineImage> ImageOfOtherSide(const TLineImage* Image,
                                                 TSelectionMode Mode) const;
    void RestoreLineImage(const TLineImage* Image);
    struct TReplayRecord;
    // Takes the newest record off From (the undo list when Undoing, else the redo list) and
    // replays it, in the mode it was made in, under one paint lock.
    void ReplayNewest(TUndoList* From, bool Undoing);
    void ReplayRecord(TReplayRecord& R, bool Undoing);
    // Replaces the record's range with its text, recording the range's text on Target.
    // HoldPlace: a deletion of whole lines that ended the text leaves an empty last line in
    // their place, and the record on Target says so.
    void ReplaceRecordedRange(TReplayRecord& R, TUndoList* Target, bool HoldPlace = false);
    // Deletes the lines past the end of the text Image was taken of, which a rectangle
    // brought.
    void DropLinesBroughtByBlock(const TLineImage* Image);
    void UndoInsertion(TReplayRecord& R);
    void UndoDeletion(TReplayRecord& R);
    void UndoLineBreak(TReplayRecord& R);
    void UndoIndent(TReplayRecord& R);
    void UndoUnindent(TReplayRecord& R);
    void RedoInsertion(TReplayRecord& R);
    void RedoDeletion(TReplayRecord& R);
    void RedoLineBreak(TReplayRecord& R);
    void RedoIndent(TReplayRecord& R);
    void RedoUnindent(TReplayRecord& R);
    // A record made at At, one line past the last, finds an empty last line there.
    void HoldPlaceAfterLastLine(TPoint At);
    // The selection First..Last after an unindent whose lines from First's on gave up
    // Taken characters each.
    void SelectUnindented(TPoint First, TPoint Last, const std::vector<int>& Taken);
    void UndoReplaceAll(TReplayRecord& R);
    void RedoReplaceAll(TReplayRecord& R);

    // Replace All's lines (kxCustomEditReplaceAll.cpp).
    // Puts Text (its lines joined by CR LF) in place of line Row (0-based); the lines after
    // its first come in below, with the marks from Row on. Returns how many came in.
    int PutReplacedText(int Row, const std::string& Text);
    // Puts every line of a Replace All as the replacement left it (Forward) or as it was.
    void PutReplacedLines(const TReplacedLines& Lines, bool Forward);
    // The first and the last position a Replace All changed, as the text is after it.
    static std::pair<TPoint, TPoint> ReplacedRange(const TReplacedLines& Lines);

    // Lifts kxeoNoSelection, so that the replay and the commands can select the ranges they
    // work on; true when it was on, for RestoreNoSelection.
    bool LiftNoSelection();
    void RestoreNoSelection(bool WasOn);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Loaded() override;
    void DoSetName(const std::string& NewName) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoSetFont(TFont* Value) override;
    void Resize() override;
    void Paint(const TRect& Clip) override;
    bool PaintsOpaque() const override { return FCellWidth > 0 && FLineHeight > 0; }
    void FocusChanged(bool Gained) override;
    void Scroll(bool Vertical, int Code, int Pos) override;
    // Shift with the wheel scrolls sideways, by columns.
    void MouseWheel(int WheelDelta, TShiftState Shift, int X, int Y) override;
    void MouseHWheel(int WheelDelta, TShiftState Shift, int X, int Y) override;
    void PreciseScroll(int DeltaX, int DeltaY, TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void WMSetCursor() override;
    void DropFiles(const std::vector<std::string>& Files, int X, int Y) override;
    void CaptureLost() override;

private:
    friend class TkxTextPainter;
    friend class TkxSearchRun;
    friend class TUndoList;
    void ShowScrollHint();
    void HideScrollHint();
    // The wheel's lines (or columns) per notch for the keys held; Page is a window of them.
    int LinesPerNotch(TShiftState Shift, int Page);
    void ScrollColumnsByWheel(int WheelDelta, TShiftState Shift);
    // Clipboard steps.
    void PutTextOnClipboard(std::string Text);
    void PasteBlock(IClipboard* Clipboard);
    void PasteText(IClipboard* Clipboard);
    // Deletes the selection that a paste replaces, recording it as urSelDelete, and leaves
    // the caret where the pasted text (when TextFollows) goes in; true when that is an empty
    // last line held in place of whole lines that ended the text.
    bool DeleteSelectionForPaste(bool TextFollows);
    // A line block's text as whole lines: each of them, the last one too, ends in a line
    // break.
    static std::string WholeLines(std::string Text);
    // Mouse steps.
    bool InTextArea(int X, int Y) const;
    void SelectToPointer(int X, int Y);
    // One step of the scrolling while selecting outside the text area; false when the
    // pointer is far enough out not to pause.
    bool ScrollTowardPointer(TPoint P);
    void MoveCaretAndSelectionEnd(TPoint P);
    void DropSelection(int X, int Y);
    // A drop at Drop would put the selection where it is: on either of its ends, in a
    // column block's rectangle, on a line of whole lines, inside a run of text.
    bool DropsOnSelection(TPoint Drop) const;
    // Where Drop lands once the selection it lies after is deleted.
    TPoint DropAfterDeletion(TPoint Drop) const;
    // The bytes that deleting the column block Start..End takes out of line At.Y before
    // column At.X.
    int ColumnBytesCutBefore(TPoint Start, TPoint End, TPoint At) const;
    void PastePrimarySelection();
    // Offers the selection as the primary selection when it is new.
    void OfferPrimarySelection();
    // Before the text changes: the offered block keeps the text it has now.
    void FixPrimaryOffer();
    // The text of the block from Anchor to Active in Mode, as GetSelText builds it.
    std::string BlockText(TPoint Anchor, TPoint Active, TSelectionMode Mode) const;
    // The background of the text area: the highlighter's white space, or Color.
    TColor EditorBackground() const;
    // Highlighter ranges: RescanFrom expects the highlighter's range set to line Index's
    // start and returns the 0-based index of the last line whose start it stored (or, where
    // it found a start unchanged, of the line before). It may stop at a stored start that is
    // known to be right and equal from line FirstStop on; past line Last it leaves the rest
    // to the deferred rescan.
    int RescanFrom(int Index, int Last = std::numeric_limits<int>::max(), int FirstStop = 0);
    void ScanAllRanges();
    bool CanScanRanges() const;
    // Both return what RescanFrom returns, or -1 when they left the lines to the deferred
    // rescan.
    int RescanRangesFrom(int Index, int FirstStop = 0);
    int RestartRanges();
    // The last line whose start a change at line Index rescans in the keystroke.
    int RescanLimit(int Index) const;
    // Tokenizes Count lines from line From on, from the highlighter's range; Ends[k] gets
    // the start of line From + k + 1.
    void ScanLinesAhead(int From, int Count, TkxRange* Ends);
    // Stores line Index's start; a line right below the right ones joins them.
    void StoreRange(int Index, TkxRange Value);
    // Rescans the stale lines up to line Index, so that its start is right.
    void EnsureRangesThrough(int Index);
    // Lines From .. To - 1 tokenized from the highlighter's range, their ends stored from
    // line From + 1 on, the highlighter left at the last end: one after another, or in
    // parts on a few threads where the highlighter and the size allow it.
    void ScanRangesInOrder(int From, int To);
    bool ScanRangesInParts(int From, int To);
    // The parts' fix-up: lines First .. Last - 1 rescanned from Start until an end equals
    // the one stored (when Stored) at the same line; returns the end of line Last - 1.
    TkxRange RescanPart(int First, int Last, TkxRange Start, bool Stored);
    void ScheduleRangeRescan();
    void HandleRangeTimer(TObject* Sender);
    // Unhooks from the highlighter without rescanning or measuring.
    void DetachHighlighter();
    // Line-list notifications.
    void HandleLineAdded(TObject* Sender);
    void HandleListCleared(TObject* Sender);
    void HandleLineDeleted(int Index);
    void HandleLineInserted(int Index);
    void HandleTextReplaced(TObject* Sender);
    void HandleLineChanged(int Index);
    void HandleRescanAll(TObject* Sender);
    void HandleLinesChanging(TObject* Sender);
    void HandleLinesChanged(TObject* Sender);
    // Sub-object notifications.
    void HandleSelectedColorChange(TObject* Sender);
    void HandleBookmarkOptionsChange(TObject* Sender);
    void HandleGutterChangeEvent(TObject* Sender);
    void HandleMarkListChange(TObject* Sender);
    void HandleFontChangeEvent(TObject* Sender);
    void HandleHighlighterChange(TObject* Sender);

    // The x of column 1, from the gutter, the left column and the cell.
    void UpdateTextOrigin();
    // Whole character cells between the text's left edge and the window's right edge.
    int WholeColumnsInWindow() const;
    // Limits a selection point to the text (and, in normal mode, to its line).
    TPoint LimitSelectionPoint(TPoint P) const;
    // ReplaceSelection, where TextFollows says that text goes in right after the deletion
    // (Text, or a caller's own); true when deleted lines that ended the text left an empty
    // last line in their place for that text, which is still there.
    bool ReplaceSelectionWith(TSelectionMode Mode, const char* Text, int* LastSegmentLength,
                              bool TextFollows);
    // Block replacement, inside the paint lock and the line-list update it holds.
    bool ReplaceSelectionInUpdate(TSelectionMode Mode, const char* Text, int* LastSegmentLength,
                                  bool TextFollows);
    // Whole lines went in before the empty last line held for them: it goes.
    void DropHeldPlace();
    void DeleteNormalBlock(TPoint Start, TPoint End);
    void DeleteColumnBlock(TPoint Start, TPoint End);
    bool DeleteLineBlock(int FirstLine, int LastLine, bool TextFollows);
    // Each returns the number of lines it inserted.
    int InsertNormalText(const char* Text);
    int InsertColumnText(const char* Text, int* LastSegmentLength);
    int InsertLineText(const char* Text);
    void InsertIntoColumn(int Index, int Column, std::string_view S);
    // Replaces line Index (0-based), or appends it when it is one past the end.
    void PutLine(int Index, const std::string& S);
    // Moves the caret as the block routines do while the lines change: without clamping
    // or scrolling (0-based values); the system caret follows when the paint lock ends.
    void SetCaretInBlock(int X, int Y);
    // The lines after FirstLine up to LastLine are gone: their marks go to FirstLine, and
    // the marks from LastLine on move up by LastLine - FirstLine.
    void MoveMarksAfterDeletion(int FirstLine, int LastLine);
    void MoveMarksDown(int FromLine, int Count);
    // The column limit follows the line lengths (Index 0-based).
    void NoteLineLength(int Index);
    void MeasureAllLines();
    // Invalidates R now, or collects it while the line list is changing.
    void InvalidateClientRect(const TRect& R);
    // A line was inserted (Delta 1) or deleted (Delta -1) at Line, and the lines from Line
    // through LastChanged show other text or colours (-1: unknown). The lines below that
    // only moved keep their pixels, moved with them, where that is sure to show what a
    // full paint would; otherwise everything from Line down is painted anew.
    void ShowLinesMoved(int Line, int Delta, int LastChanged);
    bool CanScrollMovedLines(int Line, int LastChanged) const;
    // The right end of what the lines FirstLine..LastLine show, past which their rows hold
    // the background only (when nothing is selected).
    int TextRightInRows(int FirstLine, int LastLine) const;
    // The rows of the lines FirstLine..LastLine the window shows, from Left to Right;
    // false when it shows none of them.
    bool RowsRect(int FirstLine, int LastLine, int Left, int Right, TRect& R) const;
    void SetEditState(TkxEditStateFlag Flag, bool Value);

    // The lists report what happens to their records, so that the saved text's place in
    // the history follows them.
    void HistoryPushed(TUndoList* List);
    void HistoryPopped(TUndoList* List);
    void HistoryDropped(TUndoList* List, int Index);
    // A record was taken off a list but nothing was recorded in its place.
    void HistoryMoveAbandoned();
    // How many records of List lie between the present and the saved text (0 when the
    // saved text lies the other way or here).
    int SaveDistanceOn(const TUndoList* List) const;
    void ShowModified(bool Value);
    bool Designing() const { return ComponentState().Contains(csDesigning); }
    bool LoadingState() const { return ComponentState().Contains(csLoading); }

    TPoint FSelAnchor{1, 1};
    TPoint FSelActive{1, 1};
    int FCaretX = 0;
    int FCaretY = 0;
    int FVisibleColumnCount = 0;
    int FCellWidth = 8;
    std::unique_ptr<TFont> FFixedPitchFont;
    int FGutterWidth = 0;
    int FCharsToSkip = 0;
    bool FCaretShifted = false;
    TkxJumpList FJumps;
    TkxLineChanges FLineChanges;
    // The bracket pair drawn, and the caret and text it was found for (a pair waiting for
    // the idle loop is drawn as none, and its caret and text are those waited for).
    struct TBracketState {
        TPoint Caret{0, 0};
        uint64_t TextVersion = ~uint64_t(0);
        bool operator==(const TBracketState&) const = default;
    };
    TBracketMatch FBracketMatch;
    TBracketState FBracketFoundFor;
    TBracketState FBracketWaitingFor;
    TTimer* FBracketTimer = nullptr;
    uint64_t FTextVersion = 0;
    TBracketState BracketStateNow() const { return {CaretPoint(), FTextVersion}; }
    // Counts the changes of lines' bytes, and of which line is where.
    uint64_t FLineEdits = 0;
    // Places of a few long lines where the highlighter can take the line up, with its state
    // there, so that painting and the rescan of a changed line start near what they need:
    // one every kxPlaceStep bytes or soon after, found by the highlighter's range scan.
    // Valid while Version is FLineEdits and the line starts in the range Start; a change of
    // one line's bytes keeps those of the other lines, and its own before the change and,
    // shifted, after it where the rescan finds the scanner in the state it had there.
    static constexpr size_t LongLineBytes = 4096;
    using TPlace = TkxPlaceMark;
    struct TLinePlaces {
        int Index = -1;
        uint64_t Version = 0;
        void* Start = nullptr;
        TkxCustomHighLighter* Highlighter = nullptr;
        int TabWidth = 0;
        std::vector<TPlace> Points;
        // The scan went to the line's end, which is in the range End.
        bool Complete = false;
        void* End = nullptr;
        // A place found for the last paint close before its first visible column (Column -1:
        // none), so that a paint tokenizes only a few bytes before what it shows.
        TPlace Near;
        uint64_t Used = 0;
    };
    std::vector<TLinePlaces> FLinePlaces;
    // The places of line Index found from the start range Start apart from the kept ones,
    // and the range at its end.
    struct TFoundPlaces {
        int Index = -1;
        void* Start = nullptr;
        void* End = nullptr;
        std::vector<TPlace> Points;
    };
    uint64_t FPlaceUses = 0;
    // The places a rescan finds, kept for the next one.
    std::vector<TPlace> FFreshPlaces;
    // The change ChangeLineFrom is making: line Index's bytes From .. To replaced, those
    // from To up to the blanks that end it (OldCore) kept; Edits was FLineEdits before it.
    struct TLineChangeNote {
        int Index = -1;
        size_t From = 0;
        size_t To = 0;
        size_t OldCore = 0;
        uint64_t Edits = 0;
    };
    const TLineChangeNote* FLineChange = nullptr;
    // The places of line Index (0-based) as known for edit count Version and start range
    // Start, emptied unless they are still those of its text; the least used line's make
    // way for a new line's.
    TLinePlaces& PlacesOf(int Index, void* Start, uint64_t Version);
    // The places known at edit count Before hold at FLineEdits, but those of line Except.
    void KeepPlaces(uint64_t Before, int Except);
    // Scans line Index (View: its bytes) for its end range from the highlighter's range,
    // with its places: from the last one before the change ChangeLineFrom is making, up to
    // where the scanner is found in the state it had there.
    TkxRange ScanLongLine(int Index, std::string_view View);
    // Scans line Index (View: its bytes) from Start for its places, their columns and its
    // end, leaving the highlighter and the kept places as they are: safe beside other such
    // calls, for a highlighter that CanSkipLinesFrom.
    TFoundPlaces FindPlacesApart(int Index, std::string_view View, TkxRange Start) const;
    // Keeps P as its line's places if the line's stored start is the one they were found
    // from (others came from a wrong guess of it).
    void KeepFoundPlaces(TFoundPlaces& P);
    // Places of C up to byte Through at least (or to the line's end).
    void ExtendPlaces(TLinePlaces& C, std::string_view View, size_t Through);
    // The last place of C in a column up to Column, its column known; -1 if none.
    int LastPlaceUpTo(TLinePlaces& C, std::string_view View, int Column);
    // A place in a column up to Column from From on (a place of C), close before it where
    // the scan finds one.
    TPlace NearPlace(TLinePlaces& C, std::string_view View, const TPlace& From, int Column);
    TColor FBracketColor = TColor(0xF0D8B0);
    // Finds the pair anew when the caret or the text moved, within what a key may spend,
    // else leaves it to the idle loop; repaints the lines of the pair that was shown and of
    // the one shown now.
    void UpdateBracketMatch();
    // The pair at the caret within Budget characters; false when the search ran out first.
    bool SearchBracketMatch(int64_t Budget, TBracketMatch& Match) const;
    void ShowBracketMatch(const TBracketMatch& Match);
    void ScheduleBracketSearch();
    void HandleBracketTimer(TObject* Sender);
    // Where the caret stood after the vertical move that shifted it: the next vertical move
    // steps back right only from there.
    TPoint FCaretShiftedAt;
    bool FInsertMode = true;
    std::unique_ptr<TkxEditList> FLines;
    int FVisibleLineCount = 0;
    int FLeftColumn = 0;
    int FMaxColumns = DefaultMaxColumns;
    int FPaintLockDepth = 0;
    bool FReadOnly = false;
    int FRightEdge = 80;
    TColor FRightEdgeColor = clSilver;
    TScrollStyle FScrollBars = ssBoth;
    int FLineHeight = 16;
    int FTextOrigin = 0;
    int FTopLine = 0;
    TkxCustomHighLighter* FHighLighter = nullptr;
    // The lines from the top whose stored highlighter range is right; the rest wait for
    // the deferred rescan, which FRangeTimer (made on first need) runs.
    int FRangesKnown = 0;
    TTimer* FRangeTimer = nullptr;
    std::unique_ptr<TkxSelectedColor> FSelectedColor;
    std::unique_ptr<TUndoList> FUndoList;
    std::unique_ptr<TUndoList> FRedoList;
    std::array<TMark*, 10> FBookmarks{};
    TPoint FMouseDownSelAnchor;
    TPoint FMouseDownSelActive;
    int FMouseDownX = 0;
    int FMouseDownY = 0;
    std::unique_ptr<TkxBookMarkOpt> FBookMarkOptions;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHideSelection = false;
    int FWheelAccumulator = 0;
    int FHorzWheelAccumulator = 0;
    // A touchpad's scroll not yet worth a line or a column, in the wheel's units times the
    // lines per notch.
    int FPreciseAccumulatorX = 0;
    int FPreciseAccumulatorY = 0;
    // The block last offered as the primary selection. While the text is unchanged the
    // live offer makes its text from these when a reader asks; FSelectionOffered holds
    // while the selection is that block.
    TPoint FOfferedAnchor;
    TPoint FOfferedActive;
    TSelectionMode FOfferedMode = smNormal;
    bool FSelectionOffered = false;
    std::shared_ptr<TTextOffer> FPrimaryOffer;
    TCaretType FOverwriteCaret = ctBlock;
    TCaretType FInsertCaret = ctVerticalLine;
    TPoint FCaretShapeOffset;
    std::unique_ptr<TkxKeyStrokes> FKeystrokes;
    bool FModified = false;
    // Where the saved text lies in the history: undoing FSaveDistance records reaches it,
    // redoing -FSaveDistance records when negative; nowhere once FSaveLost.
    int FSaveDistance = 0;
    bool FSaveLost = false;
    // The list whose next push completes the move of a record taken off the other one: the
    // replay of an undo or a redo.
    TUndoList* FMoveTarget = nullptr;
    std::unique_ptr<TMarkList> FMarkList;
    int FExtraLineSpacing = 0;
    TSelectionMode FSelectionMode = smNormal;
    bool FWantTabs = false;
    std::unique_ptr<TkxGutter> FGutter;
    int FTabWidth = 8;
    std::unique_ptr<TjyTextDrawer> FDrawer;
    TRect FInvalidRect;
    // Line moves scrolled since the last paint: past a few, repainting is cheaper than
    // moving the pixels again.
    static constexpr int MaxLineScrollsBetweenPaints = 2;
    int FLineScrollsSincePaint = 0;
    TkxEditState FEditState;
    TkxEditorOptions FOptions = TkxEditorOptions::FromBits(kxDefaultOptionBits);
    std::unique_ptr<TkxInternalImage> FInternalImage;
    TkxStatusChanges FPendingChanges;
    uint16_t FLastKey = 0;
    TShiftState FLastShift;
    std::unique_ptr<TkxEditSearch> FFinder;
    TCanvas* FCanvas = nullptr; // during a paint only
};
