// The places the caret jumped from and to (go to a line, a declaration, a bookmark, a match,
// the ends of the text), walked back and forward as a browser walks its pages. The places
// move with the lines inserted and deleted before them, as marks do.
#pragma once

#include <vector>

#include "platform/Types.h"

// The lines changed since a reader last took them: First..Last (1-based, of the text as it
// is now) took the place of First..Last - Delta; All when the whole text was replaced.
struct TkxLineChanges {
    bool Any = false;
    bool All = false;
    int First = 0;
    int Last = 0;
    int Delta = 0;
    // One more change after these, in the numbers of the text after it.
    void Add(int AFirst, int ALast, int ADelta);
    void AddAll() { Any = All = true; }
};

class TkxJumpList {
public:
    // The oldest places go beyond this many.
    static constexpr int Capacity = 100;

    // A jump from From to To: the places ahead of the current one are dropped, From is kept
    // unless it is the current place, and To becomes the current place.
    void Jumped(TPoint From, TPoint To);
    // The place before the current one, into To. A caret that left the current place for
    // another line is kept first, so that Forward comes back to it.
    bool Back(TPoint Caret, TPoint& To);
    // The place after the current one.
    bool Forward(TPoint& To);
    bool CanGoBack() const { return FCurrent > 0; }
    bool CanGoForward() const { return FCurrent + 1 < int(FPlaces.size()); }
    void Clear();

    // Count lines inserted before line FromLine (a negative Count: lines removed there).
    void LinesMoved(int FromLine, int Count);
    // The lines after FirstLine up to LastLine - 1 deleted (LastLine and after move up).
    void LinesDeleted(int FirstLine, int LastLine);

    const std::vector<TPoint>& Places() const { return FPlaces; }
    int Current() const { return FCurrent; }

private:
    void Push(TPoint P);

    std::vector<TPoint> FPlaces;
    int FCurrent = -1;
};
