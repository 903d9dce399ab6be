// Painting of the editor, compared as the draw calls recorded on the headless backend
// (8 x 16 cells; the text area starts at x = 32 behind a gutter of 30 pixels).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/CodePage.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Looks a recorded colour up by its exact text, upper-case digits included. The values hold blue
// in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000 blue. A colour outside
// the table comes back as its number, so an unexpected one still shows in a failed comparison.
std::string ColorName(const std::string& Hex) {
    static const std::map<std::string, std::string> names = {
        {"0x000000", "black"}, {"0xFFFFFF", "white"},  {"0x00FFFF", "yellow"}, {"0x800000", "navy"},
        {"0x0000FF", "red"},   {"0xFF0000", "blue"},   {"0xC0C0C0", "silver"}, {"0x808080", "gray"},
        {"0x008000", "green"}, {"0x800080", "purple"}, {"0x000080", "maroon"},
    };
    auto it = names.find(Hex);
    return it == names.end() ? Hex : it->second;
}

// The record as painted pieces: every text output with the colours it was drawn in
// ("text (rect) "chars" fg/bg"), fills, lines with their pen, font changes and glyph
// copies. Colour and state calls themselves are folded into the pieces.
std::string Pieces(const std::string& Record) {
    // Defaults for text drawn before the record sets a colour. Only these two colours follow
    // SaveDC and RestoreDC; the pen and the MoveTo point are tracked outside and keep their last
    // value.
    struct TState {
        std::string Fg = "black", Bg = "white";
    };
    TState state;
    std::vector<TState> saved;
    std::string pen = "black";
    int moveX = 0, moveY = 0;
    std::istringstream in(Record);
    std::string line, out;
    auto emit = [&out](const std::string& S) { out += S + "\n"; };
    // Each record line starts with a verb that picks the branch. A verb without a branch leaves no
    // piece, so recorded calls not handled here cannot make a test fail.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "SaveDC") {
            saved.push_back(state);
        } else if (verb == "RestoreDC") {
            // An unmatched RestoreDC keeps the current colours, since back() on an empty vector is
            // undefined.
            if (!saved.empty()) {
                state = saved.back();
                saved.pop_back();
            }
        } else if (verb == "SetTextColor") {
            words >> state.Fg;
            state.Fg = ColorName(state.Fg);
        } else if (verb == "SetBkColor") {
            words >> state.Bg;
            state.Bg = ColorName(state.Bg);
        } else if (verb == "SetPenColor") {
            words >> pen;
            pen = ColorName(pen);
        } else if (verb == "MoveTo") {
            // Coordinates are recorded as "x,y"; the char swallows the comma between the two
            // numbers.
            char comma;
            words >> moveX >> comma >> moveY;
        } else if (verb == "LineTo") {
            int x, y;
            char comma;
            words >> x >> comma >> y;
            emit("line " + std::to_string(moveX) + "," + std::to_string(moveY) + "-" +
                 std::to_string(x) + "," + std::to_string(y) + " " + pen);
        } else if (verb == "ExtTextOut") {
            // The rectangle is taken from the first pair of parentheses, which comes before the
            // quoted text, so parentheses among the drawn characters do no harm. The text keeps
            // its quotes and ends before " adv=" when the record has that part, otherwise at the
            // end of the line.
            size_t rect = line.find('(');
            size_t quote = line.find('"');
            size_t adv = line.find(" adv=");
            std::string text =
                line.substr(quote, (adv == std::string::npos ? line.size() : adv) - quote);
            // 11 is the length of "ExtTextOut " with its blank; the position runs from there to
            // the next blank.
            std::string at = line.substr(11, line.find(' ', 11) - 11);
            // The " at " suffix is dropped only when the position begins with "0,", that is, when
            // x is 0. Empty fills such as text (104,0,112,16) "" therefore show none, while text
            // drawn at 32,0 does, even though that is its rectangle's corner.
            emit("text " + line.substr(rect, line.find(')') - rect + 1) + " " + text + " " +
                 state.Fg + "/" + state.Bg + (at.rfind("0,", 0) == 0 ? "" : " at " + at));
        } else if (verb == "FillRect") {
            std::string r, c;
            words >> r >> c;
            emit("fill " + r + " " + ColorName(c));
        } else if (verb == "SelectObject") {
            // Weight 700 is bold. Each selection gives a line, even when the same font is selected
            // again, so the expected strings also fix how often the painter selects one.
            emit(line.find("w700") != std::string::npos ? "font bold" : "font normal");
        } else if (verb == "BitBlt") {
            emit(line);
        }
    }
    return out;
}

// Text outputs whose position is their rectangle's corner carry no "at"; a line's
// characters drawn at the left of a piece show where they start.

