// Exchanging text with the clipboard.
#include "editor/kxCustomEdit.h"
#include "platform/Clipbrd.h"

namespace {

// Registered once per process, when the editor is first used.
unsigned BlockTypeFormat() {
    static const unsigned format = RegisterClipboardFormat("kxEdit Control Block Type");
    return format;
}

} // namespace

bool TkxCustomEdit::CanPaste() const {
    IClipboard* clipboard = Clipboard();
    return clipboard->HasFormat(CF_TEXT) || clipboard->HasFormat(BlockTypeFormat());
}

void TkxCustomEdit::CopyToClipboard() {
    if (!HasSelection())
        return;
    IClipboard* clipboard = Clipboard();
    std::string text = GetSelText();
    clipboard->SetAsText(text);
    // One byte of selection mode, then the text, so that a block keeps its shape.
    clipboard->AddFormatData(BlockTypeFormat(), std::string(1, char(FSelectionMode)) + text);
}

// Replacing the selection arrives with the block-replacement routines; until then cut
// copies and paste leaves the text alone.
void TkxCustomEdit::CutToClipboard() {
    CopyToClipboard();
}

void TkxCustomEdit::PasteFromClipboard() {}
