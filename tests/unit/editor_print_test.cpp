// The printing engine on the recording printer. Most cases print at 72 dots per inch, where
// the 10-point font is 10 pixels high: a line is 11 pixels (one of external leading) and a
// cell 5 pixels wide; the margins are 30, 20, 40 and 10 pixels.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Printers.h"
#include "platform/headless/HeadlessPrinter.h"
#include "support/HeadlessTest.h"

namespace {

using TText = THeadlessPrinter::TText;
using TPage = THeadlessPrinter::TPage;
using TJob = THeadlessPrinter::TJob;

// 5 March 2024, 14:07:09 local time: "03/05/24" and "14:07:09" in the C locale.
TDateTime FixedNow() {
    std::tm t{};
    // The year counts from 1900 and the month from 0, so 124 and 2 mean March 2024.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // A negative value lets mktime decide whether daylight saving applies on that date. With 0, a
    // zone that has it in force then would print another hour than 14.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// "y:text" for each text of the page, in order.
std::string Placed(const TPage& Page) {
    // The separator goes in only once the string holds something, so a page without texts gives an
    // empty string and there is no trailing space to allow for in expected values.
    std::string s;
    for (const TText& t : Page.Texts)
        s += (s.empty() ? "" : " ") + std::to_string(t.Y) + ":" + t.Text;
    return s;
}

// One string per page in page order, so a single comparison checks the number of pages, the lines
// on each and their heights.
std::vector<std::string> PlacedPages(const TJob& Job) {
    std::vector<std::string> pages;
    for (const TPage& p : Job.Pages)
        pages.push_back(Placed(p));
    return pages;
}

// "x:text" for each text of the page, in order.
std::string Columns(const TPage& Page) {
    std::string s;
    for (const TText& t : Page.Texts)
        s += (s.empty() ? "" : " ") + std::to_string(t.X) + ":" + t.Text;
    return s;
}

// The lines "1", "2", ... Count, each followed by CR LF.
std::string NumberedLines(int Count) {
    // The text ends in a line break after the last number. The page tests rely on this not
    // printing as a further empty line: 8 lines end with "8", and 150 lines end as 12 on the third
    // page.
    std::string text;
    for (int i = 1; i <= Count; ++i)
        text += std::to_string(i) + "\r\n";
    return text;
}

// Each test opens a text, adjusts the options, prints, and then reads what the shared recording
// printer kept. Tests that loop over cases call Reset on the printer and Open again for each case,
// because SetUp runs once per test and not once per case.
class EditorPrintTest : public THeadlessTest {
protected:
    // This refers to the one current printer, not to a copy, so jobs, paper and a pending error
    // would carry over between tests. SetUp and TearDown therefore both reset it.
    THeadlessPrinter& P = THeadlessPrinter::Current();

    void SetUp() override {
        THeadlessTest::SetUp();
        P.Reset();
        // Width, height, the offsets of the printable area across and down, then dots per inch
        // across and down. It is assigned after Reset, here and in the loops, so the paper does
        // not depend on what Reset leaves behind.
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        SetClock(&FixedNow);
    }
    void TearDown() override {
        // The editor goes first because it was given a raw pointer to the parser. Leaving this to
        // the destructor would reverse the order, since Parser is declared after Edit and members
        // are destroyed from last to first.
        Edit.reset();
        Parser.reset();
        // Removes the fixed time, so that tests of other fixtures do not run on it.
        SetClock(nullptr);
        P.Reset();
        THeadlessTest::TearDown();
    }
    // Builds a fresh editor, so selection, highlighter and font settings from an earlier case are
    // gone. Highlight and Select act on the current editor and must come after this call.
    void Open(const std::string& Text) {
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        Edit->Font()->SetName("Courier New");
        // Points become pixels through the printer's resolution: 10 x 72 / 72 = 10, while 10 x 300
        // / 72 = 41.67 gives the 42 used in the A4 test.
        Edit->Font()->SetSize(10);
        Edit->SetText(Text);
        // The handler is bound for every opened editor, so each test also checks the sender and
        // the state of Abort, even when it does not look at Statuses.
        Edit->OnPrintStatus = TPrintStatusEvent::Bind<&EditorPrintTest::RecordStatus>(this);
    }
    // The highlighter as the main window sets it up.
    void Highlight() {
        // In a repeated case the previous parser is destroyed here. Open has by then replaced the
        // editor that pointed to it, which is why the order Open, then Highlight matters.
        Parser = std::make_unique<TUnrealScriptParser2>(nullptr);
        Parser->CommentAttri->SetForeground(clGray);
        Parser->CommentAttri->SetStyle({fsItalic});
        Parser->KeyAttri->SetForeground(clBlue);
        Parser->KeyAttri->SetStyle({fsBold});
        Edit->SetHighLighter(Parser.get());
    }
    // Points are column and line, both counted from 1. In normal and column mode the later column
    // is not included: 3 to 6 selects columns 3, 4 and 5. Anchor may lie after Active, which is
    // how the backward selections are made.
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
        Edit->SetSelectionMode(Mode);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
    TkxPrintOptions Options() {
        // Value initialisation leaves header and footer lists null and the switches off, so a test
        // states only the options it is about.
        TkxPrintOptions o{};
        o.Copies = 1;
        // Pixel margins make the expected positions independent of the resolution: on the usual
        // paper text starts at x = 30, y = 20, is cut at 1000 - 40 = 960 and must end by 1000 - 10
        // = 990.
        o.MarginScale = msDevicePixels;
        o.Margins = Rect(30, 20, 40, 10);
        o.Title = "T.uc";
        return o;
    }
    // The count is checked without stopping the test. If there is no job, a static empty one is
    // returned so that the reference stays valid and the caller's own checks fail in the normal
    // way.
    const TJob& OnlyJob() {
        EXPECT_EQ(P.Jobs.size(), 1u);
        static const TJob none;
        return P.Jobs.empty() ? none : P.Jobs.back();
    }
    void RecordStatus(TObject* Sender, TkxPrintStatus Status, int PageNumber, bool& Abort) {
        EXPECT_EQ(Sender, Edit.get());
        // The final report is exempt because there Abort carries the outcome of the job, and is
        // true after an abort.
        if (Status != prsFinished) {
            EXPECT_FALSE(Abort) << "Abort is false on entry";
        }
        // Indexed directly by the status, so the names must stay in the order of the enumeration's
        // values.
        static const char* const names[] = {"starting", "page", "finished"};
        std::string s = names[Status] + (" " + std::to_string(PageNumber));
        // Only the final report shows the flag. For the others the entry is written before the
        // handler sets Abort below, so the request itself does not appear in it.
        if (Status == prsFinished && Abort)
            s += " abort";
        Statuses += (Statuses.empty() ? "" : "|") + s;
        // The starting and finished reports both carry page number 0, so the status has to be
        // tested as well. Otherwise 0 could not stand for the start alone.
        bool starting = Status == prsStarting && AbortOn == 0;
        if (starting || (Status == prsPage && PageNumber == AbortOn))
            Abort = true;
    }

    // Declared before Parser, which is why TearDown releases the two explicitly.
    std::unique_ptr<TkxCustomEdit> Edit;
    std::unique_ptr<TUnrealScriptParser2> Parser;
    // Reports are joined with "|" and pile up until cleared. Open does not clear them, so a test
    // that prints several times must do so itself.
    std::string Statuses;
    // The report on which the handler aborts: 0 prsStarting, n the page n; -1 none.
    int AbortOn = -1;
};

} // namespace

TEST_F(EditorPrintTest, MarginsInEachScaleCountFromThePaperInDevicePixels) {
    // Where the first line and the footer go, and where the lines are cut.
    struct TPlaces {
        // X and Y are the top left of the first line, ClipRight is the right edge of its clipping
        // rectangle, and FooterY is the top of the single footer line, one line height above the
        // bottom margin.
        int X, Y, ClipRight, FooterY;
    };
    struct TCase {
        const char* Name;
        TkxMarginScale Scale;
        TRect Margins;
        THeadlessPrinter::TPaper Paper;
        TPlaces Expected;
    } cases[] = {
        // Pixels as given.
        {"pixels",
         msDevicePixels,
         Rect(30, 20, 40, 10),
         {1000, 1000, 0, 0, 72, 72},
         {30, 20, 960, 1000 - 10 - 11}},
        // 500 x 300 / 1000 across, 250 x 200 / 1000 down; the font is 28 pixels at 200 dpi.
        {"thousandths",
         msThousandthsOfInch,
         Rect(500, 250, 1000, 100),
         {1000, 1000, 0, 0, 300, 200},
         {150, 50, 700, 1000 - 20 - 29}},
        // 20 mm at 254 dpi is 200 pixels, but each step rounds: 20 x 254 / 1000 = 5.08 gives
        // 5, and 5 x 10000 / 254 = 196.85 gives 197. The font is 35 pixels.
        {"millimetres",
         msMillimetres,
         Rect(20, 20, 20, 20),
         {1000, 1000, 0, 0, 254, 254},
         {197, 197, 803, 1000 - 197 - 36}},
        // 20 mm at 300 dpi is 236 pixels from the paper; the printable area begins 50 pixels
        // across and 250 down, so the margin left below it is 186 across and none down.
        {"offsets",
         msMillimetres,
         Rect(20, 20, 20, 20),
         {1000, 1000, 50, 250, 300, 300},
         {186, 0, 814, 1000 - 43}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        P.Reset();
        P.Paper = c.Paper;
        Open("abc");
        TStringList footer;
        footer.Add("F");
        TkxPrintOptions o = Options();
        o.MarginScale = c.Scale;
        o.Margins = c.Margins;
        o.FooterLines = &footer;
        // No font is passed, yet the expected heights are those of the 10-point font set on the
        // editor by Open.
        Edit->Print(nullptr, o);
        const TJob& job = OnlyJob();
        ASSERT_EQ(job.Pages.size(), 1u);
        const std::vector<TText>& texts = job.Pages[0].Texts;
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].X, c.Expected.X);
        EXPECT_EQ(texts[0].Y, c.Expected.Y);
        // The right margin is converted like the left one and taken from the printable width. In
        // the thousandths case 1000 x 300 / 1000 = 300 leaves 700; in the offsets case 236 - 50 =
        // 186 leaves 814.
        EXPECT_EQ(texts[0].Clip.Right, c.Expected.ClipRight);
        EXPECT_EQ(texts[1].Text, "F");
        EXPECT_EQ(texts[1].X, c.Expected.X);
        EXPECT_EQ(texts[1].Y, c.Expected.FooterY);
    }
}