class EditorPaintTest : public ::testing::Test {
protected:
    // A window of 10 columns and 3 lines.
    void Open(const std::string& Text, int Columns = 10, int Rows = 3) {
        // A second call within a test destroys the previous editor, and Window is then stale until
        // it is looked up again below.
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        // A negative height asks for the character height, here 16 pixels, which the 16-pixel rows
        // of the expected rectangles rely on.
        Edit->Font()->SetHeight(-16);
        Edit->SetColor(clWhite);
        Edit->Font()->SetColor(clBlack);
        // Selected cells therefore appear as yellow/navy, a pair that no other colour set up here
        // produces.
        Edit->SelectedColor()->SetForeground(clYellow);
        Edit->SelectedColor()->SetBackground(clNavy);
        Edit->SetText(Text);
        // With the defaults this is 32 + 10 * 8 = 112 by 3 * 16 = 48 pixels, the right and bottom
        // limits seen in the expected pieces.
        Edit->SetBounds(0, 0, 32 + Columns * 8, Rows * 16);
        // The window has to exist before the backend can be asked for it on the next line.
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        // A fatal assertion leaves only this function, not the calling test, and it needs a
        // function returning void.
        ASSERT_NE(Window, nullptr);
    }
    // Points are column and line, both counted from 1. The anchor may lie after the active end, as
    // the column block in SelectionShapes shows.
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode = smNormal) {
        Edit->SetSelectionMode(Mode);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
    // The text area of the whole window.
    std::string PaintText() {
        return Pieces(Window->Paint(Rect(32, 0, Edit->ClientWidth(), Edit->ClientHeight())));
    }
    std::unique_ptr<TkxCustomEdit> Edit;
    THeadlessWindow* Window = nullptr;
};

// Thirteen characters a line, three more than the default window has columns, so the texts run
// past the right edge and show where painting cuts them.
const char* const ThreeLines = "0123456789abc\r\nABCDEFGHIJKLM\r\nnopqrstuvwxyz\r\n";
// Fonts selected when the drawer begins, then the plain lines.
const char* const FontNormal = "font normal\n";

} // namespace

// The clip ends at x = 20, yet the fill and the two border lines cover the full gutter width of
// 30. No font is selected and no text is drawn, because the clip stops short of the text area.
TEST_F(EditorPaintTest, AClipInTheGutterPaintsOnlyTheGutter) {
    Open(ThreeLines);
    EXPECT_EQ(Pieces(Window->Paint(Rect(0, 0, 20, 48))), "fill (0,0,30,48) silver\n"
                                                         "line 28,0-28,48 white\n"
                                                         "line 29,0-29,48 gray\n");
}

// x = 40 is column 2, from 32 + 1 * 8, so the strings begin at the second character instead of
// being drawn whole and left to the clip.
TEST_F(EditorPaintTest, AClipInTheTextPaintsOnlyItsLinesAndColumns) {
    Open(ThreeLines);
    // Columns from 2, lines from 2 (the line range rounds up below the clip): nothing of
    // the gutter or of the strip beside it.
    EXPECT_EQ(Pieces(Window->Paint(Rect(40, 16, 112, 32))),
              std::string(FontNormal) +
                  "text (40,16,112,32) \"BCDEFGHIJKL\" black/white at 40,16\n"
                  "text (40,32,112,48) \"opqrstuvwxy\" black/white at 40,32\n");
}

// A column starts at x = 32 + (column - 1) * 8 and the end column is not highlighted: columns 5 to
// 10 give 64 to 104, five cells. A piece cut inside the text carries one character more than its
// rectangle has cells, hence "456789" there. On a partly selected line the unselected pieces come
// first and the selected one last.
TEST_F(EditorPaintTest, SelectionShapes) {
    struct TCase {
        const char* Name;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        std::string Expected;
    };
    const TCase cases[] = {
        {"single line, columns 5 to 10",
         {5, 1},
         {10, 1},
         smNormal,
         "text (32,0,64,16) \"01234\" black/white at 32,0\n"
         "text (104,0,112,16) \"9a\" black/white at 104,0\n"
         "text (64,0,104,16) \"456789\" yellow/navy at 64,0\n"
         "text (32,16,112,32) \"ABCDEFGHIJK\" black/white at 32,16\n"
         "text (32,32,112,48) \"nopqrstuvwx\" black/white at 32,32\n"},
        {"three lines: from column 5 to the edge, all of line 2, line 3 up to column 3",
         {5, 1},
         {3, 3},
         smNormal,
         "text (32,0,64,16) \"01234\" black/white at 32,0\n"
         "text (64,0,112,16) \"456789ab\" yellow/navy at 64,0\n"
         "text (32,16,112,32) \"ABCDEFGHIJK\" yellow/navy at 32,16\n"
         "text (48,32,112,48) \"pqrstuvwx\" black/white at 48,32\n"
         "text (32,32,48,48) \"nop\" yellow/navy at 32,32\n"},
        {"column mode with the anchor right of the active end",
         {8, 1},
         {4, 3},
         smColumn,
         "text (32,0,56,16) \"0123\" black/white at 32,0\n"
         "text (88,0,112,16) \"789a\" black/white at 88,0\n"
         "text (56,0,88,16) \"34567\" yellow/navy at 56,0\n"
         "text (32,16,56,32) \"ABCD\" black/white at 32,16\n"
         "text (88,16,112,32) \"HIJK\" black/white at 88,16\n"
         "text (56,16,88,32) \"DEFGH\" yellow/navy at 56,16\n"
         "text (32,32,56,48) \"nopq\" black/white at 32,32\n"
         "text (88,32,112,48) \"uvwx\" black/white at 88,32\n"
         "text (56,32,88,48) \"qrstu\" yellow/navy at 56,32\n"},
        {"line mode",
         {5, 1},
         {2, 2},
         smLine,
         "text (32,0,112,16) \"0123456789a\" yellow/navy at 32,0\n"
         "text (32,16,112,32) \"ABCDEFGHIJK\" yellow/navy at 32,16\n"
         "text (32,32,112,48) \"nopqrstuvwx\" black/white at 32,32\n"},
    };
    // Each case gets a fresh editor, so no selection or mode carries over. The expectation is not
    // fatal, so the remaining cases still run, and the name tells which one failed.
    for (const TCase& c : cases) {
        Open(ThreeLines);
        Select(c.Anchor, c.Active, c.Mode);
        EXPECT_EQ(PaintText(), FontNormal + c.Expected) << c.Name;
    }
}

