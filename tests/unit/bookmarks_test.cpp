// The ten numbered bookmarks on the headless backend: their keys, placing and removing them,
// the handler that may change or refuse one, their glyphs in the gutter, and marks that
// follow their lines through replacements of the selection, checked against a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "platform/ImgList.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/EditorOptions.h"
#include "support/MarkModel.h"
#include "support/WindowRaster.h"

namespace {

// Lines "line 1" to "line N".
std::string NumberedLines(int Count) {
    std::string text;
    for (int i = 1; i <= Count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

std::string Str(TPoint P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

// The bookmarks that are set, as "3(4,5) 7(1,2)": number, column, line.
std::string BookmarksOf(const TkxCustomEdit& Edit) {
    // Goes by number and not by the order of placing, so the expected strings in the tests list
    // the bookmarks from 0 up. Plain marks do not show here.
    std::string s;
    for (int n = 0; n < 10; ++n)
        if (const TMark* m = Edit.Bookmark(n))
            s += (s.empty() ? "" : " ") + std::to_string(n) + Str(Point(m->Column(), m->Line()));
    return s;
}

// The glyph copies of a paint record, as "glyph 3 at 2,17" (internal strip) or "image 3 at
// 2,16" (the bookmark image list).
std::string GlyphsOf(const std::string& Record, int GlyphWidth, int ImageWidth) {
    std::string out;
    std::istringstream in(Record);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("BitBlt ", 0) != 0)
            continue;
        // Destination, size and source of one copy. A line that does not yield all six numbers is
        // skipped, so other drawing in the record does no harm.
        int x, y, w, h, sx, sy;
        if (std::sscanf(line.c_str(), "BitBlt %d,%d %dx%d <- %d,%d", &x, &y, &w, &h, &sx, &sy) != 6)
            continue;
        // The built-in strip is known by its size in the record; any other copied bitmap counts as
        // the image list. The glyph number is the source x divided by the width of one picture:
        // 112 in a list of 16-pixel images is image 7.
        bool internal = line.find("of 110x14") != std::string::npos;
        int index = sx / (internal ? GlyphWidth : ImageWidth);
        out += (out.empty() ? "" : " ") + std::string(internal ? "glyph " : "image ") +
               std::to_string(index) + " at " + std::to_string(x) + "," + std::to_string(y);
    }
    return out;
}

// A test calls Open before anything else, and may call it again to start over with a new editor.
// Keys go in as editor commands through ProcessCommand, and what the gutter shows is read back
// from the paint record of the headless window.
class BookmarksTest : public ::testing::Test {
protected:
    // A window of 20 columns and 10 lines of 16 pixels; the gutter is 30 pixels wide.
    void Open(const std::string& Text) {
        // Destroys the editor of an earlier Open; Window is looked up anew below because the old
        // pointer belonged to that one.
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetHeight(-16);
        Edit->SetText(Text);
        // The font height of 16 gives the line height, and a cell is 8 wide: the window is 32 +
        // 160 = 192 by 160 pixels.
        Edit->SetBounds(0, 0, 32 + 20 * 8, 10 * 16);
        // The window must exist before WindowOf can find it.
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
    }
    void Key(TkxEditorCommand Command) { Edit->ProcessCommand(Command, '\0', nullptr); }
    // N must be 0 to 9, as it is added to the command of bookmark 0. This is the key and not
    // PlaceBookmark, so on a line that already has bookmark N it takes it off.
    void SetAt(int N, TPoint Caret) {
        Edit->SetCaretPoint(Caret);
        Key(TkxEditorCommand(ecSetMarker0 + N));
    }
    std::string PaintedGlyphs() {
        // Paints just the gutter strip over its full height, so copies made for the text area stay
        // out of the record.
        std::string record = Window->Paint(Rect(0, 0, Edit->GutterWidth(), Edit->ClientHeight()));
        return GlyphsOf(record, TkxInternalImage::GlyphWidth(), 16);
    }

    std::unique_ptr<TkxCustomEdit> Edit;
    // Not owned here, and good only until the next Open.
    THeadlessWindow* Window = nullptr;
};

// A step of a key case: what the user or the host does.
struct TKeyStep {
    // The editor comes in as an argument because the cases are built before Open makes the editor
    // they run on.
    std::function<void(TkxCustomEdit&)> Do;
};

// The numbers are captured by value, since the step runs long after this function has returned.
TKeyStep SetKey(int N, int X, int Y) {
    return {[=](TkxCustomEdit& E) {
        E.SetCaretPoint(Point(X, Y));
        E.ProcessCommand(TkxEditorCommand(ecSetMarker0 + N), '\0', nullptr);
    }};
}

TKeyStep GotoKey(int N, int FromX, int FromY) {
    return {[=](TkxCustomEdit& E) {
        // The caret starts somewhere else than the bookmark, so a jump that does nothing can be
        // told from one that lands.
        E.SetCaretPoint(Point(FromX, FromY));
        E.ProcessCommand(TkxEditorCommand(ecGotoMarker0 + N), '\0', nullptr);
    }};
}

TKeyStep Host(std::function<void(TkxCustomEdit&)> Do) {
    return {std::move(Do)};
}

} // namespace

// ---- the keys -------------------------------------------------------------------------------

TEST_F(BookmarksTest, TheKeysSetMoveAndTakeOffBookmarksAndJumpToThem) {
    struct TCase {
        const char* Name;
        // Run in order on one editor with twelve numbered lines; the two fields after it are what
        // must hold at the end.
        std::vector<TKeyStep> Steps;
        std::string Bookmarks;
        TPoint Caret;
    };
    const TCase cases[] = {
        {"set on line 5 at the caret column", {SetKey(3, 4, 5)}, "3(4,5)", {4, 5}},
        {"the same key on its line takes it off", {SetKey(3, 4, 5), SetKey(3, 1, 5)}, "", {1, 5}},
        {"on another line it moves there", {SetKey(3, 4, 5), SetKey(3, 2, 8)}, "3(2,8)", {2, 8}},
        {"a line carries one bookmark", {SetKey(7, 1, 4), SetKey(2, 3, 4)}, "2(3,4)", {3, 4}},
        {"other lines keep theirs",
         {SetKey(0, 1, 1), SetKey(9, 2, 12), SetKey(5, 3, 6)},
         "0(1,1) 5(3,6) 9(2,12)",
         {3, 6}},
        {"the jump goes to line and column, past the line's end too",
         {SetKey(3, 9, 3), GotoKey(3, 1, 10)},
         "3(9,3)",
         {9, 3}},
        {"the jump to a bookmark not set stays",
         {SetKey(1, 2, 2), GotoKey(4, 5, 7)},
         "1(2,2)",
         {5, 7}},
        {"the jump ends at the line's end without scrolling past it",
         {SetKey(3, 9, 3),
          Host([](TkxCustomEdit& E) { SetEditorOption(E, kxeoScrollPastEol, false); }),
          GotoKey(3, 1, 10)},
         "3(9,3)",
         {7, 3}},
        {"without EnableKeys neither key does anything",
         {SetKey(3, 4, 5),
          Host([](TkxCustomEdit& E) { E.BookMarkOptions()->SetEnableKeys(false); }),
          SetKey(3, 1, 6), SetKey(4, 1, 6), GotoKey(3, 2, 1)},
         "3(4,5)",
         {2, 1}},
        {"a read-only editor takes both keys",
         {Host([](TkxCustomEdit& E) { E.SetReadOnly(true); }), SetKey(1, 2, 2), GotoKey(1, 1, 7)},
         "1(2,2)",
         {2, 2}},
        {"a line inserted above two bookmarks moves both down, their columns kept",
         {SetKey(1, 3, 4), SetKey(2, 5, 6), Host([](TkxCustomEdit& E) {
              E.SetCaretPoint(Point(1, 2));
              E.ReplaceSelection(smNormal, "new\r\n", nullptr);
          }),
          GotoKey(2, 1, 1)},
         "1(3,5) 2(5,7)",
         {5, 7}},
        {"a bookmark the text no longer reaches keeps its number but leads nowhere",
         {SetKey(5, 1, 12), Host([](TkxCustomEdit& E) { E.SetText(NumberedLines(10)); }),
          GotoKey(5, 3, 2)},
         "5(1,12)",
         {3, 2}},
        {"cleared lines leave the bookmarks where they were",
         {SetKey(5, 2, 12), SetKey(6, 1, 3), Host([](TkxCustomEdit& E) { E.ClearAll(); }),
          GotoKey(6, 1, 1)},
         "5(2,12) 6(1,3)",
         {1, 1}},
        {"and its key sets it anew",
         {SetKey(5, 1, 12), Host([](TkxCustomEdit& E) { E.SetText(NumberedLines(10)); }),
          SetKey(5, 2, 3)},
         "5(2,3)",
         {2, 3}},
    };
    for (const TCase& c : cases) {
        // A fresh editor for each case, so no option or bookmark of one case reaches the next.
        Open(NumberedLines(12));
        for (const TKeyStep& step : c.Steps)
            step.Do(*Edit);
        EXPECT_EQ(BookmarksOf(*Edit), c.Bookmarks) << c.Name;
        EXPECT_EQ(Edit->CaretPoint(), c.Caret) << c.Name;
        // BookmarksOf writes one "(" for each bookmark, so counting them gives the number of marks
        // expected. A mark that lost its number but stayed in the list would show as a surplus.
        EXPECT_EQ(Edit->Marks()->Count(),
                  int(std::count(c.Bookmarks.begin(), c.Bookmarks.end(), '(')))
            << c.Name << ": the mark list holds the bookmarks and nothing else";
    }
}

TEST_F(BookmarksTest, AllTenFromTheKeysAndBackToEach) {
    Open(NumberedLines(30));
    for (int n = 0; n <= 9; ++n)
        SetAt(n, Point(n + 1, 3 * n + 1));
    EXPECT_EQ(BookmarksOf(*Edit),
              "0(1,1) 1(2,4) 2(3,7) 3(4,10) 4(5,13) 5(6,16) 6(7,19) 7(8,22) 8(9,25) 9(10,28)");
    // The window shows ten lines, so these jumps have to scroll both up and down; the second 3
    // jumps from the bookmark to itself.
    for (int n : {7, 0, 9, 3, 3, 5}) {
        Key(TkxEditorCommand(ecGotoMarker0 + n));
        EXPECT_EQ(Edit->CaretPoint(), Point(n + 1, 3 * n + 1)) << "bookmark " << n;
        EXPECT_GE(Edit->CaretY(), Edit->TopLine()) << "bookmark " << n << " is in view";
        EXPECT_LT(Edit->CaretY(), Edit->TopLine() + Edit->VisibleLineCount());
    }
}

TEST_F(BookmarksTest, TheJumpLeavesTheSelectionAsItWas) {
    Open(NumberedLines(12));
    SetAt(4, Point(2, 9));
    // Selected after the bookmark is placed, because placing it moves the caret.
    Edit->SetCaretPoint(Point(3, 2));
    Edit->SetSelectionStart(Point(1, 1));
    Edit->SetSelectionEnd(Point(3, 2));
    Key(ecGotoMarker4);
    EXPECT_EQ(Edit->CaretPoint(), Point(2, 9));
    EXPECT_EQ(Edit->SelectionStart(), Point(1, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(3, 2));
}

// ---- placing and removing -------------------------------------------------------------------

TEST_F(BookmarksTest, PlaceBookmarkMakesAVisibleNumberedMarkOnALineOfTheText) {
    Open(NumberedLines(5));
    // One number below and one above the range 0 to 9, then the line before the first and the line
    // after the last.
    struct {
        int N, X, Y;
    } outside[] = {{-1, 1, 1}, {10, 1, 1}, {3, 1, 0}, {3, 1, 6}};
    for (const auto& o : outside)
        Edit->PlaceBookmark(o.N, o.X, o.Y);
    EXPECT_EQ(Edit->Marks()->Count(), 0);

    Edit->PlaceBookmark(4, 7, 2);
    ASSERT_EQ(Edit->Marks()->Count(), 1);
    TMark* mark = Edit->Bookmark(4);
    // The bookmark and the entry in the list must be the same object, not two alike.
    ASSERT_EQ(Edit->Marks()->Items(0), mark);
    EXPECT_EQ(mark->Line(), 2);
    EXPECT_EQ(mark->Column(), 7);
    EXPECT_EQ(mark->ImageIndex(), 4);
    EXPECT_EQ(mark->BookmarkNumber(), 4);
    EXPECT_TRUE(mark->IsBookmark());
    EXPECT_TRUE(mark->Visible());
    EXPECT_TRUE(mark->InternalImage()) << "no image list: the built-in glyphs";
    EXPECT_EQ(mark->Edit(), Edit.get());

    // From here on new bookmarks take their picture from the list, while a mark already placed
    // keeps the choice made when it was placed.
    TImageList images(nullptr);
    Edit->BookMarkOptions()->SetBookmarkImages(&images);
    Edit->PlaceBookmark(5, 1, 3);
    EXPECT_FALSE(Edit->Bookmark(5)->InternalImage()) << "drawn from the image list";
    EXPECT_TRUE(Edit->Bookmark(4)->InternalImage()) << "placed before the list came";
    // The list is a local and goes before the fixture's editor does, so the editor must stop
    // pointing to it first.
    Edit->BookMarkOptions()->SetBookmarkImages(nullptr);

    // Taking off a bookmark twice, or one with a number out of range, must change nothing.
    for (int n : {4, 4, -1, 10})
        Edit->RemoveBookmark(n);
    EXPECT_EQ(Edit->Bookmark(4), nullptr);
    EXPECT_EQ(BookmarksOf(*Edit), "5(1,3)");
    EXPECT_EQ(Edit->Marks()->Count(), 1);
}

TEST_F(BookmarksTest, PlacingABookmarkLeavesOtherMarksOnItsLine) {
    Open(NumberedLines(5));
    auto* plain = new TMark(Edit.get());
    // The number -1 makes it a plain mark, so the rule of one bookmark to a line does not apply to
    // it.
    plain->SetBookmarkNumber(-1);
    plain->SetLine(3);
    Edit->Marks()->Add(plain);
    SetAt(6, Point(1, 3));
    SetAt(1, Point(1, 3));
    ASSERT_EQ(Edit->Marks()->Count(), 2);
    EXPECT_EQ(Edit->Marks()->Items(0), plain);
    EXPECT_EQ(plain->Line(), 3);
    EXPECT_EQ(BookmarksOf(*Edit), "1(1,3)");
}

namespace {

// What an OnPlaceBookmark handler does with the mark it is shown.
struct TPlaceHandler {
    // The three answers a handler can give: alter the mark, refuse it by clearing the reference,
    // or throw.
    enum TAction { paChange, paRefuse, paRaise } Action = paChange;
    std::vector<std::string> Seen;
    void OnPlace(TObject* Sender, TMark*& Mark) {
        auto* edit = static_cast<TkxCustomEdit*>(Sender);
        // Written down before the action, since a refusal deletes the mark. The note on the list
        // shows that the handler is asked before the mark is added.
        Seen.push_back(std::to_string(Mark->BookmarkNumber()) +
                       Str(Point(Mark->Column(), Mark->Line())) +
                       (edit->Marks()->IndexOf(Mark) < 0 ? " not yet listed" : " listed"));
        switch (Action) {
        case paChange:
            Mark->SetImageIndex(9);
            break;
        case paRefuse:
            // Whoever refuses also frees the mark; the null left in the reference tells the editor
            // that there is nothing to add.
            delete Mark;
            Mark = nullptr;
            break;
        case paRaise:
            throw std::runtime_error("refused");
        }
    }
};

} // namespace

TEST_F(BookmarksTest, TheHandlerSeesTheNewMarkAndMayChangeOrRefuseIt) {
    struct {
        TPlaceHandler::TAction Action;
        int N;
        std::string Bookmarks;
    } cases[] = {
        {TPlaceHandler::paChange, 3, "2(1,6) 3(6,4) 8(1,7)"},
        // Refused, the new bookmark takes none off its line.
        {TPlaceHandler::paRefuse, 3, "1(2,4) 2(1,6) 8(1,7)"},
        {TPlaceHandler::paRaise, 3, "1(2,4) 2(1,6) 8(1,7)"},
        // The key takes a bookmark off its old line before placing it anew.
        {TPlaceHandler::paRefuse, 2, "1(2,4) 8(1,7)"},
    };
    for (const auto& c : cases) {
        std::string name = std::to_string(c.Action) + " of bookmark " + std::to_string(c.N);
        Open(NumberedLines(8));
        SetAt(1, Point(2, 4));
        SetAt(2, Point(1, 6));
        SetAt(8, Point(1, 7));
        TPlaceHandler handler;
        handler.Action = c.Action;
        // Set only after the three starting bookmarks are placed, so that Seen holds just the one
        // call of the key under test.
        Edit->OnPlaceBookmark = TPlaceMarkEvent::Bind<&TPlaceHandler::OnPlace>(&handler);
        Edit->SetCaretPoint(Point(6, 4));
        auto key = TkxEditorCommand(ecSetMarker0 + c.N);
        if (c.Action == TPlaceHandler::paRaise) {
            EXPECT_THROW(Key(key), std::runtime_error) << name;
        } else {
            Key(key);
        }
        EXPECT_EQ(handler.Seen,
                  std::vector<std::string>{std::to_string(c.N) + "(6,4) not yet listed"})
            << name;
        EXPECT_EQ(BookmarksOf(*Edit), c.Bookmarks) << name;
        EXPECT_EQ(Edit->Marks()->Count(),
                  int(std::count(c.Bookmarks.begin(), c.Bookmarks.end(), '(')))
            << name;
        if (c.Action == TPlaceHandler::paChange) {
            EXPECT_EQ(Edit->Bookmark(c.N)->ImageIndex(), 9) << name;
        }
        // The paint lock must be given back on each way out, including the one where the handler
        // throws; otherwise the editor would stay locked.
        EXPECT_EQ(Edit->PaintLockDepth(), 0) << name;
    }
}

// ---- the mark list --------------------------------------------------------------------------

TEST_F(BookmarksTest, MarksOnLineGivesTheFirstSixteenInListOrder) {
    Open(NumberedLines(4));
    std::vector<TMark*> onLine3;
    for (int i = 0; i < 22; ++i) {
        auto* mark = new TMark(Edit.get());
        mark->SetLine(i % 5 == 0 ? 2 : 3);
        mark->SetImageIndex(i);
        Edit->Marks()->Add(mark);
        if (mark->Line() == 3)
            onLine3.push_back(mark);
    }
    // Seventeen is one more than the result holds, so the last mark on the line must be left out.
    ASSERT_EQ(onLine3.size(), 17u);
    onLine3.pop_back();
    TMarks marks;
    Edit->Marks()->MarksOnLine(3, marks);
    EXPECT_EQ(std::vector<TMark*>(marks.begin(), marks.end()), onLine3) << "the first 16";
    Edit->Marks()->MarksOnLine(2, marks);
    std::vector<int> images;
    for (TMark* m : marks)
        images.push_back(m ? m->ImageIndex() : -1);
    EXPECT_EQ(images,
              (std::vector<int>{0, 5, 10, 15, 20, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // A line without marks must clear the whole array too.
    Edit->Marks()->MarksOnLine(4, marks);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), nullptr), 16);
}

TEST_F(BookmarksTest, AMarkTakenOffTheListNoLongerNamesItsEditor) {
    Open(NumberedLines(2));
    // Held by the test, because Remove takes the mark off the list without freeing it and it is
    // still used afterwards.
    auto mark = std::make_unique<TMark>(Edit.get());
    Edit->Marks()->Add(mark.get());
    EXPECT_EQ(mark->Edit(), Edit.get());
    Edit->Marks()->Remove(mark.get());
    EXPECT_EQ(Edit->Marks()->Count(), 0);
    EXPECT_EQ(mark->Edit(), nullptr);
    // Without its editor the mark invalidates nothing when it moves.
    mark->SetVisible(true);
    // Cleared after the mark is made visible, so anything recorded from here on could come only
    // from moving it.
    Window->ClearRecord();
    mark->SetLine(2);
    EXPECT_TRUE(Window->Invalidations.empty());
}

// ---- glyphs in the gutter -------------------------------------------------------------------

TEST_F(BookmarksTest, TheGutterShowsEachBookmarkAtItsLineWithItsDigit) {
    Open(NumberedLines(30));
    // The strip is loaded for its measures; each glyph is centred in its line.
    TkxInternalImage strip("kxeInternalImages", 10);
    ASSERT_EQ(TkxInternalImage::GlyphHeight(), 14);
    // Half of what a line of 16 pixels leaves over around a glyph of 14: (16 - 14) / 2 = 1.
    int top = 1;
    // Row counts from 0 at the top of the window. A glyph gets the centring offset and an image,
    // being 16 high, gets none: glyph 3 in row 2 is at y 2 * 16 + 1 = 33, image 7 in row 1 at y
    // 16.
    auto at = [&](const char* What, int N, int X, int Row) {
        return std::string(What) + " " + std::to_string(N) + " at " + std::to_string(X) + "," +
               std::to_string(Row * 16 + (What[0] == 'g' ? top : 0));
    };
    // These cases run in order on the same editor, each starting from what the one before left, so
    // none can be moved or dropped alone.
    struct TCase {
        const char* Name;
        std::function<void()> Do;
        std::string Glyphs;
    };
    TImageList images(nullptr);
    images.Count = 10;
    // Ten images of 16 by 16 side by side, which is the width PaintedGlyphs divides by.
    images.Strip.SetSize(160, 16, clRed);
    const TCase cases[] = {
        {"set on line 3", [&] { SetAt(3, Point(1, 3)); }, at("glyph", 3, 2, 2)},
        {"and 0 on line 1, drawn after it in list order", [&] { SetAt(0, Point(4, 1)); },
         at("glyph", 3, 2, 2) + " " + at("glyph", 0, 2, 0)},
        {"3 moved to line 6", [&] { SetAt(3, Point(1, 6)); },
         at("glyph", 0, 2, 0) + " " + at("glyph", 3, 2, 5)},
        {"0 taken off", [&] { SetAt(0, Point(1, 1)); }, at("glyph", 3, 2, 5)},
        {"a margin of 6", [&] { Edit->BookMarkOptions()->SetLeftMargin(6); }, at("glyph", 3, 6, 5)},
        {"scrolled by two lines", [&] { Edit->SetTopLine(3); }, at("glyph", 3, 6, 3)},
        {"scrolled past it", [&] { Edit->SetTopLine(7); }, ""},
        {"back, glyphs hidden",
         [&] {
             // Scrolled back first, so that the empty result comes from the option and not from
             // the scrolling before it.
             Edit->SetTopLine(1);
             Edit->BookMarkOptions()->SetGlyphsVisible(false);
         },
         ""},
        {"shown again, 7 set from the image list",
         [&] {
             Edit->BookMarkOptions()->SetGlyphsVisible(true);
             Edit->BookMarkOptions()->SetBookmarkImages(&images);
             // Only the new bookmark 7 is drawn from the list; 3 was set earlier and keeps its
             // built-in glyph.
             SetAt(7, Point(1, 2));
         },
         at("glyph", 3, 6, 5) + " " + at("image", 7, 6, 1)},
        {"the list gone", [&] { Edit->BookMarkOptions()->SetBookmarkImages(nullptr); },
         at("glyph", 3, 6, 5) + " " + at("glyph", 7, 6, 1)},
        {"beyond the end of a shorter text", [&] { Edit->SetText(NumberedLines(4)); },
         at("glyph", 7, 6, 1)},
    };
    for (const TCase& c : cases) {
        c.Do();
        // Compares the order too: the record follows the mark list, so a bookmark that was moved
        // comes after those that stayed.
        EXPECT_EQ(PaintedGlyphs(), c.Glyphs) << c.Name;
    }
}

TEST_F(BookmarksTest, TheWindowRepaintsWhatTheKeysChangeInTheGutter) {
    Open(NumberedLines(40));
    Edit->Gutter()->SetShowLineNumbers(true);
    // Keeps the pixels as the window's own repaints leave them, to be compared with a full paint
    // after every step.
    TWindowRaster raster(*Window);
    // A fixed seed, so that a failing step number can be reached again.
    std::mt19937 rng(17);
    for (int step = 0; step < 300; ++step) {
        int n = int(rng() % 10);
        std::string name;
        // Two of the four values set a bookmark, so half the steps on average change the gutter;
        // the others jump or scroll.
        switch (rng() % 4) {
        case 0:
        case 1:
            Edit->SetCaretPoint(Point(int(rng() % 5) + 1, int(rng() % 40) + 1));
            Key(TkxEditorCommand(ecSetMarker0 + n));
            name = "set " + std::to_string(n) + " at " + Str(Edit->CaretPoint());
            break;
        case 2:
            // Jumping to a bookmark that is not set is wanted here too: it must leave nothing to
            // repaint.
            Key(TkxEditorCommand(ecGotoMarker0 + n));
            name = "go to " + std::to_string(n);
            break;
        case 3:
            Edit->SetTopLine(int(rng() % 35) + 1);
            name = "scroll to " + std::to_string(Edit->TopLine());
            break;
        }
        // Stops at the first difference, as one stale area would make the later steps fail as
        // well.
        ASSERT_TRUE(raster.MatchesFreshPaint()) << "step " << step << ": " << name;
    }
}

// ---- marks following their lines ------------------------------------------------------------

namespace {

// Pieces of inserted text: words, blanks and the three kinds of line break.
std::string RandomText(std::mt19937& Rng) {
    static const char* const pieces[] = {"x", "abc", " ", "word ", "\r\n", "\n", "\r", "\r\n\r\n"};
    std::string text;
    // Takes 0 to 4 pieces, so the text may be empty, and a "\r" followed by a "\n" may join into
    // one break.
    for (int i = int(Rng() % 5); i > 0; --i)
        text += pieces[Rng() % std::size(pieces)];
    return text;
}

TPoint RandomPoint(std::mt19937& Rng, const TkxCustomEdit& Edit) {
    return Point(int(Rng() % 12) + 1, int(Rng() % Edit.LineCount()) + 1);
}

} // namespace

TEST_F(BookmarksTest, MarksFollowTheirLinesThroughRandomReplacementsAndKeys) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        Open(NumberedLines(16));
        Edit->Gutter()->SetShowLineNumbers(true);
        // Bookmarks on random lines, and plain marks among them.
        for (int n = 0; n < 10; ++n)
            Edit->PlaceBookmark(n, int(rng() % 6) + 1, int(rng() % 16) + 1);
        // Plain marks get random columns and pictures and are made visible, so that the paint
        // check covers them as well as the bookmarks.
        for (int i = 0; i < 5; ++i) {
            auto* mark = new TMark(Edit.get());
            mark->SetBookmarkNumber(-1);
            mark->SetImageIndex(int(rng() % 10));
            mark->SetColumn(int(rng() % 6) + 1);
            mark->SetLine(int(rng() % 16) + 1);
            mark->SetInternalImage(true);
            mark->SetVisible(true);
            Edit->Marks()->Add(mark);
        }
        // The model and the raster are made once all marks are in place, so both start from the
        // same state as the editor.
        TMarkModel model(*Edit);
        TWindowRaster raster(*Window);
        for (int step = 0; step < 60; ++step) {
            ::testing::AssertionResult ok = ::testing::AssertionSuccess();
            // Of ten values, 0 to 6 replace a selection, with 6 going through SelText; 7 and 8
            // press a bookmark key, and 9 jumps.
            unsigned what = rng() % 10;
            if (what < 7) {
                // A selection in any mode replaced by text in any mode, or by nothing.
                auto mode = TSelectionMode(rng() % 3);
                TPoint anchor = RandomPoint(rng, *Edit);
                // One time in four the selection is empty on purpose, which makes the step a plain
                // insertion.
                TPoint active = rng() % 4 == 0 ? anchor : RandomPoint(rng, *Edit);
                auto insertMode = TSelectionMode(rng() % 3);
                std::string text = RandomText(rng);
                bool asSelText = what == 6;
                Edit->SetSelectionMode(mode);
                // The caret is set before the two ends, so the ends given last are what the
                // replacement works on.
                Edit->SetCaretPoint(active);
                Edit->SetSelectionStart(anchor);
                Edit->SetSelectionEnd(active);
                std::string name = (asSelText ? "SelText " : "ReplaceSelection ") +
                                   std::to_string(mode) + " " + Str(anchor) + "-" + Str(active) +
                                   " with \"" + text + "\" in mode " + std::to_string(insertMode);
                // SetSelText takes no mode, so the model is told normal mode. The step's name was
                // built before this and still shows the mode drawn.
                if (asSelText)
                    insertMode = smNormal;
                // The expected changes are worked out as an argument, before the model runs the
                // edit: they depend on the selection and lines as they stand before the
                // replacement.
                ok = model.Edit(name, ReplacementChanges(*Edit, active.Y, insertMode, text.c_str()),
                                [&] {
                                    if (asSelText)
                                        Edit->SetSelText(text);
                                    else
                                        Edit->ReplaceSelection(insertMode, text.c_str(), nullptr);
                                });
            } else if (what < 9) {
                // The caret may land on the line that already has the bookmark, so this both
                // places bookmarks and takes them off.
                Edit->SetCaretPoint(RandomPoint(rng, *Edit));
                ok = model.SetBookmarkKey(int(rng() % 10));
            } else {
                ok = model.GotoBookmarkKey(int(rng() % 10));
            }
            // The model is asked first: it checks where the marks are, and the raster then checks
            // that the window shows them there.
            ASSERT_TRUE(ok) << "seed " << seed;
            ASSERT_TRUE(raster.MatchesFreshPaint()) << "seed " << seed << ", step " << step;
        }
    }
}

