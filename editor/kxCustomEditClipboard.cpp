// Exchanging text with the clipboard: the plain text, and beside it a private block that
// keeps the selection mode, so that a column or line block pastes in its own shape.
//
// Cut and paste record the lines they touch as they were (ImageOfLines), as the editing
// commands do, so that undoing and redoing them gives back the bytes exactly: a column
// block's deletion trims blanks from line ends, a rectangle pads short lines with spaces.
#include <algorithm>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportProcs.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"

namespace {

const char* const SCopyFailed = "Clipboard copy operation failed";
const char* const SPasteFailed = "Clipboard paste operation failed.";

// Registered once per process, when the editor is first used.
unsigned BlockTypeFormat() {
    static const unsigned format = RegisterClipboardFormat("kxEdit Control Block Type");
    return format;
}

// What a private block holds. Another program may put any bytes under the format's name,
// so the block is read without trusting it: a mode byte that is no mode stands for normal
// text, and the text ends at the first NUL or at the end of the block.
struct TBlock {
    TSelectionMode Mode = smNormal;
    std::string Text;
};

// CR LF, a lone CR and a lone LF are one line break each.
int CountLineBreaks(const std::string& Text) {
    int breaks = 0;
    for (const char* p = FindLineEnd(Text.c_str()); *p; p = FindLineEnd(p)) {
        p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
        ++breaks;
    }
    return breaks;
}

TBlock ReadBlock(const std::string& Bytes) {
    TBlock block;
    if (Bytes.empty())
        return block;
    unsigned char mode = static_cast<unsigned char>(Bytes[0]);
    if (mode <= smLine)
        block.Mode = TSelectionMode(mode);
    size_t end = Bytes.find('\0', 1);
    block.Text = Bytes.substr(1, (end == std::string::npos ? Bytes.size() : end) - 1);
    return block;
}

} // namespace

bool TkxCustomEdit::CanPaste() const {
    IClipboard* clipboard = Clipboard();
    return clipboard->HasFormat(CF_TEXT) || clipboard->HasFormat(BlockTypeFormat());
}

// ---- copy and cut ----------------------------------------------------------------------

void TkxCustomEdit::PutTextOnClipboard(std::string Text) {
    if (Text.empty())
        return;
    // Beside the text, the mode byte followed by the same text.
    if (!Clipboard()->SetTextWithBlock(std::move(Text), BlockTypeFormat(), char(FSelectionMode)))
        throw EkxEditError(SCopyFailed);
}

void TkxCustomEdit::CopyToClipboard() {
    if (HasSelection())
        PutTextOnClipboard(GetSelText());
}

void TkxCustomEdit::CutToClipboard() {
    if (!HasSelection())
        return;
    std::string text = GetSelText();
    // A failed copy cuts nothing.
    PutTextOnClipboard(text);
    FUndoList->PushChange(urDelete, FSelAnchor, FSelActive, text.c_str(), FSelectionMode,
                          SelectionImage());
    SuspendUndo();
    TryFinally([&] { SetSelText(""); }, [&] { ResumeUndo(); });
}

// ---- paste ---------------------------------------------------------------------------------

bool TkxCustomEdit::DeleteSelectionForPaste(bool TextFollows) {
    KeepCaretOnText();
    if (!HasSelection())
        return false;
    FUndoList->PushChange(urSelDelete, FSelAnchor, FSelActive, GetSelText().c_str(), FSelectionMode,
                          SelectionImage());
    TPoint start = SelectionStart();
    TPoint end = SelectionEnd();
    TSelectionMode mode = FSelectionMode;
    bool placeHeld = ReplaceSelectionWith(smNormal, nullptr, nullptr, TextFollows);
    // A column block's deletion leaves the caret on the line of its active end; what
    // replaces the block goes in where the block began, at its top left corner, as the
    // records of the paste say.
    if (mode == smColumn)
        SetCaretPoint(Point(std::min(start.X, end.X), start.Y));
    return placeHeld;
}

std::string TkxCustomEdit::WholeLines(std::string Text) {
    // The last line of the text comes without a line break; as a block it is a line all the
    // same, and goes in before the line it lands on rather than into it.
    if (!Text.empty() && Text.back() != '\n' && Text.back() != '\r')
        Text += "\r\n";
    return Text;
}

void TkxCustomEdit::PasteFromClipboard() {
    IClipboard* clipboard = Clipboard();
    // The deletion of the selection and the insertion change the window once.
    LockPaint();
    TryFinally(
        [&] {
            // The private block first: it knows the shape the text was copied in.
            if (clipboard->HasFormat(BlockTypeFormat()))
                PasteBlock(clipboard);
            else if (clipboard->HasFormat(CF_TEXT))
                PasteText(clipboard);
        },
        [&] { UnlockPaint(); });
    StatusChanged({chgSelection});
}

