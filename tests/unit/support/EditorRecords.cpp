/*
 * Turns an undo list into a single string that a test can compare whole, and sets up selections
 * through the editor's own setters. UndoRecords walks the list from index 0 and builds each record
 * from the small formatters.
 */
#include "support/EditorRecords.h"

std::string PointText(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

// Both ends are written after the caret, so they replace whatever selection the caret write
// leaves.
void MakeSelection(TkxCustomEdit& Edit, TPoint Anchor, TPoint Active, TSelectionMode Mode) {
    Edit.SetSelectionMode(Mode);
    Edit.SetCaretPoint(Active);
    Edit.SetSelectionStart(Anchor);
    Edit.SetSelectionEnd(Active);
}

namespace {

// The table is indexed by the enum's value, so it must keep TUndoReason's order, with urNone last.
const char* ReasonName(TUndoReason Reason) {
    static const char* const names[] = {"urInsert",        "urPaste",      "urDragInsert",
                                        "urDeleteForward", "urDelete",     "urSelDelete",
                                        "urDragDelete",    "urLineBreak",  "urIndent",
                                        "urUnindent",      "urReplaceAll", "urNone"};
    return Reason <= urNone ? names[Reason] : "?";
}

const char* ModeName(TSelectionMode Mode) {
    switch (Mode) {
    case smNormal:
        return "normal";
    case smColumn:
        return "column";
    case smLine:
        return "line";
    }
    return "?";
}

std::string Bars(const std::string& Text) {
    std::string s;
    for (size_t i = 0; i < Text.size(); ++i) {
        // Only a full CR LF pair becomes a bar, so a lone CR or LF stays visible as itself; at the
        // last character compare takes just what is left.
        if (Text.compare(i, 2, "\r\n") == 0) {
            s += '|';
            ++i;
        } else {
            s += Text[i];
        }
    }
    return s;
}

} // namespace

std::string UndoRecords(const TUndoList& List) {
    std::string s;
    for (int i = 0; i < List.Count(); ++i) {
        const TUndoItem& item = List.Items(i);
        s += std::string(i ? "; " : "") + ReasonName(item.Reason) + " " + PointText(item.StartPos) +
             "-" + PointText(item.EndPos) + " " + ModeName(item.SelMode) + " '" +
             Bars(item.SavedText) + "'";
    }
    return s;
}
