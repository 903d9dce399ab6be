// After every change the window, as the editor's paints of what it invalidated left it, shows
// what a fresh paint of the whole window shows: a table of single changes from a few starting
// views, and random sequences of changes under fixed seeds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "editor/kxHighlighter.h"
#include "editor/kxSupportClasses.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/SysUtils.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/WindowRaster.h"

namespace {

// Forty lines of code with tabs, strings and lines wider than the window, and one block
// comment over lines 21 to 23.
std::string SampleText() {
    const char* code[] = {
        "class Spawner extends Actor placeable;",
        "",
        "var() config int MaxMonsters, WaveSize;",
        "var float NextSpawnTime; // seconds",
        "function PostBeginPlay() { Super.PostBeginPlay(); SetTimer(1.0, true); }",
        "\tlocal int i;\tlocal string S;",
        "    S = \"spawned\" $ i @ 'Name';",
        "defaultproperties { MaxMonsters=64 WaveSize=8 bHidden=True }",
    };
    // These replace the lines with indexes 20 to 22. The opener and the closer stand on different
    // lines, so the middle line is a comment purely because of the line before it, and a change at
    // either end alters how other lines are coloured.
    const char* comment[] = {"/* The waves: each one spawns", "\tWaveSize monsters,",
                             "\tthen waits. */"};
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(i >= 20 && i < 23 ? comment[i - 20] : code[i % 8]) + "\r\n";
    return text;
}

// Texts that lines are changed to: comment openers and closers change the lines after them.
const char* const Snippets[] = {
    "var int Count;",
    "/* opens a comment",
    "closes it */ x = 1;",
    "\tlocal float F;\t// tabs",
    "S = \"a string\" $ 12;",
    "",
    "function Tick(float Delta) { Super.Tick(Delta); LastTick = Delta * 2.5; }",
    "// a line comment",
};

// The main window's colours and styles: keywords bold, so the cell is measured bold.
void Style(TUnrealScriptParser2& P) {
    // The colours differ from one kind of token to the next, so a row left painted with an
    // outdated kind differs from a fresh paint. The TScreen constructor and AttachHighlighter both
    // call this, so a highlighter made again later starts out looking like the first.
    P.CommentAttri->SetForeground(clGray);
    P.CommentAttri->SetStyle({fsItalic});
    P.KeyAttri->SetForeground(clBlue);
    P.KeyAttri->SetStyle({fsBold});
    P.NumberAttri->SetForeground(clPurple);
    P.StringAttri->SetForeground(clRed);
    P.SymbolAttri->SetForeground(clNavy);
}

// An editor in a window that ends in a part of a cell and a part of a line, with its raster.
struct TScreen {
    // Font, text, highlighter and size are set before HandleNeeded asks for the window, and Window
    // is looked up after that. The window starts with the focus, so the steps that take the focus
    // away have something to change.
    TScreen() {
        Highlighter = std::make_unique<TUnrealScriptParser2>(nullptr);
        Style(*Highlighter);
        Edit = std::make_unique<TkxCustomEdit>(nullptr);
        TFont font;
        font.SetName("Courier New");
        font.SetHeight(-16);
        Edit->SetFont(&font);
        Edit->SetText(SampleText());
        Edit->SetHighLighter(Highlighter.get());
        Edit->SetRightEdge(14);
        Edit->SetBounds(0, 0, 197, 101);
        Edit->HandleNeeded();
        Window = THeadlessBackend::WindowOf(Edit.get());
        Window->Focus(true);
    }
    // The raster starts from the screen as it is now.
    void StartRaster() { Raster = std::make_unique<TWindowRaster>(*Window); }
    // Indexes into this list count from 0, while TopLine and the points of the caret and the
    // selection count from 1. The steps convert between the two, so check which one a call takes
    // before adding a step.
    TkxEditList& Lines() { return *Edit->Lines(); }
    int Last() { return Edit->LineCount() - 1; }
    // After a detach the old highlighter is still held here and goes back with whatever colours
    // earlier steps gave it. After a destroy the pointer is null, so a new one is made and styled
    // before the editor gets it.
    void AttachHighlighter() {
        if (!Highlighter) {
            Highlighter = std::make_unique<TUnrealScriptParser2>(nullptr);
            Style(*Highlighter);
        }
        Edit->SetHighLighter(Highlighter.get());
    }
    // The mark is set up completely before Add, so the editor's list receives it with its line and
    // glyph in place. Nothing here deletes it.
    void AddMark(int Line, int Glyph) {
        auto* mark = new TMark(Edit.get());
        mark->SetLine(Line);
        mark->SetImageIndex(Glyph);
        mark->SetInternalImage(true);
        mark->SetVisible(true);
        Edit->Marks()->Add(mark);
    }

