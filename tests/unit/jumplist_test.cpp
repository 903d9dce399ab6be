// The jump list on its own: what a jump keeps, how back and forward walk it, the bound on its
// length and how its places follow lines inserted and deleted.
#include <gtest/gtest.h>

#include "editor/kxJumpList.h"

namespace {

TEST(JumpList, AJumpKeepsBothEndsOnceAndDropsThePlacesAhead) {
    TkxJumpList list;
    list.Jumped(Point(1, 1), Point(1, 1)); // no move: no jump
    EXPECT_TRUE(list.Places().empty());
    list.Jumped(Point(3, 1), Point(1, 9));
    list.Jumped(Point(1, 9), Point(2, 20)); // from where the last one went: kept once
    EXPECT_EQ(list.Places(), (std::vector<TPoint>{{3, 1}, {1, 9}, {2, 20}}));
    TPoint to;
    ASSERT_TRUE(list.Back(Point(2, 20), to));
    EXPECT_EQ(to, Point(1, 9));
    // A new jump from here drops the place ahead.
    list.Jumped(Point(1, 9), Point(5, 30));
    EXPECT_EQ(list.Places(), (std::vector<TPoint>{{3, 1}, {1, 9}, {5, 30}}));
    EXPECT_FALSE(list.CanGoForward());
    EXPECT_FALSE(list.Forward(to));
}

TEST(JumpList, BackFromAnotherLineKeepsThatLineForForward) {
    TkxJumpList list;
    list.Jumped(Point(1, 1), Point(1, 50));
    TPoint to;
    ASSERT_TRUE(list.Back(Point(4, 60), to));
    EXPECT_EQ(to, Point(1, 50));
    ASSERT_TRUE(list.Back(Point(1, 50), to));
    EXPECT_EQ(to, Point(1, 1));
    EXPECT_FALSE(list.Back(Point(1, 1), to));
    ASSERT_TRUE(list.Forward(to));
    ASSERT_TRUE(list.Forward(to));
    EXPECT_EQ(to, Point(4, 60));
    // On the same line the caret only moved along it: nothing kept.
    TkxJumpList other;
    other.Jumped(Point(1, 1), Point(1, 50));
    ASSERT_TRUE(other.Back(Point(9, 50), to));
    EXPECT_EQ(other.Places().size(), 2u);
}

TEST(JumpList, TheOldestPlacesGoBeyondTheCapacity) {
    TkxJumpList list;
    for (int i = 1; i <= TkxJumpList::Capacity; ++i)
        list.Jumped(Point(1, i), Point(1, i + 1));
    ASSERT_EQ(int(list.Places().size()), TkxJumpList::Capacity);
    EXPECT_EQ(list.Places().front(), Point(1, 2));
    EXPECT_EQ(list.Places().back(), Point(1, TkxJumpList::Capacity + 1));
    EXPECT_EQ(list.Current(), TkxJumpList::Capacity - 1);
}

TEST(JumpList, PlacesFollowLinesInsertedAndDeleted) {
    TkxJumpList list;
    list.Jumped(Point(2, 3), Point(4, 10));
    list.Jumped(Point(4, 10), Point(6, 20));
    list.LinesMoved(10, 2); // two lines in before line 10: 10 and 20 move
    EXPECT_EQ(list.Places(), (std::vector<TPoint>{{2, 3}, {4, 12}, {6, 22}}));
    list.LinesMoved(4, -1); // one line out at line 4
    EXPECT_EQ(list.Places(), (std::vector<TPoint>{{2, 3}, {4, 11}, {6, 21}}));
    // Lines 6 to 14 deleted: a place inside goes to the first line, later ones move up.
    list.LinesDeleted(5, 15);
    EXPECT_EQ(list.Places(), (std::vector<TPoint>{{2, 3}, {4, 5}, {6, 11}}));
    list.Clear();
    EXPECT_TRUE(list.Places().empty());
    EXPECT_FALSE(list.CanGoBack());
}

} // namespace

namespace {

// Applies a change to a model text of line numbers (each line says which original line it
// is, 0 for a new one), so the merged range can be checked against what really moved.
TEST(LineChanges, TheMergedRangeCoversEveryLineThatIsNotTheOriginal) {
    const struct {
        int First, Last, Delta;
    } steps[] = {{5, 5, 0}, {3, 4, 2}, {10, 9, -1}, {1, 1, 0}, {20, 22, 3}, {8, 7, -2}};
    std::vector<int> text;
    for (int i = 1; i <= 30; ++i)
        text.push_back(i);
    TkxLineChanges changes;
    for (const auto& s : steps) {
        // Lines First..Last - Delta go; Last - First + 1 new ones come in their place.
        int removed = s.Last - s.Delta - s.First + 1;
        text.erase(text.begin() + (s.First - 1), text.begin() + (s.First - 1 + removed));
        text.insert(text.begin() + (s.First - 1), size_t(s.Last - s.First + 1), 0);
        changes.Add(s.First, s.Last, s.Delta);
    }
    ASSERT_TRUE(changes.Any);
    EXPECT_FALSE(changes.All);
    EXPECT_EQ(changes.Delta, int(text.size()) - 30);
    // Before First and after Last every line is the original one at its place.
    for (int line = 1; line < changes.First; ++line)
        EXPECT_EQ(text[size_t(line - 1)], line);
    for (int line = changes.Last + 1; line <= int(text.size()); ++line)
        EXPECT_EQ(text[size_t(line - 1)], line - changes.Delta) << line;
}

} // namespace
