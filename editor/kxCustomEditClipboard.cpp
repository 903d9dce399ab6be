// Exchanging text with the clipboard: the plain text, and beside it a private block that
// keeps the selection mode, so that a column or line block pastes in its own shape.
#include <algorithm>
#include <new>

#include "editor/kxCustomEdit.h"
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

// A block for the clipboard: Head (when given) and Text with its NUL; false when the memory
// for it cannot be had.
bool MakeBlock(const std::string& Text, const char* Head, std::string& Block) {
    try {
        Block.clear();
        Block.reserve(Text.size() + (Head ? 2 : 1));
        if (Head)
            Block += *Head;
        Block += Text;
        Block += '\0';
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What a private block holds. Another program may put any bytes under the format's name,
// so the block is read without trusting it: a mode byte that is no mode stands for normal
// text, and the text ends at the first NUL or at the end of the block.
struct TBlock {
    TSelectionMode Mode = smNormal;
    std::string Text;
};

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

void TkxCustomEdit::PutTextOnClipboard(const std::string& Text) {
    if (Text.empty())
        return;
    IClipboard* clipboard = Clipboard();
    bool failed = true;
    clipboard->Open();
    TryFinally(
        [&] {
            clipboard->Empty();
            std::string block;
            if (!MakeBlock(Text, nullptr, block) || !clipboard->SetData(CF_TEXT, block))
                return;
            // Only beside the text: the mode byte, then the same text.
            char mode = char(FSelectionMode);
            failed =
                !MakeBlock(Text, &mode, block) || !clipboard->SetData(BlockTypeFormat(), block);
        },
        [&] { clipboard->Close(); });
    if (failed)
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
    FUndoList->PushChange(urDelete, FSelAnchor, FSelActive, text.c_str(), FSelectionMode);
    SuspendUndo();
    TryFinally([&] { SetSelText(""); }, [&] { ResumeUndo(); });
}

// ---- paste ---------------------------------------------------------------------------------

void TkxCustomEdit::PushSelDelete() {
    FUndoList->PushChange(urSelDelete, FSelAnchor, FSelActive, GetSelText().c_str(),
                          FSelectionMode);
}

void TkxCustomEdit::PasteFromClipboard() {
    IClipboard* clipboard = Clipboard();
    // The private block first: it knows the shape the text was copied in.
    if (clipboard->HasFormat(BlockTypeFormat()))
        PasteBlock(clipboard);
    else if (clipboard->HasFormat(CF_TEXT))
        PasteText(clipboard);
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
            // A block without text pastes nothing, and so deletes nothing either.
            if (block.Text.empty())
                return;
            TPoint start = CaretPoint();
            if (HasSelection()) {
                PushSelDelete();
                // The anchor becomes the earlier end; a line block is deleted from column 1.
                start = SelectionStart();
                TPoint end = SelectionEnd();
                FSelAnchor = start;
                FSelActive = end;
                if (FSelectionMode == smLine)
                    start.X = 1;
            }
            int lastSegmentLength = 0;
            ReplaceSelection(block.Mode, block.Text.c_str(), &lastSegmentLength);
            TPoint end = SelectionEnd();
            if (block.Mode != smLine)
                FUndoList->PushChange(urPaste, start, end, GetSelText().c_str(), block.Mode);
            else if (CaretX() == 1) // the lines ended with a line break
                FUndoList->PushChange(urPaste, Point(1, start.Y),
                                      Point(FVisibleColumnCount, end.Y - 1), GetSelText().c_str(),
                                      smLine);
            else
                FUndoList->PushChange(urPaste, Point(1, start.Y), end, GetSelText().c_str(),
                                      smNormal);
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
    if (HasSelection())
        PushSelDelete();
    TPoint start = SelectionStart();
    TPoint end = SelectionEnd();
    FSelAnchor = start;
    FSelActive = end;
    // Always inserted as normal text, whatever the selection mode.
    SuspendUndo();
    TryFinally([&] { SetSelText(text); }, [&] { ResumeUndo(); });
    FUndoList->PushChange(urPaste, start, SelectionEnd(), GetSelText().c_str(), smNormal);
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

