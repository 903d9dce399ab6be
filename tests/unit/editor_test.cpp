// The editor's object model on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/StdCtrls.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Turns a change set into text for comparing. Bits 1 to 7 index the name table, and slot 0 is only
// a filler. Names are joined with "+" in bit order, not in the order the changes happened: column
// and line both set give "column+line", and an empty set gives "". Expected strings in the tests
// must follow that bit order.
std::string ChangesText(TkxStatusChanges C) {
    static const char* names[] = {"",    "column", "line",     "left",
                                  "top", "insert", "modified", "selection"};
    std::string s;
    for (int bit = 1; bit <= 7; ++bit)
        if (C.Contains(TkxStatusChange(bit)))
            s += std::string(s.empty() ? "" : "+") + names[bit];
    return s;
}

// Keeps one entry per event, so a test can tell a single batched report ("column+line") from two
// separate ones.
struct TStatusRecorder {
    std::vector<std::string> Calls;
    void OnStatus(TObject*, TkxStatusChanges C) { Calls.push_back(ChangesText(C)); }
};

// Gives each test a fresh, windowless editor whose status events land in Recorder. Tests that
// depend on painting, invalidation or window state call ShowWindow first; the others work on the
// object model alone.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->OnStatusChange = TStatusChangeEvent::Bind<&TStatusRecorder::OnStatus>(&Recorder);
    }
    // Sizes the editor, forces its window into being and then wipes both records, so that a test
    // sees only what it causes afterwards. Text set before this call therefore leaves no trace in
    // the expectations.
    void ShowWindow(int Width = 640, int Height = 480) {
        Edit->SetBounds(0, 0, Width, Height);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        ASSERT_NE(Window, nullptr);
        Window->ClearRecord();
        Recorder.Calls.clear();
    }
    std::unique_ptr<TkxCustomEdit> Edit;
    TStatusRecorder Recorder;
    // Not owned, and null until ShowWindow runs. It has to be looked up again after anything that
    // recreates the window.
    THeadlessWindow* Window = nullptr;
};

} // namespace

TEST_F(EditorTest, FreshEditorHasItsInitialValues) {
    EXPECT_EQ(Edit->LineCount(), 1);
    EXPECT_EQ(Edit->Lines()->Get(0), "");
    EXPECT_EQ(Edit->CaretPoint(), Point(1, 1));
    EXPECT_EQ(Edit->TopLine(), 1);
    EXPECT_EQ(Edit->LeftColumn(), 1);
    EXPECT_FALSE(Edit->GetModified());
    EXPECT_EQ(Edit->GetOptions().Bits(), 963u);
    EXPECT_EQ(Edit->GetTabWidth(), 8);
    EXPECT_EQ(Edit->GetRightEdge(), 80);
    EXPECT_EQ(Edit->GetRightEdgeColor(), clSilver);
    EXPECT_EQ(Edit->GetMaxUndo(), 10);
    EXPECT_TRUE(Edit->GetInsertMode());
    EXPECT_EQ(Edit->GetInsertCaret(), ctVerticalLine);
    EXPECT_EQ(Edit->GetOverwriteCaret(), ctBlock);
    EXPECT_EQ(Edit->GetSelectionMode(), smNormal);
    EXPECT_EQ(Edit->GetScrollBars(), ssBoth);
    EXPECT_EQ(Edit->GetBorderStyle(), bsSingle);
    EXPECT_FALSE(Edit->GetWantTabs());
    EXPECT_FALSE(Edit->GetReadOnly());
    EXPECT_EQ(Edit->GetWidth(), 200);
    EXPECT_EQ(Edit->GetHeight(), 150);
    EXPECT_EQ(Edit->GetCursor(), crIBeam);
    EXPECT_EQ(Edit->GetColor(), clWindow);
    EXPECT_EQ(Edit->Font()->GetName(), "Courier New");
    EXPECT_EQ(Edit->Font()->GetSize(), 10);
    EXPECT_EQ(Edit->Gutter()->GetWidth(), 30);
    EXPECT_EQ(Edit->GutterWidth(), 30);
    // The text starts 2 pixels to the right of the gutter: 30 + 2.
    EXPECT_EQ(Edit->TextOrigin(), 32);
    EXPECT_TRUE(Edit->TabStop);
    // The single empty line is still written with its line break, so the text of a fresh editor is
    // not "".
    EXPECT_EQ(Edit->GetText(), "\r\n");
}