TEST_F(EditorPaintTest, AColumnBlockNeverSplitsADoubleByteCharacter) {
    // Line 2 holds two double-byte characters, in columns 3-4 and 5-6. The block's edges in
    // columns 4 and 6 move off their second bytes there, as the block's text does; lines 1
    // and 3 keep them.
    SetACP(932);
    Open("abcdefgh\r\nab\x82\xA0\x82\xA0gh\r\nabcdefgh\r\n");
    Select(Point(4, 1), Point(6, 3), smColumn);
    std::string painted = PaintText();
    // The comparison needs no code page, so 1252 is set again as soon as the painting is done and
    // later tests do not run under the double-byte one.
    SetACP(1252);
    // The record writes bytes outside ASCII as escapes, so the doubled backslashes stand for a
    // literal backslash in the piece.
    EXPECT_EQ(painted, std::string(FontNormal) +
                           "text (32,0,56,16) \"abcd\" black/white at 32,0\n"
                           "text (72,0,112,16) \"fgh\" black/white at 72,0\n"
                           "text (56,0,72,16) \"def\" yellow/navy at 56,0\n"
                           "text (32,16,64,32) \"ab\\x82\\xA0\\x82\" black/white at 32,16\n"
                           "text (80,16,112,32) \"gh\" black/white at 80,16\n"
                           "text (64,16,80,32) \"\\x82\\xA0g\" yellow/navy at 64,16\n"
                           "text (32,32,56,48) \"abcd\" black/white at 32,32\n"
                           "text (72,32,112,48) \"fgh\" black/white at 72,32\n"
                           "text (56,32,72,48) \"def\" yellow/navy at 56,32\n");
}

// The first paint relies on the new window not having the focus. The same selection, untouched in
// between, must show up once the focus arrives.
TEST_F(EditorPaintTest, HiddenSelectionFollowsTheFocus) {
    Open(ThreeLines);
    Select(Point(1, 2), Point(3, 2));
    Edit->SetHideSelection(true);
    EXPECT_EQ(PaintText().find("yellow/navy"), std::string::npos);
    Window->Focus(true);
    EXPECT_NE(PaintText().find("text (32,16,48,32) \"ABC\" yellow/navy"), std::string::npos);
}

namespace {
// Handler that marks one line as special, white on red. The parameter hides the member of the same
// name, hence this->Line. For other lines it returns with its reference arguments unchanged, so
// they keep their normal colours.
struct TSpecialLines {
    int Line = 2;
    void OnColors(TObject*, int Line, bool& Special, TColor& FG, TColor& BG) {
        if (Line != this->Line)
            return;
        Special = true;
        FG = clWhite;
        BG = clRed;
    }
};
} // namespace

// The selected cells take the line's own pair reversed, red on white, and not the editor's yellow
// on navy. Columns 3 to 6 give x = 48 to 72.
TEST_F(EditorPaintTest, SpecialLineColoursSwapForTheSelection) {
    Open(ThreeLines);
    TSpecialLines special;
    Edit->OnSpecialLineColors = TSpecialLineColorsEvent::Bind<&TSpecialLines::OnColors>(&special);
    Select(Point(3, 2), Point(6, 2));
    EXPECT_EQ(PaintText(), std::string(FontNormal) +
                               "text (32,0,112,16) \"0123456789a\" black/white at 32,0\n"
                               "text (32,16,48,32) \"ABC\" white/red at 32,16\n"
                               "text (72,16,112,32) \"FGHIJK\" white/red at 72,16\n"
                               "text (48,16,72,32) \"CDEF\" red/white at 48,16\n"
                               "text (32,32,112,48) \"nopqrstuvwx\" black/white at 32,32\n");
}

TEST_F(EditorPaintTest, RightEdgeOnEveryLineAndBelowTheText) {
    Open("abc\r\nde\r\n");
    Edit->SetRightEdge(5); // x = 5 * 8 + 32
    // One line down the lines, over their text, and one below them.
    EXPECT_EQ(PaintText(), std::string(FontNormal) +
                               "text (32,0,112,16) \"abc\" black/white at 32,0\n"
                               "text (32,16,112,32) \"de\" black/white at 32,16\n"
                               "line 72,0-72,33 silver\n"
                               "text (32,32,112,48) \"\" black/white\n"
                               "line 72,32-72,49 silver\n");
    Edit->SetRightEdge(0);
    EXPECT_EQ(PaintText().find("line"), std::string::npos);
    // Off the clip: not drawn.
    Edit->SetRightEdge(5);
    EXPECT_EQ(Pieces(Window->Paint(Rect(80, 0, 112, 48))).find("line"), std::string::npos);
}