// A4 at 300 dpi, the main window's options: 20 mm is 236 pixels, the font 42 pixels high
// and 21 wide, a line 43 pixels. The footer goes at 3508 - 236 - 43 = 3229. A line starting
// at y may be followed by another while y + 3 x 43 <= 3272: lines 0 to 68 of a page, 69 in
// all, the last at 236 + 68 x 43 = 3160.
TEST_F(EditorPrintTest, EveryPageEndsWithTheFooterAtTheMarginsAndBreaksBeforeIt) {
    // Replaces the small 72 dpi paper from SetUp with the printer's default one.
    P.Paper = THeadlessPrinter::TPaper{};
    Open(NumberedLines(150));
    TStringList footer;
    footer.AddObject("$title$ - Page $pagenum$ - $date$ @ $time$", nullptr);
    TkxPrintOptions o{};
    // No highlighter is attached in this test, so each line still arrives as a single text. The
    // count of lines below depends on that.
    o.WithHighlighting = true;
    o.ReservedFlag = true;
    o.Copies = 1;
    o.MarginScale = msMillimetres;
    o.Margins = Rect(20, 20, 20, 20);
    o.Title = "Name.uc";
    o.FooterLines = &footer;
    Edit->Print(Edit->Font(), o);

    const TJob& job = OnlyJob();
    EXPECT_EQ(job.Title, "Name.uc");
    EXPECT_EQ(job.Copies, 1);
    EXPECT_TRUE(job.Ended);
    ASSERT_EQ(job.Pages.size(), 3u);
    // Carries the next expected line number across pages: 1, 70, 139 and finally 151, which proves
    // that no line is lost or repeated at a break.
    int firstLine = 1;
    for (size_t page = 0; page < job.Pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<TText>& texts = job.Pages[page].Texts;
        ASSERT_FALSE(texts.empty());
        // The footer is drawn after the body, so it is the last text of its page.
        const TText& f = texts.back();
        EXPECT_EQ(f.Text, "Name.uc - Page " + std::to_string(page + 1) + " - 03/05/24 @ 14:07:09");
        EXPECT_EQ(f.X, 236);
        EXPECT_EQ(f.Y, 3229);
        // The clip begins at 0 rather than at the left margin, ends at the right margin 2244, and
        // is one line high: 3229 + 43 = 3272.
        EXPECT_EQ(f.Clip, Rect(0, 3229, 2480 - 236, 3272));
        EXPECT_EQ(f.Options, uint32_t(ETO_CLIPPED));
        size_t lines = texts.size() - 1;
        // Two full pages take 138 of the 150 lines, which leaves 12.
        EXPECT_EQ(lines, page < 2 ? 69u : 12u);
        EXPECT_EQ(texts.front().Text, std::to_string(firstLine));
        EXPECT_EQ(texts.front().Y, 236);
        EXPECT_EQ(texts[lines - 1].Y, 236 + int(lines - 1) * 43);
        firstLine += int(lines);
        // Every character advances by one cell, the footer's too.
        for (const TText& t : texts)
            EXPECT_EQ(t.Advances, std::vector<int>(t.Text.size(), 21)) << t.Text;
    }
    EXPECT_EQ(firstLine, 151);
}