TEST_F(EditorTest, TabWidthIsClamped) {
    // Values are held within 0 to 256: 300 becomes 256 and -3 becomes 0, while both limits pass
    // unchanged. The first pair names its type so that the rest can be bare braces.
    for (auto [in, out] : {std::pair{300, 256}, {-3, 0}, {4, 4}, {256, 256}, {0, 0}}) {
        Edit->SetTabWidth(in);
        EXPECT_EQ(Edit->GetTabWidth(), out) << in;
    }
}

TEST_F(EditorTest, ModifiedReportsOnlyRealChanges) {
    Edit->SetModified(false);
    EXPECT_TRUE(Recorder.Calls.empty());
    Edit->SetModified(true);
    // The flag is already true here, so the second call must add no report.
    Edit->SetModified(true);
    EXPECT_EQ(Recorder.Calls, std::vector<std::string>{"modified"});
}

TEST_F(EditorTest, PaintLockBatchesStatusChanges) {
    Edit->SetText("first line\r\nsecond\r\n");
    ShowWindow();
    Edit->LockPaint();
    // Locks nest: with two taken, the first unlock must release nothing.
    Edit->LockPaint();
    Edit->SetModified(true);
    Edit->SetCaretPoint(Point(3, 2));
    Edit->SetInsertMode(false);
    Edit->UnlockPaint();
    EXPECT_TRUE(Recorder.Calls.empty()) << "reported before the outermost unlock";
    // One lock is still held, so this change joins the same batch instead of being reported at
    // once.
    Edit->SetSelectionMode(smColumn);
    EXPECT_TRUE(Recorder.Calls.empty());
    Edit->UnlockPaint();
    // Five changes arrive in one call. The caret went from (1,1) to (3,2), which accounts for both
    // column and line.
    EXPECT_EQ(Recorder.Calls, std::vector<std::string>{"column+line+insert+modified+selection"});
}

// Changes collected under a paint lock are not sent by the unlock while the editor has no window.
// They stay pending rather than being lost.
TEST_F(EditorTest, WithoutAWindowReportsWaitForIt) {
    Edit->LockPaint();
    Edit->SetModified(true);
    Edit->UnlockPaint();
    EXPECT_TRUE(Recorder.Calls.empty());
    // The empty set adds no change of its own; the call only delivers what is pending.
    Edit->StatusChanged({});
    EXPECT_EQ(Recorder.Calls, std::vector<std::string>{"modified"});
}

TEST_F(EditorTest, StatusChangesAccumulateWithoutHandler) {
    // With no handler there is nobody to tell, but the changes must still be remembered. The
    // handler bound later gets both in one call.
    Edit->OnStatusChange = nullptr;
    Edit->SetModified(true);
    Edit->SetInsertMode(false);
    Edit->OnStatusChange = TStatusChangeEvent::Bind<&TStatusRecorder::OnStatus>(&Recorder);
    Edit->StatusChanged({});
    EXPECT_EQ(Recorder.Calls, std::vector<std::string>{"insert+modified"});
}

// A mode change counts as a selection status change even when nothing is selected, but it then has
// no pixels to update. Setting the mode it already has reports nothing, so the count stays at one.
TEST_F(EditorTest, SelectionModeWithoutSelectionReportsButDoesNotRepaint) {
    ShowWindow();
    Edit->SetSelectionMode(smLine);
    EXPECT_EQ(Recorder.Calls, std::vector<std::string>{"selection"});
    EXPECT_TRUE(Window->Invalidations.empty());
    Edit->SetSelectionMode(smLine);
    EXPECT_EQ(Recorder.Calls.size(), 1u);
}