// A tab fills up to the next multiple of the tab width. With width 4 the tab after "a" becomes
// three blanks and b lands in cell 5; with width 3 it becomes two and b lands in cell 4. The
// selection from 2 to 3 covers just the first of those blanks.
TEST_F(EditorPaintTest, TabsAreExpandedForDisplayOnly) {
    Open("a\tb\r\n");
    Edit->SetTabWidth(4);
    // Columns 2..3 are the tab and the b; painting takes them as cells of the expanded text.
    Select(Point(2, 1), Point(3, 1));
    EXPECT_EQ(PaintText(), std::string(FontNormal) +
                               "text (32,0,40,16) \"a \" black/white at 32,0\n"
                               "text (48,0,112,16) \"  b\" black/white at 48,0\n"
                               "text (40,0,48,16) \"  \" yellow/navy at 40,0\n"
                               "text (32,16,112,48) \"\" black/white\n");
    Edit->SetTabWidth(3);
    EXPECT_NE(PaintText().find("text (48,0,112,16) \" b\""), std::string::npos);
}

TEST_F(EditorPaintTest, LineNumbersAndTheGutterBelowTheText) {
    Open("x\r\ny\r\n");
    Edit->Gutter()->SetColor(clSilver);
    Edit->Gutter()->SetShowLineNumbers(true);
    int width = Edit->GutterWidth();
    // Four digits of 8 pixels start at x = 16 and end at 48, and the two border lines stand at 50
    // and 51, the last pixels of 52. The check is fatal because the strings below are written for
    // exactly this width.
    ASSERT_EQ(width, 16 + 2 + 4 * 8 + 2);
    std::string g = Pieces(Window->Paint(Rect(0, 0, width, 48)));
    // Numbers are right-aligned in their four cells. The line break after "y" starts no numbered
    // line, so the third row is only filled.
    EXPECT_EQ(g, "font normal\n"
                 "font normal\n"
                 "text (0,0,52,16) \"   1\" black/silver at 16,0\n"
                 "text (0,16,52,32) \"   2\" black/silver at 16,16\n"
                 "text (0,32,52,48) \"\" black/silver\n"
                 "line 50,0-50,48 white\n"
                 "line 51,0-51,48 gray\n");
}

TEST_F(EditorPaintTest, MarksComeBeforeTheBookmarkOnTheirLine) {
    Open("a\r\nb\r\nc\r\n");
    // A bookmark number of -1 makes a plain mark. Internal images are chosen so that the source
    // offsets can be worked out from TkxInternalImage below.
    auto addMark = [&](int Line, int Image, int Bookmark) {
        TMark* m = new TMark(Edit.get());
        m->SetLine(Line);
        m->SetImageIndex(Image);
        m->SetBookmarkNumber(Bookmark);
        m->SetInternalImage(true);
        m->SetVisible(true);
        Edit->Marks()->Add(m);
    };
    addMark(2, 3, 3);  // the bookmark, listed first
    addMark(2, 5, -1); // two plain marks after it
    addMark(2, 7, -1);
    addMark(2, 12, -1); // no such glyph: takes no room
    addMark(3, 1, -1);
    std::string g = Pieces(Window->Paint(Rect(0, 0, 30, 48)));
    // Only the glyph copies matter here. Each is cut before " of", which leaves the target
    // position, the size and the source offset to compare.
    std::string blits;
    std::istringstream in(g);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("BitBlt", 0) == 0)
            blits += line.substr(0, line.find(" of")) + "\n";
    int w = TkxInternalImage::GlyphWidth();
    int h = TkxInternalImage::GlyphHeight();
    int top = (16 - h) / 2;
    // Glyphs lie side by side in one strip, so glyph n starts at n * w. On the gutter a glyph is
    // centred in its 16-pixel line through top.
    auto blit = [&](int X, int Y, int Glyph) {
        return "BitBlt " + std::to_string(X) + "," + std::to_string(Y + top) + " " +
               std::to_string(w) + "x" + std::to_string(h) + " <- " + std::to_string(Glyph * w) +
               ",0\n";
    };
    // The plain marks of both lines are copied first and the bookmark last, although it was added
    // first. Slots are 12 pixels apart from x = 2: glyphs 5 and 7 take 2 and 14, so the bookmark
    // lands at 26. Had glyph 12 taken room, it would stand at 38.
    EXPECT_EQ(blits, blit(2, 16, 5) + blit(14, 16, 7) + blit(2, 32, 1) + blit(26, 16, 3));
}

// ---- highlighted lines --------------------------------------------------------------------