TEST_F(BookmarksTest, TheMarkModelMovesMarksAsEachKindOfChangeSays) {
    // Each kind of change made by hand on lines 1 to 6, with the marks where the editing
    // commands put them; the model must expect just that.
    using L = TLineChange;
    struct {
        TLineChange Change;
        std::function<void(TkxEditList&)> Edit;
        std::vector<int> Lines; // of the marks on lines 1 to 6
    } cases[] = {
        {{L::lcChanged, 2, 3},
         [](TkxEditList& T) {
             T.Put(1, "x");
             T.Put(2, "y");
         },
         {1, 2, 3, 4, 5, 6}},
        {{L::lcInserted, 3, 2},
         [](TkxEditList& T) {
             T.Insert(3, "b");
             T.Insert(3, "a");
         },
         {1, 2, 5, 6, 7, 8}},
        {{L::lcNormalBlockRemoved, 2, 4},
         [](TkxEditList& T) {
             T.Put(1, "li4");
             T.Delete(3);
             T.Delete(2);
         },
         {1, 2, 2, 2, 3, 4}},
        {{L::lcLinesRemoved, 2, 4},
         [](TkxEditList& T) {
             for (int i = 0; i < 3; ++i)
                 T.Delete(1);
         },
         {1, 2, 2, 2, 2, 3}},
        {{L::lcJoinedBelow, 3, 0},
         [](TkxEditList& T) {
             T.Put(2, "l3l4");
             T.Delete(3);
         },
         {1, 2, 3, 3, 4, 5}},
        {{L::lcLineRemoved, 3, 0},
         [](TkxEditList& T) {
             T.Put(1, "l2l3");
             T.Delete(2);
         },
         {1, 2, 2, 3, 4, 5}},
        {{L::lcLineRemoved, 1, 0}, [](TkxEditList& T) { T.Delete(0); }, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        Open("l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\n");
        // One mark to a line, in line order, so that index i belongs to line i + 1 and to the
        // entry i of the expected lines.
        std::vector<TMark*> marks = MarkEveryLine(*Edit, 6);
        TMarkModel model(*Edit);
        EXPECT_TRUE(model.Edit(ToString(c.Change), {c.Change}, [&] {
            // Only the text changes here; the marks are then moved by hand, so the test judges the
            // model's expectation and not the editor's own moving of marks.
            c.Edit(*Edit->Lines());
            for (size_t i = 0; i < marks.size(); ++i)
                marks[i]->SetLine(c.Lines[i]);
        }));
    }
}

TEST_F(BookmarksTest, TheMarkModelTellsAMarkLeftBehind) {
    // The model's own check: an edit that says it inserts a line above the marks while the
    // text gets none leaves them on lines the model does not expect.
    Open(NumberedLines(6));
    SetAt(2, Point(1, 4));
    TMarkModel model(*Edit);
    ::testing::AssertionResult wrong =
        model.Edit("a line said to come in at line 2", {{TLineChange::lcInserted, 2, 1}},
                   [&] { Edit->Lines()->Put(1, "changed"); });
    EXPECT_FALSE(wrong);
    EXPECT_NE(std::string(wrong.message()).find("stands at (1,4), expected (1,5)"),
              std::string::npos)
        << wrong.message();
}

TEST_F(BookmarksTest, MarksFollowEditsRunsASequenceOfEdits) {
    Open(NumberedLines(8));
    SetAt(1, Point(2, 3));
    SetAt(2, Point(1, 7));
    // Makes a step of two parts: the first selects and says which changes to expect, the second
    // replaces. They are kept apart so the changes can be read while the old text still stands. A
    // null Text replaces by nothing.
    auto replace = [](TPoint Anchor, TPoint Active, TSelectionMode Mode, const char* Text) {
        return TMarkedEdit{"replace",
                           [=](TkxCustomEdit& E) {
                               E.SetSelectionMode(Mode);
                               E.SetCaretPoint(Active);
                               E.SetSelectionStart(Anchor);
                               E.SetSelectionEnd(Active);
                               return ReplacementChanges(E, Active.Y, smNormal, Text);
                           },
                           [=](TkxCustomEdit& E) { E.ReplaceSelection(smNormal, Text, nullptr); }};
    };
    EXPECT_TRUE(MarksFollowEdits(*Edit, {replace({1, 1}, {1, 1}, smNormal, "a\r\nb\r\n"),
                                         replace({1, 4}, {1, 6}, smLine, nullptr),
                                         replace({3, 2}, {5, 4}, smColumn, "x\ry")}));
    // The columns are still those given at the start, 2 and 1: the edits moved the bookmarks by
    // lines only.
    EXPECT_EQ(BookmarksOf(*Edit), "1(2,5) 2(1,7)");
}