// A further line is allowed while y plus two lines plus the footer lines stays within 90. With no
// footer 65 + 22 = 87 admits a seventh line; with one footer 54 + 33 = 87 admits the line at 65,
// but 65 + 33 = 98 ends the page. The case of 6 lines fills its page exactly and must not start an
// empty second one.
TEST_F(EditorPrintTest, PageBreaksLeaveRoomForTheFooterAndNoPageFollowsTheLast) {
    // A page 100 pixels high with margins of 10: the text may reach y = 90.
    struct TCase {
        int Lines;
        int Headers;
        int Footers;
        std::vector<std::string> Pages;
    } cases[] = {
        {8, 0, 0, {"10:1 21:2 32:3 43:4 54:5 65:6 76:7", "10:8"}},
        {8, 0, 1, {"10:1 21:2 32:3 43:4 54:5 65:6 79:F1", "10:7 21:8 79:F1"}},
        {6, 0, 1, {"10:1 21:2 32:3 43:4 54:5 65:6 79:F1"}},
        {8, 0, 2, {"10:1 21:2 32:3 43:4 54:5 68:F1 79:F2", "10:6 21:7 32:8 68:F1 79:F2"}},
        {8, 1, 1, {"10:H1 21:1 32:2 43:3 54:4 65:5 79:F1", "10:H1 21:6 32:7 43:8 79:F1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Lines) + " lines, " + std::to_string(c.Headers) +
                     " headers, " + std::to_string(c.Footers) + " footers");
        P.Reset();
        P.Paper = {400, 100, 0, 0, 72, 72};
        Open(NumberedLines(c.Lines));
        TStringList headers, footers;
        // Numbered names show that the order is kept and that headers and footers repeat on each
        // page.
        for (int i = 1; i <= c.Headers; ++i)
            headers.Add("H" + std::to_string(i));
        for (int i = 1; i <= c.Footers; ++i)
            footers.Add("F" + std::to_string(i));
        TkxPrintOptions o = Options();
        o.Margins = Rect(30, 10, 40, 10);
        o.HeaderLines = &headers;
        o.FooterLines = &footers;
        Edit->Print(nullptr, o);
        EXPECT_EQ(PlacedPages(OnlyJob()), c.Pages);
    }
}

// Only what fits is drawn: the characters up to the one the right margin cuts, each one
// cell on; with highlighting too, where the tokens past the margin are never looked at.
TEST_F(EditorPrintTest, ALongLineIsClippedAtTheRightMarginNotWrapped) {
    std::string longLine(300, 'x');
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted ? "highlighted" : "plain");
        P.Reset();
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        Open(longLine + "\r\nnext");
        Highlight();
        TkxPrintOptions options = Options();
        options.WithHighlighting = highlighted;
        Edit->Print(nullptr, options);
        const TJob& job = OnlyJob();
        ASSERT_EQ(job.Pages.size(), 1u);
        const std::vector<TText>& texts = job.Pages[0].Texts;
        ASSERT_EQ(texts.size(), 2u);
        const TText& drawn = texts[0];
        EXPECT_EQ(drawn.Options, uint32_t(ETO_CLIPPED));
        EXPECT_EQ(drawn.Clip, Rect(0, 20, 1000 - 40, 31));
        // From the left margin to the right one, the last cell cut by it.
        int end = drawn.X + 5 * int(drawn.Text.size());
        EXPECT_GE(end, drawn.Clip.Right);
        EXPECT_LT(end, drawn.Clip.Right + 5);
        EXPECT_EQ(drawn.Text, longLine.substr(0, drawn.Text.size()));
        EXPECT_EQ(drawn.Advances, std::vector<int>(drawn.Text.size(), 5));
        EXPECT_EQ(Placed(job.Pages[0]), "20:" + drawn.Text + " 31:next");
    }
}