namespace {

// Words, numbers and spaces as tokens: words blue, numbers red and bold, spaces without
// a colour of their own; a '#' token has no background (clNone), and '@' tokens have no
// attribute at all.
class TTestHighlighter : public TkxCustomHighLighter {
public:
    explicit TTestHighlighter(TComponent* AOwner) : TkxCustomHighLighter(AOwner) {
        Word = new TkxHighLightAttributes("Word");
        Word->SetForeground(clBlue);
        Word->SetBackground(clWhite);
        Number = new TkxHighLightAttributes("Number");
        Number->SetForeground(clRed);
        Number->SetBackground(clWhite);
        Number->SetStyle({fsBold});
        Space = new TkxHighLightAttributes("Space");
        Space->SetForeground(clGreen);
        Space->SetBackground(clWhite);
        Hash = new TkxHighLightAttributes("Hash");
        Hash->SetForeground(clPurple);
        Hash->SetBackground(clNone);
        AddAttribute(Word);
        AddAttribute(Number);
        AddAttribute(Space);
        AddAttribute(Hash);
    }
    // Only role 0 is answered, with Space. The tests below change its background to change the one
    // the editor uses behind tokens without their own and behind the rest of the line.
    TkxHighLightAttributes* GetRoleAttribute(int Index) const override {
        return Index == 0 ? Space : nullptr;
    }
    std::string GetLanguageName() const override { return "Test"; }
    void ExportToken() override {}
    bool GetEol() const override { return FPos >= int(FLine.size()); }
    // No state passes from one line to the next, so each line is scanned by itself and the range
    // setters can stay empty.
    TkxRange GetRange() const override { return nullptr; }
    std::string GetToken() const override {
        return FLine.substr(size_t(FPos), size_t(FEnd - FPos));
    }
    // A null result has two sources, the end of the line and an '@' token. GetEol has to be
    // checked first, because the character at FPos is read next.
    TkxHighLightAttributes* GetTokenAttribute() const override {
        if (GetEol())
            return nullptr;
        char c = FLine[size_t(FPos)];
        if (c == '@')
            return nullptr;
        return c == ' ' ? Space : c == '#' ? Hash : isdigit((unsigned char)c) ? Number : Word;
    }
    int GetTokenKind() const override { return 0; }
    int GetTokenPos() const override { return FPos; }
    void Next() override {
        FPos = FEnd;
        Scan();
    }
    // Setting FEnd to 0 makes Next start at position 0, so the first token is ready without a
    // further call. An empty line is at its end at once.
    void SetLine(const std::string& NewValue, int) override {
        FLine = NewValue;
        FEnd = 0;
        Next();
    }
    void SetExportLine(const std::string&) override {}
    void SetRange(TkxRange) override {}
    void ResetRange() override {}

    // Public, so that a test can change colours after the editor is open.
    TkxHighLightAttributes *Word, *Number, *Space, *Hash;

private:
    // Neighbouring characters of one class form a token. The cast is needed because isdigit is
    // undefined for negative char values.
    static int Class(char C) {
        return C == ' ' ? 0 : C == '#' ? 1 : isdigit((unsigned char)C) ? 2 : C == '@' ? 4 : 3;
    }
    // Finds the end of the token that starts at FPos; the token is the half-open range from FPos
    // to FEnd. "ab 12" gives 0-2, 2-3 and 3-5. Class 1 is not extended, so "##" is two tokens. At
    // the end of the line nothing moves, and FPos and FEnd stay equal.
    void Scan() {
        if (GetEol())
            return;
        int cls = Class(FLine[size_t(FPos)]);
        FEnd = FPos + 1;
        while (FEnd < int(FLine.size()) && Class(FLine[size_t(FEnd)]) == cls && cls != 1)
            ++FEnd;
    }
    std::string FLine;
    int FPos = 0;
    int FEnd = 0;
};

} // namespace

class EditorRunTest : public EditorPaintTest {
protected:
    // Hides the base version and keeps to a single row, so the expected pieces describe one line.
    // The base call replaces the editor before the highlighter is replaced, so an old editor does
    // not outlive the highlighter it uses.
    void Open(const std::string& Text) {
        EditorPaintTest::Open(Text, 10, 1);
        Highlighter = std::make_unique<TTestHighlighter>(nullptr);
        Edit->SetHighLighter(Highlighter.get());
    }
    // The editor goes first because it refers to the highlighter. Left to the destructors the
    // order would be the reverse, as members of the derived fixture are destroyed before those of
    // the base.
    void TearDown() override {
        Edit.reset();
        Highlighter.reset();
    }
    std::unique_ptr<TTestHighlighter> Highlighter;
};

// The test highlighter uses bold, so cells are measured bold: 9 pixels.
TEST_F(EditorRunTest, TokensThatLookAlikeShareOneRunAndSpacesJoinTheRunBefore) {
    // Three cells of 9 pixels take "ab " from 32 to 59. The blanks leave no green in the result,
    // since each is drawn in the colours of the word or number before it. The last piece has no
    // characters and fills the rest of the row.
    Open("ab 12 cd\r\n");
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,59,16) \"ab \" blue/white at 32,0\n"
                           "font bold\n"
                           "text (59,0,86,16) \"12 \" red/white at 59,0\n"
                           "font normal\n"
                           "text (86,0,104,16) \"cd\" blue/white at 86,0\n"
                           "text (104,0,112,16) \"\" blue/white\n");
}

TEST_F(EditorRunTest, APartlySelectedRunIsCutAtTheSelection) {
    Open("ab 12 cd\r\n");
    // With 9-pixel cells, columns 2 to 5 run from x = 41 to 68, which cuts both the "ab " and the
    // "12 " run. The selection is still two pieces, because the number needs the bold font even
    // where the colours agree.
    Select(Point(2, 1), Point(5, 1));
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,41,16) \"ab\" blue/white at 32,0\n"
                           "text (41,0,59,16) \"b \" yellow/navy at 41,0\n"
                           "font bold\n"
                           "text (59,0,68,16) \"12\" yellow/navy at 59,0\n"
                           "text (68,0,86,16) \"2 \" red/white at 68,0\n"
                           "font normal\n"
                           "text (86,0,104,16) \"cd\" blue/white at 86,0\n"
                           "text (104,0,112,16) \"\" blue/white\n");
}