void TkxCustomEdit::PasteBlock(IClipboard* Clipboard) {
    Clipboard->Open();
    TryFinally(
        [&] {
            std::string bytes;
            if (!Clipboard->GetData(BlockTypeFormat(), bytes))
                throw EkxEditError(SPasteFailed);
            TBlock block = ReadBlock(bytes);
            block.Text = TabsToSpaces(std::move(block.Text));
            if (block.Mode == smLine)
                block.Text = WholeLines(std::move(block.Text));
            // A block without text pastes nothing, and so deletes nothing either.
            if (block.Text.empty())
                return;
            bool placeHeld = DeleteSelectionForPaste(true);
            TPoint start = CaretPoint();
            // A rectangle touches a line for each of its own, past the last line too.
            int lastLine = start.Y + (block.Mode == smColumn ? CountLineBreaks(block.Text) : 0);
            std::unique_ptr<TLineImage> image =
                ImageOfLines(start.Y, lastLine, block.Mode == smColumn ? smColumn : smNormal);
            int lastSegmentLength = 0;
            ReplaceSelection(block.Mode, block.Text.c_str(), &lastSegmentLength);
            TPoint end = SelectionEnd();
            // Whole lines in place of the lines that ended the text end it themselves.
            if (placeHeld && block.Mode == smLine)
                DropHeldPlace();
            if (block.Mode != smLine)
                FUndoList->PushChange(urPaste, start, end, GetSelText().c_str(), block.Mode,
                                      std::move(image));
            else if (CaretX() == 1) // the lines ended with a line break: whole lines came in
                // Any end column past the first makes the lines a selection, however narrow
                // the window.
                FUndoList->PushChange(urPaste, Point(1, start.Y),
                                      Point(std::max(FVisibleColumnCount, 2), end.Y - 1),
                                      GetSelText().c_str(), smLine);
            else
                FUndoList->PushChange(urPaste, Point(1, start.Y), end, GetSelText().c_str(),
                                      smNormal, std::move(image));
            // A rectangle leaves the caret on the line below it, at its left column.
            if (block.Mode == smColumn)
                SetCaretPoint(Point(std::min(start.X, end.X), std::max(start.Y, end.Y) + 1));
        },
        [&] { Clipboard->Close(); });
    EnsureCaretVisible();
}

void TkxCustomEdit::PasteText(IClipboard* Clipboard) {
    std::string text;
    Clipboard->Open();
    TryFinally(
        [&] {
            // A text that cannot be read is an error, not an empty paste that deletes the
            // selection.
            if (!Clipboard->GetData(CF_TEXT, text))
                throw EkxEditError(SPasteFailed);
        },
        [&] { Clipboard->Close(); });
    text.resize(std::min(text.find('\0'), text.size()));
    text = TabsToSpaces(std::move(text));
    DeleteSelectionForPaste(!text.empty());
    TPoint start = CaretPoint();
    std::unique_ptr<TLineImage> image = ImageOfLines(start.Y, start.Y, smNormal);
    // Always inserted as normal text, whatever the selection mode.
    if (!text.empty())
        ReplaceSelectionText(text);
    // The caret is after the text; an empty text leaves it, and the selection, alone.
    FUndoList->PushChange(urPaste, start, CaretPoint(), GetSelText().c_str(), smNormal,
                          std::move(image));
    EnsureCaretVisible();
}

// ---- the standard edit actions -------------------------------------------------------------

bool TkxCustomEdit::ExecuteAction(TBasicAction* Action) {
    if (!dynamic_cast<TEditAction*>(Action))
        return TCustomControl::ExecuteAction(Action);
    if (dynamic_cast<TEditCut*>(Action))
        CutToClipboard();
    else if (dynamic_cast<TEditCopy*>(Action))
        CopyToClipboard();
    else if (dynamic_cast<TEditPaste*>(Action))
        PasteFromClipboard();
    else if (dynamic_cast<TEditDelete*>(Action))
        ProcessCommand(ecDeleteChar, '\0', nullptr);
    else if (dynamic_cast<TEditUndo*>(Action))
        Undo();
    else if (dynamic_cast<TEditSelectAll*>(Action))
        SelectAll();
    return true;
}

bool TkxCustomEdit::UpdateAction(TBasicAction* Action) {
    if (!dynamic_cast<TEditAction*>(Action))
        return TCustomControl::UpdateAction(Action);
    if (!Focused())
        return false;
    if (dynamic_cast<TEditCut*>(Action) || dynamic_cast<TEditCopy*>(Action))
        Action->Enabled = HasSelection();
    else if (dynamic_cast<TEditPaste*>(Action))
        Action->Enabled = CanPaste();
    else if (dynamic_cast<TEditDelete*>(Action) || dynamic_cast<TEditSelectAll*>(Action))
        Action->Enabled = true;
    else if (dynamic_cast<TEditUndo*>(Action))
        Action->Enabled = CanUndo();
    return true;
}