TEST_F(EditorTest, ASelectionThatTheNewModeDropsIsRepaintedAway) {
    // Lines 1 to 3 at column 1: a selection in normal mode, none as a column.
    Edit->SetText("one\r\ntwo\r\nthree\r\n");
    ShowWindow();
    Edit->SetSelectionStart(Point(1, 1));
    Edit->SetSelectionEnd(Point(1, 3));
    ASSERT_TRUE(Edit->HasSelection());
    // Drops the invalidations caused by making the selection; what is recorded from here on comes
    // from the mode change alone.
    Window->ClearRecord();
    Edit->SetSelectionMode(smColumn);
    ASSERT_FALSE(Edit->HasSelection());
    EXPECT_FALSE(Window->Invalidations.empty()) << "the old selection stays on the screen";
}

TEST_F(EditorTest, RemovingScrollPastEolClampsTheCaret) {
    Edit->SetText("abc\r\n");
    Edit->SetCaretPoint(Point(10, 1));
    EXPECT_EQ(Edit->CaretX(), 10);
    // Column 10 is past the end of "abc". Without the option the furthest place is just after the
    // last character, 3 + 1 = 4, so the option's writer must move the caret itself.
    Edit->SetOptions(Edit->GetOptions() - TkxEditorOptions{kxeoScrollPastEol});
    EXPECT_EQ(Edit->CaretX(), 4);
}

TEST_F(EditorTest, CaretIsClampedToTheText) {
    Edit->SetText("abc\r\nlonger line\r\n");
    struct {
        TPoint In;
        bool PastEol;
        TPoint Out;
    } cases[] = {
        {{5000, 3}, true, {1025, 2}}, {{5000, 3}, false, {12, 2}}, {{0, 0}, true, {1, 1}},
        {{-4, 1}, false, {1, 1}},     {{9, 1}, false, {4, 1}},     {{9, 1}, true, {9, 1}},
    };
    for (const auto& c : cases) {
        TkxEditorOptions options = Edit->GetOptions();
        if (c.PastEol)
            options.Include(kxeoScrollPastEol);
        else
            options.Exclude(kxeoScrollPastEol);
        // The option is set before the caret because the caret is clamped by the options in force.
        // In the last case, with the option still off, column 9 would stop at 4.
        Edit->SetOptions(options);
        Edit->SetCaretPoint(c.In);
        EXPECT_EQ(Edit->CaretPoint(), c.Out) << c.In.X << "," << c.In.Y;
    }
}