TEST_F(EditorPrintTest, AColumnSelectionPrintsItsColumnsFromTheMarginWhicheverWayItWasMade) {
    const std::string text = "abcdefgh\r\nab\r\nABCDEFGH";
    // The four cases are the two diagonals of one rectangle, each dragged in both directions, so
    // all must print the same columns.
    struct TCase {
        TPoint Anchor, Active;
    } cases[] = {
        {Point(3, 1), Point(6, 3)},
        {Point(6, 3), Point(3, 1)},
        {Point(6, 1), Point(3, 3)},
        {Point(3, 3), Point(6, 1)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Format("(%d,%d) to (%d,%d)", c.Anchor.X, c.Anchor.Y, c.Active.X, c.Active.Y));
        P.Reset();
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        Open(text);
        Select(c.Anchor, c.Active, smColumn);
        // Taken from the editor before printing, since the comparison afterwards is with its own
        // earlier state and not with the points passed to Select.
        TPoint start = Edit->SelectionStart(), end = Edit->SelectionEnd(),
               caret = Edit->CaretPoint();
        TkxPrintOptions o = Options();
        o.SelectionOnly = true;
        Edit->Print(nullptr, o);
        const TJob& job = OnlyJob();
        ASSERT_EQ(job.Pages.size(), 1u);
        // Columns 3 to 5; the second line ends before column 3 and prints nothing.
        EXPECT_EQ(Columns(job.Pages[0]), "30:cde 30:CDE");
        // The short line prints nothing but keeps its height: the third line is at 20 + 2 x 11 =
        // 42, not at 31.
        EXPECT_EQ(Placed(job.Pages[0]), "20:cde 42:CDE");
        // Printing changes nothing in the editor.
        EXPECT_EQ(Edit->GetText(), text + "\r\n");
        EXPECT_EQ(Edit->SelectionStart(), start);
        EXPECT_EQ(Edit->SelectionEnd(), end);
        EXPECT_EQ(Edit->CaretPoint(), caret);
    }
}