TEST_F(EditorRunTest, AWhollySelectedOrSpecialLineJoinsTokensOfOneStyle) {
    Open("ab#cd 12\r\n");
    // Three colours, one style: one run; the bold number stays apart.
    Select(Point(1, 1), Point(3, 1), smLine);
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,86,16) \"ab#cd \" yellow/navy at 32,0\n"
                           "font bold\n"
                           "text (86,0,104,16) \"12\" yellow/navy at 86,0\n"
                           "text (104,0,112,16) \"\" yellow/navy\n");
    // Equal ends in normal mode select nothing, so the second painting shows the special colours
    // alone.
    Select(Point(1, 1), Point(1, 1), smNormal);
    TSpecialLines special;
    special.Line = 1;
    Edit->OnSpecialLineColors = TSpecialLineColorsEvent::Bind<&TSpecialLines::OnColors>(&special);
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,86,16) \"ab#cd \" white/red at 32,0\n"
                           "font bold\n"
                           "text (86,0,104,16) \"12\" white/red at 86,0\n"
                           "text (104,0,112,16) \"\" white/red\n");
}

TEST_F(EditorRunTest, ATokenWithoutBackgroundIsDrawnOnTheEditorBackground) {
    Open("#a\r\n");
    // Silver sets the editor background apart from the white of the words. It shows up behind '#',
    // whose own background is clNone, and behind the rest of the row.
    Highlighter->Space->SetBackground(clSilver);
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,41,16) \"#\" purple/silver at 32,0\n"
                           "font normal\n"
                           "text (41,0,50,16) \"a\" blue/white at 41,0\n"
                           "text (50,0,112,16) \"\" blue/silver\n");
}

TEST_F(EditorRunTest, ATokenWithoutAttributeTakesTheLinesOwnColours) {
    // The '@@' token directly follows a red bold number, so a colour or font left over from it
    // would be visible. The blank after it joins its run, giving three cells from 59 to 86.
    Open("ab1@@ cd\r\n");
    Highlighter->Space->SetBackground(clSilver); // the editor background
    // The font's black on the editor background, not the colours of a run painted before.
    EXPECT_EQ(PaintText(), "font normal\n"
                           "font normal\n"
                           "text (32,0,50,16) \"ab\" blue/white at 32,0\n"
                           "font bold\n"
                           "text (50,0,59,16) \"1\" red/white at 50,0\n"
                           "font normal\n"
                           "text (59,0,86,16) \"@@ \" black/silver at 59,0\n"
                           "font normal\n"
                           "text (86,0,104,16) \"cd\" blue/white at 86,0\n"
                           "text (104,0,112,16) \"\" blue/silver\n");
}

TEST_F(EditorRunTest, TheUnrealScriptHighlighterColoursItsTokens) {
    // Calls the base Open for a wider window without the test highlighter. The 15 characters take
    // 15 * 9 = 135 pixels and end at 167, inside the width of 192.
    EditorPaintTest::Open("var int X; // c\r\n", 20, 1);
    TUnrealScriptParser2 parser(nullptr);
    parser.KeyAttri->SetForeground(clBlue);
    parser.KeyAttri->SetStyle({fsBold});
    parser.CommentAttri->SetForeground(clGray);
    parser.SymbolAttri->SetForeground(clNavy);
    parser.IdentifierAttri->SetForeground(clBlack);
    // One background for the five attributes keeps the parser's defaults out of the expected
    // pieces.
    for (TkxHighLightAttributes* a : {parser.KeyAttri, parser.CommentAttri, parser.SymbolAttri,
                                      parser.IdentifierAttri, parser.SpaceAttri})
        a->SetBackground(clWhite);
    Edit->SetHighLighter(&parser);
    std::string p = PaintText();
    // The parser is a local object, so it is detached before it goes out of scope; the editor
    // lives on until the fixture is torn down.
    Edit->SetHighLighter(nullptr);
    EXPECT_EQ(p, "font normal\n"
                 "font bold\n"
                 "text (32,0,104,16) \"var int \" blue/white at 32,0\n"
                 "font normal\n"
                 "text (104,0,113,16) \"X\" black/white at 104,0\n"
                 "font normal\n"
                 "text (113,0,131,16) \"; \" navy/white at 113,0\n"
                 "font normal\n"
                 "text (131,0,167,16) \"// c\" gray/white at 131,0\n"
                 "text (167,0,192,16) \"\" gray/white\n");
}