TEST_F(EditorTest, TextWriterReplacesAllLinesAndClearsHistory) {
    // Puts an entry in the history by hand, so that the final check shows it being cleared and not
    // merely empty from the start.
    Edit->UndoList()->PushChange(urInsert, Point(1, 1), Point(2, 1), nullptr, smNormal);
    ASSERT_TRUE(Edit->CanUndo());
    // Only CR followed by LF is one break; "\n\r" counts as two and leaves an empty line between.
    // A break at the end starts no further line, and empty text still gives one empty line.
    struct {
        std::string In;
        std::vector<std::string> Lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        Edit->SetText(c.In);
        ASSERT_EQ(Edit->LineCount(), int(c.Lines.size())) << c.In;
        for (size_t i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(Edit->Lines()->Get(int(i)), c.Lines[i]);
    }
    EXPECT_FALSE(Edit->CanUndo());
}

TEST_F(EditorTest, CaretLineText) {
    Edit->SetText("one\r\ntwo\r\n");
    // Caret rows count from 1 and the line list from 0, so row 2 here is Get(1) below.
    Edit->SetCaretPoint(Point(1, 2));
    EXPECT_EQ(Edit->GetCaretLineText(), "two");
    Edit->SetCaretLineText("TWO");
    EXPECT_EQ(Edit->Lines()->Get(1), "TWO");
}

TEST_F(EditorTest, ClearAllLeavesOneLineAndResetsTheView) {
    Edit->SetText("one\r\ntwo\r\nthree\r\n");
    Edit->SetCaretPoint(Point(3, 3));
    Recorder.Calls.clear();
    Edit->ClearAll();
    EXPECT_EQ(Edit->LineCount(), 1);
    EXPECT_EQ(Edit->CaretPoint(), Point(1, 1));
    EXPECT_FALSE(Edit->HasSelection());
}

TEST_F(EditorTest, InvalidationsDuringALineChangeAreMerged) {
    Edit->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n");
    ShowWindow();
    // Until EndUpdate the changed lines are only gathered; the window gets a single invalidation
    // at the end.
    Edit->Lines()->BeginUpdate();
    Edit->Lines()->Put(1, "two");
    Edit->Lines()->Put(3, "four");
    EXPECT_TRUE(Window->Invalidations.empty()) << "sent before the change ended";
    Edit->Lines()->EndUpdate();
    ASSERT_EQ(Window->Invalidations.size(), 1u);
    int h = Edit->LineHeight();
    // Indexes 1 and 3 are the second and fourth rows, so the merged area runs from h to 4 * h and
    // takes in the untouched third row. It starts at the gutter's right edge, leaving the gutter
    // out.
    EXPECT_EQ(Window->Invalidations[0].R, Rect(Edit->GutterWidth(), h, 640, 4 * h));
    EXPECT_FALSE(Window->Invalidations[0].Erase);
}

TEST_F(EditorTest, SelectAllAndSelText) {
    Edit->SetText("alpha\r\nbeta\r\ngamma\r\n");
    Edit->SelectAll();
    EXPECT_TRUE(Edit->HasSelection());
    // The caret lands just after "gamma", 5 + 1 = 6, so the selected text below has no final line
    // break.
    EXPECT_EQ(Edit->CaretPoint(), Point(6, 3));
    EXPECT_EQ(Edit->GetSelText(), "alpha\r\nbeta\r\ngamma");
    Edit->SetSelectionMode(smLine);
    EXPECT_EQ(Edit->GetSelText(), "alpha\r\nbeta\r\ngamma");
    Edit->SetSelectionMode(smNormal);
    Edit->SetSelectionStart(Point(2, 1));
    Edit->SetSelectionEnd(Point(3, 2));
    // The end column is not included: up to column 3 of "beta" means "be".
    EXPECT_EQ(Edit->GetSelText(), "lpha\r\nbe");
    Edit->SetSelectionMode(smColumn);
    Edit->SetSelectionStart(Point(2, 1));
    Edit->SetSelectionEnd(Point(6, 3));
    // The block covers columns 2 to 5 on each row. "beta" has only four characters, so its piece
    // "eta" is padded with a space to the block's width of four.
    EXPECT_EQ(Edit->GetSelText(), "lpha\r\neta \r\namma");
}

TEST_F(EditorTest, SelectAllOfOneEmptyLineSelectsNothing) {
    // Start and end fall on the same place in an empty line, which counts as no selection.
    Edit->SelectAll();
    EXPECT_FALSE(Edit->HasSelection());
    EXPECT_EQ(Edit->GetSelText(), "");
}

TEST_F(EditorTest, NegativeMaxUndoIsIgnored) {
    Edit->SetMaxUndo(255);
    EXPECT_EQ(Edit->GetMaxUndo(), 255);
    // One setter serves both histories, so the redo list must take the limit too.
    EXPECT_EQ(Edit->RedoList()->GetMaxCount(), 255);
    Edit->SetMaxUndo(-1);
    EXPECT_EQ(Edit->GetMaxUndo(), 255);
}

TEST_F(EditorTest, CreatedWindowAsksForScrollBarsAndEdge) {
    ShowWindow();
    const TCreateParams& p = Window->Params();
    EXPECT_TRUE(p.Style & WS_HSCROLL);
    EXPECT_TRUE(p.Style & WS_VSCROLL);
    EXPECT_TRUE(p.Style & WS_CLIPCHILDREN);
    EXPECT_TRUE(p.ExStyle & WS_EX_CLIENTEDGE);
    Edit->SetScrollBars(ssVertical);
    // Changing the scroll bars replaces the window, so it is fetched again before its styles are
    // read.
    Window = THeadlessBackend::WindowOf(Edit.get());
    EXPECT_FALSE(Window->Params().Style & WS_HSCROLL);
    EXPECT_TRUE(Window->Params().Style & WS_VSCROLL);
}

TEST_F(EditorTest, RecreatingTheWindowKeepsTheBounds) {
    TForm form(nullptr);
    auto* bar = new TLabel(&form);
    bar->SetParent(&form);
    bar->Align = alTop;
    // Keeps the label at the 20 pixels set next, which the expected top edge of the editor relies
    // on.
    bar->SetAutoSize(false);
    bar->SetHeight(20);
    Edit->SetParent(&form);
    Edit->Align = alClient;
    form.Show();
    const TRect bounds = Rect(0, 20, form.ClientWidth(), form.ClientHeight());
    const int lines = bounds.Height() / Edit->LineHeight();
    struct TStep {
        const char* Name;
        void (*Do)(TkxCustomEdit&);
    };
    // The order matters: each step changes a setting from what the earlier ones left (both bars to
    // none, border to none, none to vertical, border back), so no step is a repeat that could be
    // skipped.
    const TStep steps[] = {
        {"no scroll bars", [](TkxCustomEdit& E) { E.SetScrollBars(ssNone); }},
        {"no border", [](TkxCustomEdit& E) { E.SetBorderStyle(bsNone); }},
        {"vertical bar", [](TkxCustomEdit& E) { E.SetScrollBars(ssVertical); }},
        {"border", [](TkxCustomEdit& E) { E.SetBorderStyle(bsSingle); }},
    };
    for (const TStep& s : steps) {
        s.Do(*Edit);
        // Looked up on every pass, since the step before may have replaced the window.
        THeadlessWindow* window = THeadlessBackend::WindowOf(Edit.get());
        EXPECT_EQ(Rect(Edit->GetLeft(), Edit->GetTop(), Edit->GetLeft() + Edit->GetWidth(),
                       Edit->GetTop() + Edit->GetHeight()),
                  bounds)
            << s.Name;
        // The control's own bounds can be right while the new window is misplaced, so the window
        // is compared separately.
        EXPECT_EQ(Rect(window->Left(), window->Top(), window->Left() + window->ClientWidth(),
                       window->Top() + window->ClientHeight()),
                  bounds)
            << s.Name;
        EXPECT_EQ(window->ParentWindow(), form.Peer()) << s.Name;
        EXPECT_EQ(Edit->VisibleLineCount(), lines) << s.Name;
    }
    // The form is a local and goes before the fixture's editor, so the editor is taken off it
    // first.
    Edit->SetParent(nullptr);
}

TEST_F(EditorTest, AProportionalFontIsReplacedByTheFixedPitchFace) {
    TFont proportional;
    proportional.SetName("MS Sans Serif");
    proportional.SetSize(12);
    proportional.SetStyle({fsBold});
    proportional.SetColor(clRed);
    // Only the face and pitch are replaced; size, style and colour must carry over from the given
    // font. The fixed-pitch font further down is kept with its own name.
    Edit->SetFont(&proportional);
    EXPECT_EQ(Edit->Font()->GetName(), "Courier New");
    EXPECT_EQ(Edit->Font()->GetSize(), 12);
    EXPECT_EQ(Edit->Font()->GetStyle(), TFontStyles{fsBold});
    EXPECT_EQ(Edit->Font()->GetColor(), clRed);
    EXPECT_EQ(Edit->Font()->GetPitch(), fpFixed);

    TFont fixed;
    fixed.SetName("Liberation Mono");
    fixed.SetHeight(-16);
    Edit->SetFont(&fixed);
    EXPECT_EQ(Edit->Font()->GetName(), "Liberation Mono");
    EXPECT_EQ(Edit->Font()->GetHeight(), -16);
}

TEST_F(EditorTest, TheCellIsMeasuredInTheStylesTheTextUses) {
    // Headless cells at height 16: 8 regular, 9 bold, 10 italic, 11 bold italic.
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-16);
    // Italic must not widen the cell: italic alone expects 8 and not 10, bold italic 9 and not 11.
    // Bold does count.
    struct {
        TFontStyles Style;
        int Cell;
    } cases[] = {{{}, 8}, {{fsBold}, 9}, {{fsItalic}, 8}, {{fsBold, fsItalic}, 9}};
    for (const auto& c : cases) {
        font.SetStyle(c.Style);
        Edit->SetFont(&font);
        EXPECT_EQ(Edit->CellWidth(), c.Cell);
        EXPECT_EQ(Edit->LineHeight(), 16);
    }
    Edit->SetExtraLineSpacing(3);
    // Extra spacing adds to the measured height: 16 + 3.
    EXPECT_EQ(Edit->LineHeight(), 19);
}