// Unlike a column selection, a normal one keeps the indent of its first line: column 10 lands at
// 30 + 9 x 5 = 75, and column 3 at 40. Line mode ignores the columns and prints whole lines.
TEST_F(EditorPrintTest, NormalAndLineSelectionsPrintTheirLinesInPlace) {
    const std::string text = "0123456789abcdef\r\nABCDEFGHIJ\r\nklmnopqrstuv\r\nlast";
    struct TCase {
        const char* Name;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        const char* Expected;
    } cases[] = {
        // From column 10 at its own place (9 cells in); the last line up to column 4.
        {"from column 10", Point(10, 1), Point(5, 3), smNormal, "75:9abcdef 30:ABCDEFGHIJ 30:klmn"},
        {"made backwards", Point(5, 3), Point(10, 1), smNormal, "75:9abcdef 30:ABCDEFGHIJ 30:klmn"},
        {"within a line", Point(3, 2), Point(6, 2), smNormal, "40:CDE"},
        // Ending before the first character of line 3: nothing of that line.
        {"to a line start", Point(10, 1), Point(1, 3), smNormal, "75:9abcdef 30:ABCDEFGHIJ"},
        {"lines", Point(10, 1), Point(2, 3), smLine,
         "30:0123456789abcdef 30:ABCDEFGHIJ 30:klmnopqrstuv"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        P.Reset();
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        Open(text);
        Select(c.Anchor, c.Active, c.Mode);
        TkxPrintOptions o = Options();
        o.SelectionOnly = true;
        Edit->Print(nullptr, o);
        const TJob& job = OnlyJob();
        ASSERT_EQ(job.Pages.size(), 1u);
        EXPECT_EQ(Columns(job.Pages[0]), c.Expected);
    }
}

TEST_F(EditorPrintTest, WithoutASelectionPrintSelectionDoesNothing) {
    Open("text");
    TkxPrintOptions o = Options();
    o.SelectionOnly = true;
    Edit->Print(nullptr, o);
    // Not even an empty job may be started, in contrast to an abort at the start, which leaves a
    // job without pages.
    EXPECT_TRUE(P.Jobs.empty());
    EXPECT_EQ(Statuses, "");
}

TEST_F(EditorPrintTest, ALineRangePrintsItsLinesFromItsFirstToItsLastColumn) {
    Open("0123456789\r\nABCDEFGHIJ\r\nklmnopqrst\r\nlast");
    TkxPrintOptions o = Options();
    // Left and Top are the first column and line, Right and Bottom the last ones. Here the last
    // column is included, unlike the end of a selection: 6 prints "klmnop". Starting at column 4
    // puts the first text at 30 + 3 x 5 = 45.
    o.LineRange = Rect(4, 1, 6, 3);
    Edit->Print(nullptr, o);
    EXPECT_EQ(Columns(OnlyJob().Pages.at(0)), "45:3456789 30:ABCDEFGHIJ 30:klmnop");
}

TEST_F(EditorPrintTest, TheStatusSequenceAndAnAbortStopTheJobBeforeItsNextPage) {
    // 7 lines to a page: 20 lines make 3 pages.
    struct TCase {
        // The handler is asked before a page is put out, so aborting on page n leaves n - 1 pages:
        // none for 1, one for 2. The finished report still follows, with Abort set.
        int AbortOn;
        const char* Statuses;
        size_t Pages;
    } cases[] = {
        {-1, "starting 0|page 1|page 2|page 3|finished 0", 3},
        {0, "starting 0|finished 0 abort", 0},
        {1, "starting 0|page 1|finished 0 abort", 0},
        {2, "starting 0|page 1|page 2|finished 0 abort", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("abort on " + std::to_string(c.AbortOn));
        P.Reset();
        P.Paper = {400, 100, 0, 0, 72, 72};
        Open(NumberedLines(20));
        // Without this the reports of the previous case would stand in front of the new ones.
        Statuses.clear();
        AbortOn = c.AbortOn;
        TkxPrintOptions o = Options();
        o.Margins = Rect(30, 10, 40, 10);
        Edit->Print(nullptr, o);
        EXPECT_EQ(Statuses, c.Statuses);
        const TJob& job = OnlyJob();
        EXPECT_EQ(job.Pages.size(), c.Pages);
        bool aborted = c.AbortOn >= 0;
        EXPECT_EQ(job.Aborted, aborted);
        EXPECT_EQ(job.Ended, !aborted) << "no EndDoc after an abort";
        // After an abort as after a normal end, the printer must be free for another job.
        EXPECT_FALSE(Printer()->Printing());
    }
}

TEST_F(EditorPrintTest, APrinterFailureEndsTheJobAndIsReportedAfterItsEnd) {
    P.Paper = {400, 100, 0, 0, 72, 72};
    Open(NumberedLines(20));
    // The error strikes when the job moves from its first page to the second, so page 1 is
    // reported and page 2 is not.
    P.NewPageError = "The printer is out of paper.";
    TkxPrintOptions o = Options();
    o.Margins = Rect(30, 10, 40, 10);
    try {
        Edit->Print(nullptr, o);
        // Reached only if Print returns normally, which would mean that the failure was swallowed.
        ADD_FAILURE() << "no exception";
    } catch (const EPrinter& e) {
        EXPECT_EQ(std::string(e.what()), "The printer is out of paper.");
        // Checked while the exception is being handled, which shows that the finished report came
        // before the error reached the caller. It has no "abort": a failure ends the job and does
        // not count as an abort by the handler.
        EXPECT_EQ(Statuses, "starting 0|page 1|finished 0");
    }
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(OnlyJob().Ended);

    // The printer takes the next job.
    P.NewPageError.clear();
    Statuses.clear();
    Edit->Print(nullptr, o);
    // The failed job stays in the list because the printer is not reset, so the new one is at
    // index 1 and OnlyJob cannot be used.
    ASSERT_EQ(P.Jobs.size(), 2u);
    EXPECT_EQ(P.Jobs[1].Pages.size(), 3u);
    EXPECT_EQ(Statuses, "starting 0|page 1|page 2|page 3|finished 0");
}

TEST_F(EditorPrintTest, HeaderAndFooterLinesTakeTheirAlignment) {
    // "abc" is 15 pixels wide; the lines may reach x = 1000 - 40.
    Open("x");
    // The object pointer of each entry is used as a number, not as an address: 0 aligns left, 1
    // right and 2 centres. One list serves as header and footer to show that both follow the same
    // rule.
    TStringList headers;
    headers.AddObject("abc", reinterpret_cast<void*>(0));
    headers.AddObject("abc", reinterpret_cast<void*>(1));
    headers.AddObject("abc", reinterpret_cast<void*>(2));
    TkxPrintOptions o = Options();
    o.HeaderLines = &headers;
    o.FooterLines = &headers;
    Edit->Print(nullptr, o);
    const TPage& page = OnlyJob().Pages.at(0);
    // The centre: 30 + (960 - 30 - 15) / 2, rounded toward zero.
    EXPECT_EQ(Columns(page), "30:abc 945:abc 487:abc 30:x 30:abc 945:abc 487:abc");
    // Three headers push the body down to 20 + 33 = 53. Three footers are stacked upward from the
    // bottom margin, starting at 990 - 33 = 957.
    EXPECT_EQ(Placed(page), "20:abc 31:abc 42:abc 53:x 957:abc 968:abc 979:abc");
    for (const TText& t : page.Texts)
        EXPECT_EQ(t.Clip, Rect(0, t.Y, 960, t.Y + 11)) << t.Text;
}

TEST_F(EditorPrintTest, MacrosExpandCaseInsensitivelyAndUnknownNamesStandForThemselves) {
    // A doubled sign prints one "$", and a lone one at the end stays. A name is trimmed and
    // matched without regard to case, and may lack its closing sign at the end of the line. Inner
    // spaces count, so "page num" is unknown and prints in capitals.
    struct TCase {
        const char* Line;
        const char* Printed;
    } cases[] = {
        {"$title$ - Page $pagenum$", "T.uc - Page 1"},
        {"$TiTlE$", "T.uc"},
        {"[$ pagenum $]", "[1]"},
        {"$$", "$"},
        {"a$$b", "a$b"},
        {"costs 5$", "costs 5$"},
        {"$foo$", "FOO"},
        {"$ page num $", "PAGE NUM"},
        {"page $pagenum", "page 1"},
        {"$date$ $time$", "03/05/24 14:07:09"},
        {"$DateTime$", "03/05/24 14:07:09"},
        {"$timedate$", "14:07:09 03/05/24"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        P.Reset();
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        Open("x");
        TStringList footer;
        footer.Add(c.Line);
        TkxPrintOptions o = Options();
        o.FooterLines = &footer;
        Edit->Print(nullptr, o);
        const TPage& page = OnlyJob().Pages.at(0);
        ASSERT_EQ(page.Texts.size(), 2u);
        // Index 0 is the body line "x"; the footer follows it.
        EXPECT_EQ(page.Texts[1].Text, c.Printed);
    }
}

// Turning colours off affects only the colour: the keyword stays bold and changes from blue to the
// font's black.
TEST_F(EditorPrintTest, TokensPrintInTheirAttributesStyleAndWithoutColoursInTheFontsColour) {
    struct TCase {
        bool NoColours;
        TColor Keyword;
    } cases[] = {{false, clBlue}, {true, clBlack}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.NoColours ? "no colours" : "colours");
        P.Reset();
        P.Paper = {1000, 1000, 0, 0, 72, 72};
        Open("class Foo;");
        // Sets a known colour on the font, which the keyword falls back to in the second case.
        Edit->Font()->SetColor(clBlack);
        Highlight();
        TkxPrintOptions o = Options();
        o.WithHighlighting = true;
        o.NoColours = c.NoColours;
        Edit->Print(nullptr, o);
        const std::vector<TText>& texts = OnlyJob().Pages.at(0).Texts;
        // The blank between the words is a text of its own at index 1, so "Foo" is at index 2.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0].Text, "class");
        EXPECT_EQ(texts[0].Font.lfWeight, FW_BOLD);
        EXPECT_EQ(texts[0].TextColor, c.Keyword);
        EXPECT_EQ(texts[2].Text, "Foo");
        EXPECT_EQ(texts[2].Font.lfWeight, FW_NORMAL);
        EXPECT_EQ(texts[2].TextColor, clBlack);
        EXPECT_EQ(Columns(OnlyJob().Pages[0]), "30:class 55:  60:Foo 75:;");
    }
}

TEST_F(EditorPrintTest, ASelectionCutsItsTokensAndALineStartsFromItsStoredState) {
    Open("/* one\r\ntwo */ class Foo;");
    Highlight();
    TkxPrintOptions o = Options();
    o.WithHighlighting = true;
    o.SelectionOnly = true;

    // Inside the comment begun on the line above: gray and italic.
    Select(Point(1, 2), Point(2, 2), smLine);
    Edit->Print(nullptr, o);
    const std::vector<TText>& line = P.Jobs.at(0).Pages.at(0).Texts;
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0].Text, "two */");
    EXPECT_EQ(line[0].TextColor, clGray);
    EXPECT_EQ(line[0].Font.lfItalic, 1);

    // Columns 4 to 14: tokens that begin before column 4 or end after 14 are cut.
    Select(Point(4, 2), Point(15, 2), smNormal);
    Edit->Print(nullptr, o);
    // Column 4 begins at 30 + 3 x 5 = 45. The comment loses "two" and "Foo" keeps only its "F" at
    // column 14, while "class" lies wholly inside and prints in full.
    EXPECT_EQ(Columns(P.Jobs.at(1).Pages.at(0)), "45: */ 60:  65:class 90:  95:F");
}

TEST_F(EditorPrintTest, LinesWaitingForTheirRescanPrintFromTheirRightState) {
    // A comment opened at the top of more lines than a keystroke rescans.
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += "class C" + std::to_string(i) + ";\r\n";
    Open(text);
    Highlight();
    Edit->Lines()->Put(0, "/*");
    ASSERT_FALSE(Edit->RangesComplete());
    TkxPrintOptions o = Options();
    o.WithHighlighting = true;
    o.LineRange = Rect(1, 50000, 20, 50001);
    Edit->Print(nullptr, o);
    const std::vector<TText>& texts = OnlyJob().Pages.at(0).Texts;
    int lines = 0;
    for (const TText& t : texts)
        if (t.Text.starts_with("class")) {
            ++lines;
            EXPECT_EQ(t.TextColor, clGray) << t.Text;
            EXPECT_EQ(t.Font.lfItalic, 1) << t.Text;
        }
    EXPECT_EQ(lines, 2);
}