    // Members are destroyed in reverse order: the raster first, since it was built on the window,
    // then the editor, then the highlighter the editor may still be attached to. Keep this order
    // when adding members.
    std::unique_ptr<TUnrealScriptParser2> Highlighter;
    std::unique_ptr<TkxCustomEdit> Edit;
    // Borrowed from the editor once HandleNeeded has run; it is not deleted here.
    THeadlessWindow* Window = nullptr;
    // Empty until StartRaster, which has to run before the first comparison.
    std::unique_ptr<TWindowRaster> Raster;
};

// Do gets the screen as an argument instead of capturing one, so the same step can run again on
// another screen. Name is what a failure prints.
struct TStep {
    std::string Name;
    std::function<void(TScreen&)> Do;
    // The default lets the table of single changes leave this out. RunSteps reads it; the test of
    // single changes compares after each change without looking at it.
    bool Check = true; // compare with a fresh paint afterwards
};

// ---- single changes ------------------------------------------------------------------------

struct TStart {
    // A view to start from. Do runs before StartRaster, so the prepared screen is where the raster
    // begins and the comparison is about the change that follows.
    const char* Name;
    std::function<void(TScreen&)> Do;
};

const TStart Starts[] = {
    {"at the top", [](TScreen&) {}},
    {"scrolled to the comment, with a selection",
     [](TScreen& S) {
         S.Edit->SetTopLine(19);
         S.Edit->SetLeftColumn(4);
         S.Edit->SetSelectionStart(Point(3, 20));
         S.Edit->SetSelectionEnd(Point(12, 22));
     }},
    {"line numbers, marks and a column selection",
     [](TScreen& S) {
         S.Edit->Gutter()->SetShowLineNumbers(true);
         S.AddMark(3, 2);
         S.AddMark(4, 5);
         S.Edit->SetTopLine(2);
         S.Edit->SetSelectionMode(smColumn);
         S.Edit->SetSelectionStart(Point(2, 3));
         S.Edit->SetSelectionEnd(Point(6, 5));
     }},
};

// The steps are built anew at each call and work out their lines when they run, so one table
// serves all the starts. A step may alter nothing visible in some start, such as a normal mode
// that is already set; the window must still match then.
std::vector<TStep> SingleChanges() {
    auto top = [](TScreen& S) { return S.Edit->TopLine() - 1; }; // 0-based
    return {
        // The text.
        {"Put a visible line", [=](TScreen& S) { S.Lines().Put(top(S) + 1, "x = 1; // new"); }},
        {"Put opening a comment", [=](TScreen& S) { S.Lines().Put(top(S) + 1, "/* open"); }},
        {"Put no longer closing the comment", [](TScreen& S) { S.Lines().Put(22, "\tthen"); }},
        {"Put on the first line", [](TScreen& S) { S.Lines().Put(0, "/* the first"); }},
        {"Put below the window", [](TScreen& S) { S.Lines().Put(S.Last(), "/* last"); }},
        {"Insert on the first line", [](TScreen& S) { S.Lines().Insert(0, "/* first"); }},
        {"Insert in the window", [=](TScreen& S) { S.Lines().Insert(top(S) + 2, "/* in"); }},
        {"Insert below the window", [](TScreen& S) { S.Lines().Insert(30, "var int Y;"); }},
        {"Delete the first line", [](TScreen& S) { S.Lines().Delete(0); }},
        {"Delete in the window", [=](TScreen& S) { S.Lines().Delete(top(S) + 1); }},
        {"Delete the last line", [](TScreen& S) { S.Lines().Delete(S.Last()); }},
        {"Add a line", [](TScreen& S) { S.Lines().Add("/* appended"); }},
        {"Clear", [](TScreen& S) { S.Lines().Clear(); }},
        {"Set a short text", [](TScreen& S) { S.Edit->SetText("a\r\n\tb\r\n"); }},
        {"Two changes in one update",
         [=](TScreen& S) {
             // The deletion moves the line just put: with the first line at the top, index 3 is
             // changed and index 1 deleted, so the new text ends at index 2. What is repainted at
             // EndUpdate has to cover both changes.
             S.Lines().BeginUpdate();
             S.Lines().Put(top(S) + 3, "changed");
             S.Lines().Delete(top(S) + 1);
             S.Lines().EndUpdate();
         }},
        {"A scroll inside an update",
         [=](TScreen& S) {
             // The line changes first and the view moves afterwards, still inside the update. With
             // the first line at the top, index 4 is the fifth row when it changes and the third
             // row once the view has moved by two, so a row remembered from before the scroll
             // would be the wrong one.
             S.Lines().BeginUpdate();
             S.Lines().Put(top(S) + 4, "changed before the scroll");
             S.Edit->SetTopLine(S.Edit->TopLine() + 2);
             S.Lines().EndUpdate();
         }},
        // The highlighter.
        {"Comment colour", [](TScreen& S) { S.Highlighter->CommentAttri->SetForeground(clGreen); }},
        {"Keywords no longer bold", [](TScreen& S) { S.Highlighter->KeyAttri->SetStyle({}); }},
        {"White space background",
         [](TScreen& S) { S.Highlighter->SpaceAttri->SetBackground(clYellow); }},
        {"Detach the highlighter", [](TScreen& S) { S.Edit->SetHighLighter(nullptr); }},
        {"Destroy the highlighter", [](TScreen& S) { S.Highlighter.reset(); }},
        // The view.
        {"One line down", [](TScreen& S) { S.Edit->SetTopLine(S.Edit->TopLine() + 1); }},
        {"One line up", [](TScreen& S) { S.Edit->SetTopLine(S.Edit->TopLine() - 1); }},
        {"Four lines down", [](TScreen& S) { S.Edit->SetTopLine(S.Edit->TopLine() + 4); }},
        {"A page down", [](TScreen& S) { S.Edit->PerformScroll(true, SB_PAGEDOWN, 0); }},
        {"To the end", [](TScreen& S) { S.Edit->PerformScroll(true, SB_BOTTOM, 0); }},
        {"Wheel down", [](TScreen& S) { S.Edit->PerformMouseWheel(-120, {}, 50, 50); }},
        {"One column right", [](TScreen& S) { S.Edit->SetLeftColumn(S.Edit->LeftColumn() + 1); }},
        {"Back to column 1", [](TScreen& S) { S.Edit->SetLeftColumn(1); }},
        {"A page right", [](TScreen& S) { S.Edit->PerformScroll(false, SB_PAGERIGHT, 0); }},
        {"The caret far down and right", [](TScreen& S) { S.Edit->SetCaretPoint(Point(60, 33)); }},
        {"A narrower, taller window", [](TScreen& S) { S.Window->Resize(150, 140); }},
        // The selection.
        {"Select in a line",
         [=](TScreen& S) {
             // Points count lines from 1, so top(S) + 2 is the second visible row, the same line
             // that Put(top(S) + 1) reaches by its index.
             S.Edit->SetSelectionStart(Point(2, top(S) + 2));
             S.Edit->SetSelectionEnd(Point(9, top(S) + 2));
         }},
        {"Extend the selection over lines",
         [=](TScreen& S) { S.Edit->SetSelectionEnd(Point(4, top(S) + 5)); }},
        {"Collapse the selection", [](TScreen& S) { S.Edit->SetSelectionStart(Point(1, 1)); }},
        {"Select all", [](TScreen& S) { S.Edit->SelectAll(); }},
        {"Line mode", [](TScreen& S) { S.Edit->SetSelectionMode(smLine); }},
        {"Normal mode", [](TScreen& S) { S.Edit->SetSelectionMode(smNormal); }},
        {"Hide the selection and lose the focus",
         [](TScreen& S) {
             // One change made of two parts, compared after both. The window had the focus since
             // the TScreen constructor, so losing it here is a real change.
             S.Edit->SetHideSelection(true);
             S.Window->Focus(false);
         }},
        // The look.
        {"Line numbers", [](TScreen& S) { S.Edit->Gutter()->SetShowLineNumbers(true); }},
        {"No line numbers", [](TScreen& S) { S.Edit->Gutter()->SetShowLineNumbers(false); }},
        {"Gutter colour", [](TScreen& S) { S.Edit->Gutter()->SetColor(clAqua); }},
        {"Gutter width", [](TScreen& S) { S.Edit->Gutter()->SetWidth(45); }},
        {"Gutter hidden", [](TScreen& S) { S.Edit->Gutter()->SetVisible(false); }},
        {"Leading zeros", [](TScreen& S) { S.Edit->Gutter()->SetLeadingZeros(true); }},
        {"Numbers from zero", [](TScreen& S) { S.Edit->Gutter()->SetZeroStart(true); }},
        {"A larger font",
         [](TScreen& S) {
             // The same face as in TScreen with a height of -20 instead of -16, so the size of the
             // cells changes under text, gutter and selection together.
             TFont font;
             font.SetName("Courier New");
             font.SetHeight(-20);
             S.Edit->SetFont(&font);
         }},
        {"Font colour", [](TScreen& S) { S.Edit->Font()->SetColor(clMaroon); }},
        {"Extra line spacing", [](TScreen& S) { S.Edit->SetExtraLineSpacing(3); }},
        {"Negative line spacing", [](TScreen& S) { S.Edit->SetExtraLineSpacing(-30); }},
        {"Tab width 3", [](TScreen& S) { S.Edit->SetTabWidth(3); }},
        {"Right edge further right", [](TScreen& S) { S.Edit->SetRightEdge(17); }},
        {"Right edge colour", [](TScreen& S) { S.Edit->SetRightEdgeColor(clRed); }},
        {"Selected colours",
         [](TScreen& S) {
             // Both colours change before the comparison, so the second repaint must not leave
             // rows that show just the first.
             S.Edit->SelectedColor()->SetBackground(clGreen);
             S.Edit->SelectedColor()->SetForeground(clWhite);
         }},
        {"Editor colour", [](TScreen& S) { S.Edit->SetColor(clSilver); }},
        {"Add a mark", [=](TScreen& S) { S.AddMark(top(S) + 2, 7); }},
        {"Move the marks down",
         [](TScreen& S) {
             // Of the starts, only the one with line numbers adds marks. In the other two the list
             // is empty, the loop does nothing and the window has to stay as it was.
             for (int i = 0; i < S.Edit->Marks()->Count(); ++i)
                 S.Edit->Marks()->Items(i)->SetLine(S.Edit->Marks()->Items(i)->Line() + 1);
         }},
        {"Mark glyphs hidden",
         [](TScreen& S) { S.Edit->BookMarkOptions()->SetGlyphsVisible(false); }},
        {"Mark margin", [](TScreen& S) { S.Edit->BookMarkOptions()->SetLeftMargin(6); }},
    };
}

} // namespace