TEST_F(EditorTest, TheGutterWidensWithTheLineNumberDigits) {
    ShowWindow();
    Edit->Gutter()->SetShowLineNumbers(true);
    int cell = Edit->CellWidth();
    EXPECT_EQ(Edit->GutterWidth(), Edit->Gutter()->GetGutterWidth(cell));
    EXPECT_EQ(Edit->TextOrigin(), Edit->GutterWidth() + 2);
    Edit->Gutter()->SetAutoSize(true);
    std::string text;
    for (int i = 0; i < 123456; ++i)
        text += "x\r\n";
    Edit->SetText(text);
    EXPECT_EQ(Edit->Gutter()->GetDigitsInUse(), 6);
    EXPECT_EQ(Edit->GutterWidth(), Edit->Gutter()->GetGutterWidth(cell));
    // 20 + 4 * cell is the width for four digits; six digits must need more.
    EXPECT_GT(Edit->GutterWidth(), 20 + 4 * cell);
}

TEST_F(EditorTest, WithoutAutoSizeTheGutterStillHoldsTheLastLineNumber) {
    ShowWindow(640, 160);
    Edit->Gutter()->SetShowLineNumbers(true);
    int cell = Edit->CellWidth();
    std::string text;
    for (int i = 0; i < 99999; ++i)
        text += "x\r\n";
    Edit->SetText(text);
    EXPECT_EQ(Edit->GutterWidth(), 20 + 5 * cell);
    // The count gains a digit by an edit: the gutter follows.
    Edit->Lines()->Add("x");
    EXPECT_EQ(Edit->GutterWidth(), 20 + 6 * cell);
    EXPECT_EQ(Edit->TextOrigin(), Edit->GutterWidth() + 2);
    // The last number is drawn whole, inside the gutter and left of its separator.
    Edit->SetTopLine(Edit->LineCount());
    std::string record = Window->Paint(Rect(0, 0, Edit->GutterWidth(), Edit->LineHeight()));
    std::string drawn = "ExtTextOut 16,0 opaque (0,0," + std::to_string(Edit->GutterWidth()) + "," +
                        std::to_string(Edit->LineHeight()) + ") \"100000\"";
    EXPECT_NE(record.find(drawn), std::string::npos) << record;
    // Six digits starting at 16 end at 16 + 6 * cell, and the gutter less 2 is 18 + 6 * cell, so
    // the number fits.
    EXPECT_LE(16 + 6 * cell, Edit->GutterWidth() - 2);
    // A short text again: the width the gutter's settings give.
    Edit->SetText("x\r\n");
    EXPECT_EQ(Edit->GutterWidth(), 20 + 4 * cell);
}

