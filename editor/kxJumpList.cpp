/*
 * Merges line changes into one range, and keeps a bounded list of places with the index of the
 * current one, -1 when the list is empty. A jump cuts off the places ahead of that index before
 * appending. Line edits shift the stored places but drop none.
 */
#include "editor/kxJumpList.h"

#include <algorithm>

void TkxLineChanges::Add(int AFirst, int ALast, int ADelta) {
    if (!Any) {
        *this = {true, false, AFirst, ALast, ADelta};
        return;
    }
    // The lines after Last are the original ones after Last - Delta once both changes are
    // behind it; the lines before First were never touched.
    First = std::min(First, AFirst);
    Last = std::max(ALast, Last + ADelta);
    Delta += ADelta;
}

void TkxJumpList::Push(TPoint P) {
    FPlaces.push_back(P);
    if (int(FPlaces.size()) > Capacity)
        FPlaces.erase(FPlaces.begin());
    FCurrent = int(FPlaces.size()) - 1;
}

void TkxJumpList::Jumped(TPoint From, TPoint To) {
    if (From == To)
        return;
    FPlaces.resize(size_t(FCurrent + 1));
    if (FPlaces.empty() || FPlaces.back() != From)
        Push(From);
    Push(To);
}

bool TkxJumpList::Back(TPoint Caret, TPoint& To) {
    if (FCurrent < 0)
        return false;
    // The caret becomes the current place, so the decrement below lands on the one it left: from
    // index 2 it is pushed as 3, then 2 is returned.
    if (FPlaces[size_t(FCurrent)].Y != Caret.Y) {
        FPlaces.resize(size_t(FCurrent + 1));
        Push(Caret);
    }
    if (FCurrent == 0)
        return false;
    To = FPlaces[size_t(--FCurrent)];
    return true;
}

bool TkxJumpList::Forward(TPoint& To) {
    if (!CanGoForward())
        return false;
    To = FPlaces[size_t(++FCurrent)];
    return true;
}

void TkxJumpList::Clear() {
    FPlaces.clear();
    FCurrent = -1;
}

void TkxJumpList::LinesMoved(int FromLine, int Count) {
    for (TPoint& p : FPlaces)
        if (p.Y >= FromLine)
            p.Y += Count;
}

void TkxJumpList::LinesDeleted(int FirstLine, int LastLine) {
    for (TPoint& p : FPlaces) {
        if (p.Y >= LastLine)
            p.Y -= LastLine - FirstLine;
        else if (p.Y > FirstLine)
            p.Y = FirstLine;
    }
}