TEST(EditorRepaint, EachChangeRepaintsWhatItAlters) {
    for (const TStart& start : Starts)
        for (const TStep& change : SingleChanges()) {
            // A new screen for each pair of start and change, so nothing a change leaves behind
            // reaches the next one. EXPECT rather than ASSERT lets the rest of the table run after
            // a failure.
            TScreen screen;
            start.Do(screen);
            screen.StartRaster();
            change.Do(screen);
            EXPECT_TRUE(screen.Raster->MatchesFreshPaint()) << start.Name << ": " << change.Name;
        }
}

// ---- random sequences --------------------------------------------------------------------------

namespace {

// Draws steps from a seed; each step carries the values drawn for it, so that the same
// steps replay on a fresh editor.
class TStepSource {
public:
    // The standard fixes the numbers std::mt19937 gives for a seed, and Pick reduces them with a
    // plain remainder, so a seed names the same steps on each platform. A standard distribution
    // would not promise that.
    explicit TStepSource(unsigned Seed) : FRandom(Seed) {}

    // Next comes before the draw for Check, and this order is part of what a seed means: adding,
    // removing or moving a draw changes the sequences of all the seeds.
    std::vector<TStep> Steps(int Count) {
        std::vector<TStep> steps;
        for (int i = 0; i < Count; ++i) {
            TStep step = Next();
            // Two steps in three are compared. The others let changes pile up, so that a
            // comparison also covers the joint effect of several steps.
            step.Check = Pick(3) != 0;
            steps.push_back(std::move(step));
        }
        return steps;
    }

private:
    // Gives 0 to N - 1, so N must be above zero. The remainder is taken unsigned, which keeps the
    // result from being negative.
    int Pick(int N) { return int(FRandom() % unsigned(N)); }

