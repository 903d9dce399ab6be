// Go to declaration (F12, Ctrl+click): the name at a place of the text looked up in the
// document, up its class's parents and among the classes of its source tree.
#include <filesystem>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "highlighters/UnrealScriptClassTree.h"
#include "highlighters/UnrealScriptDeclarations.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"

namespace {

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

} // namespace

std::string TfrmMain::NameAt(TPoint At) const {
    if (At.Y < 1 || At.Y > Editor->LineCount())
        return "";
    std::string_view line = Editor->Lines()->LineView(At.Y - 1);
    TIdentChars chars = NameChars(Editor->GetHighLighter());
    auto inName = [&](int I) {
        return I >= 0 && I < int(line.size()) && chars.Contains((unsigned char)line[size_t(I)]);
    };
    // The name the caret stands in or right after.
    int i = At.X - 1;
    if (!inName(i)) {
        if (!inName(i - 1))
            return "";
        --i;
    }
    int first = i, last = i;
    while (inName(first - 1))
        --first;
    while (inName(last + 1))
        ++last;
    if (line[size_t(first)] >= '0' && line[size_t(first)] <= '9')
        return "";
    return std::string(line.substr(size_t(first), size_t(last - first + 1)));
}

void TfrmMain::GoToDeclarationAt(TPoint At) {
    std::string name = NameAt(At);
    if (name.empty())
        return;
    TDeclarationList declarations = ReadDeclarations(TStringsDeclarationSource(*Editor->Lines()));
    std::filesystem::path document;
    if (FFileName != "*")
        document = FFileName;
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
    TDeclarationList declarations = ReadDeclarations(TStringsDeclarationSource(*Editor->Lines()));
    std::vector<std::string> items;
    items.reserve(declarations.size());
    for (const TUnrealScriptDeclaration& d : declarations)
        items.push_back(std::string(size_t(d.Depth) * 2, ' ') + DeclarationText(d) + "  (" +
                        std::to_string(d.Line) + ")");
    int picked = -1;
    if (!ChooseItem("Go to Symbol", items, picked))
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
    GoToDeclarationAt(Editor->PixelToCaretPos(X, Y));
}