TEST_F(EditorTest, AGutterClickNamesTheLineAndTheMarkUnderThePointer) {
    struct TClicks {
        std::vector<std::string> Calls;
        void OnClick(TObject*, int X, int, int Line, TMark* Mark) {
            Calls.push_back(std::to_string(X) + " line " + std::to_string(Line) + " mark " +
                            (Mark ? std::to_string(Mark->ImageIndex()) : "none"));
        }
    } clicks;
    Edit->SetText("a\r\nb\r\nc\r\n");
    ShowWindow();
    for (int image : {7, 8}) {
        auto* mark = new TMark(Edit.get());
        mark->SetLine(2);
        mark->SetImageIndex(image);
        Edit->Marks()->Add(mark);
    }
    Edit->DoGutterClick(3, Edit->LineHeight() + 1); // no handler: nothing happens
    Edit->OnGutterClick = TGutterClickEvent::Bind<&TClicks::OnClick>(&clicks);
    int y2 = Edit->LineHeight() + 1;
    Edit->DoGutterClick(3, y2);
    Edit->DoGutterClick(12, y2);
    Edit->DoGutterClick(25, y2);
    Edit->DoGutterClick(3, 1);
    // This row is below the three lines of text, so it must raise no event: five clicks, four
    // calls.
    Edit->DoGutterClick(3, 10 * Edit->LineHeight());
    EXPECT_EQ(clicks.Calls,
              (std::vector<std::string>{"3 line 2 mark 7", "12 line 2 mark 8",
                                        "25 line 2 mark none", "3 line 1 mark none"}));
}