TEST_F(EditorPaintTest, InvalidationRectangles) {
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += "x\r\n";
    Open(text); // 3 lines of 16 pixels, 112 wide, gutter 30
    Edit->SetTopLine(2);
    struct TCase {
        const char* Name;
        std::function<void()> Do;
        std::vector<TRect> Expected;
    };
    const TCase cases[] = {
        {"all text", [&] { Edit->InvalidateLines(-1, -1); }, {Rect(30, 0, 112, 48)}},
        {"lines 5..3", [&] { Edit->InvalidateLines(5, 3); }, {Rect(30, 16, 112, 64)}},
        {"above the window", [&] { Edit->InvalidateLines(1, 1); }, {}},
        {"whole gutter", [&] { Edit->InvalidateGutterLines(-1, -1); }, {Rect(0, 0, 30, 48)}},
        {"gutter of line 2", [&] { Edit->InvalidateGutterLines(2, 2); }, {Rect(0, 0, 30, 16)}},
        {"line 3", [&] { Edit->InvalidateLine(3); }, {Rect(0, 16, 112, 32)}},
        {"line 1", [&] { Edit->InvalidateLine(1); }, {}},
        {"line 6", [&] { Edit->InvalidateLine(6); }, {}},
        {"a mark moving from line 3 to 4",
         [&] {
             TMark* m = new TMark(Edit.get());
             m->SetLine(3);
             m->SetVisible(true);
             Edit->Marks()->Add(m);
             // Drops what creating and adding the mark invalidated, so that only the move is
             // compared: first the gutter of the old line, then that of the new one.
             Window->ClearRecord();
             m->SetLine(4);
         },
         {Rect(0, 16, 30, 32), Rect(0, 32, 30, 48)}},
    };
    // The cases share one editor and run in order. Clearing before each one removes the rectangles
    // left by Open, SetTopLine and the case before.
    for (const TCase& c : cases) {
        Window->ClearRecord();
        c.Do();
        std::vector<TRect> got;
        for (const auto& inv : Window->Invalidations)
            got.push_back(inv.R);
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

namespace {

// Remembers the longest line it was given to tokenize.
class TLineLengthParser : public TUnrealScriptParser2 {
public:
    using TUnrealScriptParser2::TUnrealScriptParser2;
    void SetLine(const std::string& NewValue, int LineNumber) override {
        Longest = std::max(Longest, NewValue.size());
        TUnrealScriptParser2::SetLine(NewValue, LineNumber);
    }
    size_t Longest = 0;
};

} // namespace

// A long line is tokenized for painting up to the last visible column only, and the token
// that the right edge cuts keeps the colour it has whole: a keyword is known by all of its
// letters, a string by its opening quote.
TEST_F(EditorPaintTest, ALongLineIsPaintedFromItsStartToTheRightEdgeOnly) {
    struct TCase {
        const char* Name;
        std::string Cut;
        const char* Colour;
    };
    const TCase cases[] = {
        {"keyword", "defaultproperties", "blue/white"},
        {"identifier", "defaultpropertiesX", "black/white"},
        {"string", "\"a b c d e f g h\"", "red/white"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The token starts in the window's last five columns.
        std::string line = "x = 1;  " + c.Cut + " " + std::string(300000, 'y');
        Open(line + "\r\n", 12, 1);
        TLineLengthParser parser(nullptr);
        parser.KeyAttri->SetForeground(clBlue);
        parser.StringAttri->SetForeground(clRed);
        parser.IdentifierAttri->SetForeground(clBlack);
        for (TkxHighLightAttributes* a :
             {parser.KeyAttri, parser.StringAttri, parser.IdentifierAttri, parser.SymbolAttri,
              parser.SpaceAttri, parser.NumberAttri})
            a->SetBackground(clWhite);
        Edit->SetHighLighter(&parser);
        parser.Longest = 0;
        std::string p = PaintText();
        Edit->SetHighLighter(nullptr);
        EXPECT_LT(parser.Longest, 100u);
        // The piece in the last columns, where the token starts.
        size_t at = p.find("text (96,0,128,16) ");
        ASSERT_NE(at, std::string::npos) << p;
        std::string piece = p.substr(at, p.find('\n', at) - at);
        EXPECT_NE(piece.find(c.Colour), std::string::npos) << piece;
    }
}

namespace {

// Cannot take a line up inside it, so that every line is painted from its start.
class TFromStartParser : public TUnrealScriptParser2 {
public:
    using TUnrealScriptParser2::TUnrealScriptParser2;
    bool SetLineFrom(std::string_view, int, int, TkxRange) override { return false; }
};

// A window of 40 columns on a long line of code with tabs, strings and block comments,
// scrolled to Left; what it paints. TParser: the highlighter.
template <typename TParser = TUnrealScriptParser2> class TLongLineWindowOf {
public:
    explicit TLongLineWindowOf(const std::string& Text) {
        for (TkxHighLightAttributes* a :
             {Parser.KeyAttri, Parser.StringAttri, Parser.CommentAttri, Parser.IdentifierAttri,
              Parser.SymbolAttri, Parser.SpaceAttri, Parser.NumberAttri})
            a->SetBackground(clWhite);
        Parser.StringAttri->SetForeground(clRed);
        Parser.CommentAttri->SetForeground(clGray);
        Parser.KeyAttri->SetForeground(clBlue);
        Edit.Font()->SetHeight(-16);
        Edit.SetTabWidth(4);
        Edit.SetText(Text);
        Edit.SetHighLighter(&Parser);
        Edit.SetBounds(0, 0, 32 + 40 * 8, 2 * 16);
        Edit.HandleNeeded();
        Window = THeadlessBackend::WindowOf(&Edit);
    }
    ~TLongLineWindowOf() { Edit.SetHighLighter(nullptr); }
    std::string PaintAt(int Left) {
        Edit.SetLeftColumn(Left);
        return Pieces(Window->Paint(Rect(32, 0, Edit.ClientWidth(), Edit.ClientHeight())));
    }
    TParser Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    THeadlessWindow* Window = nullptr;
};

using TLongLineWindow = TLongLineWindowOf<>;

std::string LongCodeText() {
    const std::string piece = "\tx = \"a /* b\"; /* c\t*/ y = 'n'; Foo(1.5);  defaultproperties ";
    std::string line;
    while (line.size() < 200000)
        line += piece;
    return "first\r\n" + line + "\r\nlast\r\n";
}

} // namespace

// A long line is painted from a place remembered near the first visible column; what shows
// is what painting it from its start shows, scrolled anywhere, after an edit too.
TEST(EditorLongLinePaint, APaintFromARememberedPlaceShowsWhatAPaintFromTheStartShows) {
    const std::string text = LongCodeText();
    // Within the column limit, which the line's bytes set.
    const int lefts[] = {1, 70001, 150003, 180000, 190001};
    TLongLineWindow window(text);
    std::vector<std::string> scrolledRight;
    for (int left : lefts)
        scrolledRight.push_back(window.PaintAt(left));
    for (size_t i = std::size(lefts); i-- > 0;) {
        SCOPED_TRACE(lefts[i]);
        EXPECT_EQ(window.PaintAt(lefts[i]), scrolledRight[i]) << "scrolled back";
        TLongLineWindow fresh(text);
        EXPECT_EQ(fresh.PaintAt(lefts[i]), scrolledRight[i]) << "in a new window";
    }
    // Keys near the end of the line keep what was remembered before them, and only that (a
    // place is remembered every 16384 columns: the last one, at column 180224, is byte 171775
    // with the tabs before it).
    window.Edit.SetCaretPoint(Point(171760, 2));
    for (char c : std::string("/* \"qq"))
        window.Edit.ProcessCommand(ecChar, c, nullptr);
    window.Edit.ProcessCommand(ecDeleteLastChar, '\0', nullptr);
    for (int left : {150003, 180000, 180226, 180233, 180240, 180247, 180254, 180261, 190001}) {
        SCOPED_TRACE(left);
        TLongLineWindow fresh(window.Edit.GetText());
        EXPECT_EQ(window.PaintAt(left), fresh.PaintAt(left)) << "after the keys";
    }
}

namespace {

// A long line of random pieces of code: strings and names with escapes, comments of both
// kinds, brackets, tabs; with Sparse, one such piece in a hundred among plain code, so that
// a key can change how the scanner sees much of the line after it.
std::string RandomLongLine(std::mt19937& Random, size_t Bytes, bool Sparse) {
    static const char* const pieces[] = {
        "\tx = \"a /* b\"; ",
        "/* c\t*/ ",
        "y = 'n\\'m'; ",
        "Foo(1.5);  ",
        "defaultproperties ",
        "{ ",
        "} ",
        "/** d ",
        "*/ ",
        "s = \"q\\\"r\"; ",
        "a/b ",
        "\"\"\"t\" ",
        "\t\t",
        "// e ",
        "if (x) ",
        "\"open ",
    };
    std::string line;
    while (line.size() < Bytes)
        line += Sparse && Random() % 100 ? "Foo(x + 1.5);\t" : pieces[Random() % std::size(pieces)];
    return line;
}

// The ranges stored for the lines of Edit against a scan of every line from the top.
std::string CheckStoredRanges(TkxCustomEdit& Edit) {
    TUnrealScriptParser2 fresh(nullptr);
    fresh.ResetRange();
    for (int i = 0; i < Edit.LineCount(); ++i) {
        if (Edit.Lines()->GetObject(i) != fresh.GetRange())
            return "the stored range of line " + std::to_string(i + 1) + " is not a fresh scan's";
        fresh.SetLine(Edit.Lines()->Ref(i), i);
        fresh.SkipToLineEnd();
    }
    return "";
}

} // namespace

// Random keys on long lines of code: after each, the ranges are those of a scan from the top
// and the window, scrolled near the key or far from it, shows what a paint of every line from
// its start shows.
TEST(EditorLongLinePaint, RandomKeysOnLongLinesKeepRangesAndColoursExact) {
    const char* const typed[] = {"/*", "*/", "\"", "'", "//", "\\", " ", "x{", "}\t"};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Under odd seeds the second long line is the last of the text.
        std::string text = "first\r\n" + RandomLongLine(random, 120000, seed % 2 == 0) + "\r\n" +
                           RandomLongLine(random, 60000, seed % 3 == 0) +
                           (seed % 2 ? "" : "\r\nlast */ x\r\n");
        TLongLineWindow window(text);
        window.Edit.SetBounds(0, 0, 32 + 40 * 8, 4 * 16);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(step);
            int y = 2 + int(random() % 2);
            int length = int(window.Edit.Lines()->LineView(y - 1).size());
            int x = 1 + int(random() % size_t(length + 1));
            window.Edit.SetCaretPoint(Point(x, y));
            int kind = int(random() % 4);
            if (kind == 0)
                window.Edit.ProcessCommand(ecDeleteLastChar, '\0', nullptr);
            else if (kind == 1)
                window.Edit.ProcessCommand(ecDeleteChar, '\0', nullptr);
            else if (kind == 2 && window.Edit.CanUndo())
                window.Edit.Undo();
            else
                for (const char* c = typed[random() % std::size(typed)]; *c; ++c)
                    window.Edit.ProcessCommand(ecChar, *c, nullptr);
            ASSERT_EQ(CheckStoredRanges(window.Edit), "");
            TLongLineWindowOf<TFromStartParser> fresh(window.Edit.GetText());
            fresh.Edit.SetBounds(0, 0, 32 + 40 * 8, 4 * 16);
            int top = 1 + int(random() % 2);
            window.Edit.SetTopLine(top);
            fresh.Edit.SetTopLine(top);
            // Within the column limit of either window, which the lines' bytes set.
            int limit = int(std::min(window.Edit.Lines()->LineView(1).size(),
                                     window.Edit.Lines()->LineView(2).size())) -
                        50;
            for (int left :
                 {std::clamp(x - 20, 1, limit), std::clamp(x + int(random() % 50000), 1, limit),
                  1 + int(random() % size_t(limit))})
                ASSERT_EQ(window.PaintAt(left), fresh.PaintAt(left)) << "at column " << left;
        }
    }
}