    // A line the list has when the step runs (the count changes as steps go): a row of the
    // view half of the time, else anywhere in the text.
    struct TLine {
        bool InView;
        int Drawn;
        int Of(TScreen& S) const {
            // For example, Drawn = 21 in the view with TopLine 5 gives 4 + 21 % 8 = 9. With 40
            // lines that is index 9; if earlier steps left 6 lines it wraps to 3. The remainder
            // needs a list of at least one line.
            int line = InView ? S.Edit->TopLine() - 1 + Drawn % 8 : Drawn;
            return line % S.Edit->LineCount();
        }
        // Names the rule and not the line it gives, because the line depends on the view and the
        // count at the time the step runs.
        std::string Name() const {
            return InView ? "view row " + std::to_string(Drawn % 8)
                          : "line " + std::to_string(Drawn) + " mod count";
        }
    };
    // The parts of a braced list are evaluated from left to right, so the two draws keep their
    // order with any compiler.
    TLine Line() { return {Pick(2) == 0, Pick(1000)}; }

    // Each value a case might use is drawn before the switch, whether or not that case uses it. A
    // step therefore takes nine draws here and one more for Check, and changing what one case does
    // with its values leaves the later steps of a seed as they are.
    TStep Next() {
        int a = Pick(1000), b = Pick(1000);
        TLine line = Line(), other = Line();
        std::string text = Snippets[Pick(int(std::size(Snippets)))];
        const TColor colors[] = {clRed, clGreen, clNavy, clYellow, clWhite, clSilver};
        TColor color = colors[Pick(6)];
        std::string quoted = "\"" + text + "\"";
        // Pick gives 0 to 23. Cases 0 and 1 share Put, making it twice as likely as the other
        // kinds, and 23 falls to the default. A new case needs a larger bound, which changes what
        // the seeds produce.
        switch (Pick(24)) {
        case 0:
        case 1:
            return {"Put " + quoted + " at " + line.Name(),
                    [=](TScreen& S) { S.Lines().Put(line.Of(S), text); }};
        case 2:
            return {"Insert " + quoted + " at " + line.Name(),
                    [=](TScreen& S) { S.Lines().Insert(line.Of(S), text); }};
        case 3:
            return {"Delete " + line.Name(), [=](TScreen& S) { S.Lines().Delete(line.Of(S)); }};
        case 4:
            return {"Add " + quoted, [=](TScreen& S) { S.Lines().Add(text); }};
        case 5:
            return {"In one update: put " + quoted + " at " + line.Name() + ", TopLine by " +
                        std::to_string(a % 5 - 2) + ", delete " + other.Name(),
                    [=](TScreen& S) {
                        // The line to put is worked out before the scroll and the line to delete
                        // after it, so a view row in the second counts from the new top line.
                        S.Lines().BeginUpdate();
                        S.Lines().Put(line.Of(S), text);
                        S.Edit->SetTopLine(S.Edit->TopLine() + a % 5 - 2);
                        S.Lines().Delete(other.Of(S));
                        S.Lines().EndUpdate();
                    }};
        case 6:
            // The range 0 to 44 goes below the first line and beyond the forty the text starts
            // with, so requests outside the text are part of the sequences.
            return {"TopLine " + std::to_string(a % 45),
                    [=](TScreen& S) { S.Edit->SetTopLine(a % 45); }};
        case 7:
            return {"TopLine by " + std::to_string(a % 9 - 4),
                    [=](TScreen& S) { S.Edit->SetTopLine(S.Edit->TopLine() + a % 9 - 4); }};
        case 8:
            return {"LeftColumn " + std::to_string(a % 30 + 1),
                    [=](TScreen& S) { S.Edit->SetLeftColumn(a % 30 + 1); }};
        case 9:
            return {"Caret to " + std::to_string(a % 70) + "," + std::to_string(b % 45),
                    [=](TScreen& S) { S.Edit->SetCaretPoint(Point(a % 70, b % 45)); }};
        case 10:
            return {"Wheel " + std::to_string(a % 5 - 2) + " notches",
                    [=](TScreen& S) { S.Edit->PerformMouseWheel((a % 5 - 2) * 120, {}, 50, 50); }};
        case 11:
            return {"Select from " + std::to_string(a % 25 + 1) + "," + std::to_string(a % 40 + 1) +
                        " to " + std::to_string(b % 25 + 1) + "," + std::to_string(b % 40 + 1),
                    [=](TScreen& S) {
                        S.Edit->SetSelectionStart(Point(a % 25 + 1, a % 40 + 1));
                        S.Edit->SetSelectionEnd(Point(b % 25 + 1, b % 40 + 1));
                    }};
        case 12:
            return {"Selection mode " + std::to_string(a % 3),
                    [=](TScreen& S) { S.Edit->SetSelectionMode(TSelectionMode(a % 3)); }};
        case 13:
            return {"Attribute " + std::to_string(a % 9) + " foreground " +
                        Format("0x%06X", unsigned(color)),
                    [=](TScreen& S) {
                        // An earlier step may have destroyed the highlighter; this step then does
                        // nothing. If it is merely detached, its colour changes while the editor
                        // no longer shows it.
                        if (S.Highlighter)
                            S.Highlighter->GetAttribute(a % 9)->SetForeground(color);
                    }};
        case 14:
            return {"Keywords " + std::string(a % 2 ? "bold" : "plain"), [=](TScreen& S) {
                        if (S.Highlighter)
                            S.Highlighter->KeyAttri->SetStyle(a % 2 ? TFontStyles{fsBold}
                                                                    : TFontStyles{});
                    }};
        case 15:
            return {"Detach the highlighter", [](TScreen& S) { S.Edit->SetHighLighter(nullptr); }};
        case 16:
            // The editor is not told to detach first, so this covers a highlighter that goes away
            // while in use. A second destroy resets an empty pointer, which does nothing.
            return {"Destroy the highlighter", [](TScreen& S) { S.Highlighter.reset(); }};
        case 17:
            return {"Attach a highlighter", [](TScreen& S) { S.AttachHighlighter(); }};
        case 18:
            return {std::string("Line numbers ") + (a % 2 ? "on" : "off") +
                        (b % 2 ? ", auto-sized" : ""),
                    [=](TScreen& S) {
                        S.Edit->Gutter()->SetShowLineNumbers(a % 2);
                        S.Edit->Gutter()->SetAutoSize(b % 2);
                    }};
        case 19:
            return {"Add a mark at line " + std::to_string(a % 45 + 1),
                    [=](TScreen& S) { S.AddMark(a % 45 + 1, b % 10); }};
        case 20:
            return {"Extra line spacing " + std::to_string(a % 7 - 2),
                    [=](TScreen& S) { S.Edit->SetExtraLineSpacing(a % 7 - 2); }};
        case 21:
            return {"Resize to " + std::to_string(120 + a % 120) + "x" +
                        std::to_string(60 + b % 90),
                    [=](TScreen& S) { S.Window->Resize(120 + a % 120, 60 + b % 90); }};
        case 22:
            return {"Tab width " + std::to_string(a % 9),
                    [=](TScreen& S) { S.Edit->SetTabWidth(a % 9); }};
        default:
            return {std::string("Selection hidden, focus ") + (a % 2 ? "gained" : "lost"),
                    [=](TScreen& S) {
                        // None of the random steps turns this off again, so from here on the focus
                        // matters to how the selection looks.
                        S.Edit->SetHideSelection(true);
                        S.Window->Focus(a % 2);
                    }};
        }
    }

