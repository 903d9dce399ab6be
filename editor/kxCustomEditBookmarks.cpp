// The ten numbered bookmarks: placing, removing and jumping to them, and their keys.
#include <memory>

#include "editor/kxCustomEdit.h"
#include "platform/SysUtils.h"

namespace {

constexpr int BookmarkCount = 10;

bool IsBookmarkNumber(int N) {
    return N >= 0 && N < BookmarkCount;
}

} // namespace

void TkxCustomEdit::PlaceBookmark(int N, int X, int Y) {
    if (!IsBookmarkNumber(N) || Y < 1 || Y > FLines->Count())
        return;
    // The new mark is the editor's until it is in the list.
    auto owned = std::make_unique<TMark>(this);
    owned->SetLine(Y);
    owned->SetColumn(X);
    owned->SetImageIndex(N);
    owned->SetBookmarkNumber(N);
    owned->SetVisible(true);
    owned->SetInternalImage(FBookMarkOptions->BookmarkImages() == nullptr);
    TMark* mark = owned.get();
    if (OnPlaceBookmark) {
        // A handler that swaps the mark for another or refuses it takes it over, also when
        // it raises.
        TryFinally([&] { OnPlaceBookmark(this, mark); },
                   [&] {
                       if (mark != owned.get())
                           owned.release();
                   });
        if (!mark)
            return;
    }
    // A line carries one bookmark at most, and a number stands on one line.
    for (int i = 0; i < BookmarkCount; ++i)
        if (FBookmarks[size_t(i)] && FBookmarks[size_t(i)]->Line() == Y)
            RemoveBookmark(i);
    RemoveBookmark(N);
    owned.release();
    FBookmarks[size_t(N)] = mark;
    FMarkList->Add(mark);
}

void TkxCustomEdit::RemoveBookmark(int N) {
    if (!IsBookmarkNumber(N) || !FBookmarks[size_t(N)])
        return;
    std::unique_ptr<TMark> mark(FBookmarks[size_t(N)]);
    FBookmarks[size_t(N)] = nullptr;
    FMarkList->Remove(mark.get());
}

void TkxCustomEdit::JumpToBookmark(int N) {
    if (!IsBookmarkNumber(N) || !FBookmarks[size_t(N)])
        return;
    // A bookmark the text no longer reaches keeps its number but leads nowhere.
    const TMark* mark = FBookmarks[size_t(N)];
    if (mark->Line() > FLines->Count())
        return;
    TPoint from = CaretPoint();
    SetCaretPoint(Point(mark->Column(), mark->Line()));
    RecordJump(from, CaretPoint());
}

void TkxCustomEdit::ExecuteBookmarkCommand(TkxEditorCommand Command) {
    if (Command >= ecGotoMarker0 && Command <= ecGotoMarker9) {
        JumpToBookmark(Command - ecGotoMarker0);
        return;
    }
    int n = Command - ecSetMarker0;
    if (!IsBookmarkNumber(n))
        return;
    // The key sets the bookmark, moves it to the caret line, or takes it off that line.
    if (const TMark* mark = FBookmarks[size_t(n)]) {
        bool onCaretLine = mark->Line() == CaretY();
        RemoveBookmark(n);
        if (onCaretLine)
            return;
    }
    PlaceBookmark(n, CaretX(), CaretY());
}
