// The lines of a Replace All: put as the replacement leaves them, and back as they were, one
// pass over each line whatever the number of its matches.
#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"

int TkxCustomEdit::PutReplacedText(int Row, const std::string& Text) {
    const std::vector<std::string_view> lines = CrLfLines(Text);
    FLines->Put(Row, std::string(lines.front()));
    for (size_t i = 1; i < lines.size(); ++i)
        FLines->Insert(Row + int(i), std::string(lines[i]));
    const int added = int(lines.size()) - 1;
    // The rest of the line, and its marks, go to the last of its lines.
    if (added > 0)
        MoveMarksDown(Row + 1, added);
    return added;
}

void TkxCustomEdit::PutReplacedLines(const TReplacedLines& Lines, bool Forward) {
    FLines->BeginUpdate();
    TryFinally(
        [&] {
            // Replacing, the lines a line gains push the later ones down; restoring a line
            // takes its own back, so that the later ones stand where they stood before.
            int added = 0;
            for (const TReplacedLine& line : Lines.Lines) {
                const int row = line.Line - 1 + (Forward ? added : 0);
                if (Forward) {
                    added +=
                        PutReplacedText(row, Replaced(FLines->LineView(row), line.Spans, Lines.By));
                    continue;
                }
                std::string joined(FLines->LineView(row));
                for (int i = 1; i <= line.Breaks; ++i) {
                    joined += "\r\n";
                    joined += FLines->LineView(row + i);
                }
                for (int i = line.Breaks; i >= 1; --i)
                    FLines->Delete(row + i);
                FLines->Put(row, Restored(joined, line.Spans, Lines.By));
                if (line.Breaks > 0)
                    MoveMarksAfterDeletion(row + 1, row + 1 + line.Breaks);
            }
        },
        [&] { FLines->EndUpdate(); });
}

std::pair<TPoint, TPoint> TkxCustomEdit::ReplacedRange(const TReplacedLines& Lines) {
    if (Lines.Lines.empty())
        return {Point(1, 1), Point(1, 1)};
    const TReplacedLine& first = Lines.Lines.front();
    const TReplacedLine& last = Lines.Lines.back();
    int breaks = 0;
    for (const TReplacedLine& line : Lines.Lines)
        breaks += line.Breaks;
    return {Point(int(first.Spans.front().Position) + 1, first.Line), Point(1, last.Line + breaks)};
}