    std::mt19937 FRandom;
};

// Runs the first Count steps on a fresh editor, comparing with a fresh paint after the steps
// that ask for it and after the last one. The message of the first comparison that fails,
// or "" when all pass.
std::string RunSteps(const std::vector<TStep>& Steps, size_t Count) {
    // Each call begins with a new screen, and the steps carry their own values, so a shorter
    // prefix repeats exactly what the longer run did up to that point.
    TScreen screen;
    screen.StartRaster();
    for (size_t i = 0; i < Count; ++i) {
        Steps[i].Do(screen);
        // The last step is compared even if it does not ask for it. A prefix can therefore show a
        // failure at a step that the full run passes over.
        if (!Steps[i].Check && i + 1 < Count)
            continue;
        ::testing::AssertionResult same = screen.Raster->MatchesFreshPaint();
        if (!same)
            return Format("after step %zu: %s", i + 1, same.message());
    }
    return "";
}

// Marks the compared steps by the same condition as RunSteps, last step included. The two have to
// change together, or the listing would misstate where the comparisons were.
std::string Listing(const std::vector<TStep>& Steps, size_t Count) {
    std::string s;
    for (size_t i = 0; i < Count; ++i)
        s += Format("  %zu. %s%s\n", i + 1, Steps[i].Name.c_str(),
                    Steps[i].Check || i + 1 == Count ? "  [compared]" : "");
    return s;
}

} // namespace

TEST(EditorRepaint, RandomSequencesRepaintWhatTheyAlter) {
    const unsigned seeds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    for (unsigned seed : seeds) {
        std::vector<TStep> steps = TStepSource(seed).Steps(60);
        // The full run comes first because it is enough for a seed that passes. Only a failing
        // seed pays for the replays, up to 1 + 2 + ... + 60 = 1830 steps.
        if (RunSteps(steps, steps.size()).empty())
            continue;
        // The shortest prefix that fails on its own.
        for (size_t count = 1; count <= steps.size(); ++count) {
            // Prefixes are tried from the shortest up, each on a new screen. The last one is the
            // full sequence that has just failed, so the search ends there at the latest.
            std::string failure = RunSteps(steps, count);
            if (failure.empty())
                continue;
            ADD_FAILURE() << "seed " << seed << ": the shortest failing prefix has " << count
                          << " steps:\n"
                          << Listing(steps, count) << failure;
            // One report for a seed is enough; the loop then goes on to the next seed.
            break;
        }
    }
}