TEST_F(EditorTest, ABookmarkImageListTakenByAssignIsForgottenWhenFreed) {
    auto images = std::make_unique<TImageList>(nullptr);
    TkxBookMarkOpt options(nullptr);
    options.SetBookmarkImages(images.get());
    Edit->SetBookMarkOptions(&options);
    ASSERT_EQ(Edit->BookMarkOptions()->BookmarkImages(), images.get());
    // The editor's options took the list over from another object, so they must learn of its end
    // themselves or they would keep a dangling pointer.
    images.reset();
    EXPECT_EQ(Edit->BookMarkOptions()->BookmarkImages(), nullptr);
}

TEST_F(EditorTest, ClearAllMovesTheCaretHomeThroughItsWriter) {
    struct TSelectionEvents {
        int Count = 0;
        void OnChange(TObject*) { ++Count; }
    };
    struct TCase {
        TPoint Caret;
        int SelectionEvents;
        std::vector<std::string> Status;
    };
    // Only what really moves is reported: from (1,3) the column is already 1, so "line" comes
    // alone.
    const TCase cases[] = {
        {{3, 3}, 1, {"column+line"}},
        {{1, 3}, 1, {"line"}},
        {{1, 1}, 0, {}}, // already home: nothing to report
    };
    for (const TCase& c : cases) {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->OnStatusChange = TStatusChangeEvent::Bind<&TStatusRecorder::OnStatus>(&Recorder);
        TSelectionEvents events;
        Edit->OnSelectionChange = TNotifyEvent::Bind<&TSelectionEvents::OnChange>(&events);
        Edit->SetText("one\r\ntwo\r\nthree\r\n");
        ShowWindow();
        Window->Focus(true);
        Edit->SetCaretPoint(c.Caret);
        // Placing the caret raised events of its own; both counters start again so that only
        // ClearAll is measured.
        events.Count = 0;
        Recorder.Calls.clear();
        Edit->ClearAll();
        EXPECT_EQ(events.Count, c.SelectionEvents) << c.Caret.X << "," << c.Caret.Y;
        EXPECT_EQ(Recorder.Calls, c.Status) << c.Caret.X << "," << c.Caret.Y;
        // The system caret stands in the first cell.
        TPoint home = Edit->CaretPosToPixel(Point(1, 1));
        EXPECT_EQ(Window->Caret.X, home.X + Edit->CaretShapeOffset().X);
        EXPECT_EQ(Window->Caret.Y, home.Y + Edit->CaretShapeOffset().Y);
    }
}

TEST_F(EditorTest, AFontChangeWhileScrolledSideways) {
    std::string wide(300, 'x');
    Edit->SetText(wide + "\r\n");
    ShowWindow();
    Edit->SetLeftColumn(5);
    ASSERT_EQ(Edit->LeftColumn(), 5);
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-20);
    // The horizontal offset is kept in pixels that depend on the cell width, so it must be worked
    // out again here. With the old width the text would be off by four times the difference.
    Edit->SetFont(&font);
    // Column 1 stays four cells left of the text's edge, in the new cell width.
    EXPECT_EQ(Edit->TextOrigin(), Edit->GutterWidth() + 2 - 4 * Edit->CellWidth());
}
