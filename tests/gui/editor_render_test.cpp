// The editor in a real Qt window (offscreen), rendered to images: selection colours per
// text cell, the right-edge line, the overwrite caret block and a window that settles.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/EditorWindow.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"

namespace {

// A form filled by one editor is shown with fixed colours, changed through setters, key clicks or
// scroll bars, and then judged mostly by its pixels. Render() first lets pending events run and
// then paints the viewport into an image, so a test's change is visible in what it reads. CellLeft
// and LineTop turn text positions into pixels from the editor's own metrics, so the tests need no
// fixed font width. Anything that depends on focus, timers or a new window is awaited with
// WaitFor, as it isn't ready when the setter returns.
const QRgb White = qRgb(255, 255, 255);
const QRgb Navy = qRgb(0, 0, 128);
const QRgb Silver = qRgb(192, 192, 192);

// The selection's navy differs from both the white background and the black text, so counting
// exact pixels tells a selected cell from a plain one. Paints goes up with each OnPaint, which
// lets a test see whether the editor still repaints.
class TEditorForm : public TForm {
public:
    explicit TEditorForm(TComponent* AOwner) : TForm(AOwner) {
        Editor = new TkxCustomEdit(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        Editor->SetColor(clWhite);
        Editor->Font()->SetColor(clBlack);
        Editor->Font()->SetHeight(-16);
        Editor->SelectedColor()->SetBackground(clNavy);
        Editor->SelectedColor()->SetForeground(clYellow);
        Editor->OnPaint = TPaintEvent::FromFunction([this](TObject*, TCanvas*) { ++Paints; });
    }
    TkxCustomEdit* Editor;
    int Paints = 0;
};

class QtEditorRender : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setCursorFlashTime(0); // no blinking: the caret stays on
        Form = new TEditorForm(Application);
        Form->SetClientSize(1000, 400);
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
        Form->Editor->SetText(text);
        Edit = Form->Editor;
        // A fatal failure inside a helper returns from that helper alone. The macro makes SetUp
        // stop as well, so Window isn't fetched from a form that failed to show.
        ASSERT_NO_FATAL_FAILURE(ShowEditorForm(Form, Edit, Viewport));
        Window = QtWidgetOf(Form);
    }
    void TearDown() override { DestroyEditorForms(); }
    QImage Render() {
        QCoreApplication::processEvents();
        // grab() paints the widget afresh instead of reading the screen. RGB32 gives opaque
        // pixels, which compare equal to the qRgb constants.
        return Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Columns count from 1, so column 37 starts 36 cells right of the text origin. LeftColumn
    // isn't subtracted here: TextOrigin has to carry the sideways scroll, as the test with columns
    // near 3000 needs.
    int CellLeft(int Column) const { return (Column - 1) * Edit->CellWidth() + Edit->TextOrigin(); }
    // Every cell of lines 1..Lines and columns First..Last: a selected one shows the
    // selection background and no white, any other one the reverse.
    void ExpectSelectedCells(const QImage& Image, int Lines, int First, int Last,
                             const std::function<bool(int, int)>& Selected) {
        int cw = Edit->CellWidth();
        int lh = Edit->LineHeight();
        for (int line = 1; line <= Lines; ++line)
            for (int column = First; column <= Last; ++column) {
                int left = CellLeft(column);
                int top = LineTop(line);
                // Count the cell's background pixels of each kind.
                int navy = 0, white = 0;
                for (int y = top; y < top + lh; ++y)
                    for (int x = left; x < left + cw; ++x) {
                        QRgb p = Image.pixel(x, y);
                        navy += p == Navy;
                        white += p == White;
                    }
                // The limits are uneven on purpose: a glyph covers part of its cell, so the right
                // background needs just over half of the pixels, while a single pixel of the wrong
                // one fails. Cells passed in must lie inside the image.
                if (Selected(line, column)) {
                    EXPECT_EQ(white, 0) << "line " << line << " column " << column;
                    EXPECT_GT(navy, cw * lh / 2) << "line " << line << " column " << column;
                } else {
                    EXPECT_EQ(navy, 0) << "line " << line << " column " << column;
                    EXPECT_GT(white, cw * lh / 2) << "line " << line << " column " << column;
                }
            }
    }
    int LineTop(int Line) const { return (Line - Edit->TopLine()) * Edit->LineHeight(); }

    TEditorForm* Form = nullptr;
    QWidget* Window = nullptr;
    QWidget* Viewport = nullptr;
    TkxCustomEdit* Edit = nullptr;
};

} // namespace

TEST_F(QtEditorRender, SelectedCellsAndOnlyTheyHaveTheSelectionColours) {
    struct {
        TSelectionMode Mode;
        std::function<bool(int, int)> Selected; // line, column
    } cases[] = {
        {smNormal,
         [](int Line, int Column) {
             return (Line == 2 && Column >= 5) || Line == 3 || (Line == 4 && Column < 12);
         }},
        {smColumn,
         [](int Line, int Column) { return Line >= 2 && Line <= 4 && Column >= 5 && Column < 12; }},
        {smLine, [](int Line, int) { return Line >= 2 && Line <= 4; }},
    };
    for (const auto& c : cases) {
        Edit->SetSelectionMode(c.Mode);
        // Both ends are set again after the mode, so no case depends on the selection the one
        // before it left.
        Edit->SetSelectionStart(Point(5, 2));
        Edit->SetSelectionEnd(Point(12, 4));
        SCOPED_TRACE(int(c.Mode));
        ExpectSelectedCells(Render(), 6, 1, 70, c.Selected);
    }
}

TEST_F(QtEditorRender, ASelectionMadeByKeysShowsInEachModeTheKeysSwitchTo) {
    Edit->SetFocus();
    // The widget is looked up once, which holds as long as nothing in the test makes the editor
    // recreate its window.
    QWidget* keys = QtWidgetOf(Edit);
    auto press = [keys](uint16_t Vk, TShiftState Shift, int Times = 1) {
        for (int i = 0; i < Times; ++i)
            ClickKey(keys, UsKey(Vk, Shift));
    };
    // From column 5 of line 2 to column 12 of line 4.
    press(VK_DOWN, {});
    press(VK_RIGHT, {}, 4);
    press(VK_DOWN, {ssShift}, 2);
    press(VK_RIGHT, {ssShift}, 7);
    ASSERT_EQ(Edit->SelectionStart(), Point(5, 2));
    ASSERT_EQ(Edit->SelectionEnd(), Point(12, 4));
    struct {
        uint16_t Key;
        std::function<bool(int, int)> Selected; // line, column
    } cases[] = {
        {'C',
         [](int Line, int Column) { return Line >= 2 && Line <= 4 && Column >= 5 && Column < 12; }},
        {'L', [](int Line, int) { return Line >= 2 && Line <= 4; }},
        {'N',
         [](int Line, int Column) {
             return (Line == 2 && Column >= 5) || Line == 3 || (Line == 4 && Column < 12);
         }},
    };
    // The cases share one selection and are not reset between them, so each switch must keep both
    // ends. Normal mode comes last to show that the way back from line mode restores the columns.
    for (const auto& c : cases) {
        press(c.Key, {ssCtrl, ssShift});
        SCOPED_TRACE(std::string("Ctrl+Shift+") + char(c.Key));
        ExpectSelectedCells(Render(), 6, 1, 70, c.Selected);
    }
}

TEST_F(QtEditorRender, TheTailOfALineOf3000CharactersScrollsIntoViewAndSelects) {
    const std::string tail = "tail-end";
    // 2992 x's come before the eight characters of the tail, which therefore fill columns 2993 to
    // 3000.
    const std::string line = std::string(3000 - tail.size(), 'x') + tail;
    Edit->SetText(line + "\r\n" + line + "\r\n");
    QCoreApplication::processEvents();
    auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Edit));
    QScrollBar* hbar = area->horizontalScrollBar();
    hbar->triggerAction(QAbstractSlider::SliderToMaximum);
    // With 100 visible columns, for example, the last page would start at 2902 and end at 3001,
    // the caret's place after the last character.
    int last = Edit->LeftColumn() + Edit->VisibleColumnCount() - 1;
    EXPECT_EQ(last, 3001) << "the last page ends just past the line";
    EXPECT_EQ(hbar->value(), Edit->LeftColumn());
    // The tail's eight characters, selected as a column block over both lines.
    Edit->SetSelectionMode(smColumn);
    Edit->SetSelectionStart(Point(2993, 1));
    Edit->SetSelectionEnd(Point(3001, 2));
    ExpectSelectedCells(Render(), 3, Edit->LeftColumn(), last, [](int Line, int Column) {
        return Line <= 2 && Column >= 2993 && Column <= 3000;
    });
}

TEST_F(QtEditorRender, TheRightEdgeIsOnePixelAtColumn80) {
    // Leaves room for the edge and for the pixel to its right, which is read below.
    ASSERT_GT(Edit->VisibleColumnCount(), 82);
    QImage image = Render();
    // This is the left side of column 81, so the edge lies directly after 80 full cells. The text
    // ends before it, which leaves plain background on both sides.
    int x = 80 * Edit->CellWidth() + Edit->TextOrigin();
    // Every line of the window, below the text too (lines are 65 characters long).
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.pixel(x, y), Silver) << "y " << y;
        ASSERT_EQ(image.pixel(x - 1, y), White) << "y " << y;
        ASSERT_EQ(image.pixel(x + 1, y), White) << "y " << y;
    }
}

TEST_F(QtEditorRender, TheOverwriteCaretBlockCoversOneCell) {
    Edit->SetInsertMode(false);
    Edit->SetCaretPoint(Point(37, 2)); // the space between the digits and the capitals
    Edit->SetFocus();
    // Focus and the caret arrive through events, so an image taken at once could lack the block.
    ASSERT_TRUE(WaitFor([&] { return Edit->EditState().Contains(esCaretShown); }));
    QImage on = Render();
    TkxEditorOptions options = Edit->GetOptions();
    // The option goes in before the caret is hidden, so that the second image differs from the
    // first by the caret alone.
    options.Include(kxeoNoCaret);
    Edit->SetOptions(options);
    Edit->HideTextCaret();
    QImage off = Render();
    // Exactly the block differs: one cell wide, the line height less two, one pixel down.
    QRect block(CellLeft(37), LineTop(2) + 1, Edit->CellWidth(), Edit->LineHeight() - 2);
    // Starts as a null rectangle, which a union ignores, and grows into the bounds of the
    // differing pixels. One stray pixel elsewhere would stretch it beyond the block.
    QRect changed;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    EXPECT_EQ(changed, block);
    // The cell holds a space, so its centre is background without the caret and no glyph can be
    // mistaken for the block.
    EXPECT_EQ(off.pixel(block.center()), White);
    EXPECT_NE(on.pixel(block.center()), White);
}

TEST_F(QtEditorRender, TheCaretBlinks) {
    // SetUp turned blinking off, so the rate has to be set before the new caret is made. Qt counts
    // a whole cycle: 200 ms is about 100 shown and 100 hidden.
    QApplication::setCursorFlashTime(200);
    Edit->SetInsertCaret(ctBlock); // a new caret, blinking at the new rate
    Edit->SetCaretPoint(Point(37, 2));
    Edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Edit->EditState().Contains(esCaretShown); }));
    // The block over the space between the digits and the capitals: black while it shows.
    QPoint middle(CellLeft(37) + Edit->CellWidth() / 2, LineTop(2) + Edit->LineHeight() / 2);
    auto caretOn = [&] { return Render().pixel(middle) != White; };
    // Each sample repaints the window, as the blink's own repaints do.
    EXPECT_TRUE(WaitFor([&] { return !caretOn(); }));
    EXPECT_TRUE(WaitFor(caretOn));
    EXPECT_TRUE(WaitFor([&] { return !caretOn(); }));
}

TEST_F(QtEditorRender, RecreatingTheWindowKeepsTheBounds) {
    QWidget* client = qobject_cast<QMainWindow*>(Window)->centralWidget();
    // Looks up the widget on each call because the steps below replace it. Qt's geometry and the
    // editor's own bounds are both compared, since one could be right while the other is stale.
    auto filling = [&] {
        QWidget* widget = QtWidgetOf(Edit);
        TRect bounds = Rect(Edit->GetLeft(), Edit->GetTop(), Edit->GetLeft() + Edit->GetWidth(),
                            Edit->GetTop() + Edit->GetHeight());
        return widget && widget->geometry() == client->rect() &&
               bounds == Rect(0, 0, client->width(), client->height());
    };
    ASSERT_TRUE(WaitFor(filling));
    struct TStep {
        const char* Name;
        std::function<void()> Do;
    };
    // Each step sets a value unlike the last one for that property, because the loop expects a new
    // window every time.
    const TStep steps[] = {
        {"no scroll bars", [&] { Edit->SetScrollBars(ssNone); }},
        {"no border", [&] { Edit->SetBorderStyle(bsNone); }},
        {"vertical bar", [&] { Edit->SetScrollBars(ssVertical); }},
        {"border", [&] { Edit->SetBorderStyle(bsSingle); }},
        {"horizontal bar", [&] { Edit->SetScrollBars(ssHorizontal); }},
        {"both bars", [&] { Edit->SetScrollBars(ssBoth); }},
    };
    for (const TStep& s : steps) {
        // Kept for comparing addresses and not to be dereferenced after the step, which replaces
        // the widget.
        QWidget* old = QtWidgetOf(Edit);
        s.Do();
        ASSERT_NE(QtWidgetOf(Edit), old) << s.Name;
        EXPECT_TRUE(WaitFor(filling)) << s.Name;
        // The view is measured on the new window's client area.
        QWidget* viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Edit))->viewport();
        EXPECT_TRUE(WaitFor([&] {
            // The integer division drops a line that is cut off at the bottom: a height of 390
            // with lines of 18 counts 21.
            return Edit->VisibleLineCount() == viewport->height() / Edit->LineHeight();
        })) << s.Name;
        EXPECT_EQ(Edit->ClientWidth(), viewport->width()) << s.Name;
    }
}

TEST_F(QtEditorRender, AnIdleWindowStopsPainting) {
    Edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); }));
    // Gives the paints that showing and focusing cause time to finish before the count is taken.
    // The caret adds none later, as SetUp turned its blinking off.
    QTest::qWait(100);
    int before = Form->Paints;
    QTest::qWait(300);
    EXPECT_EQ(Form->Paints, before);
}

TEST_F(QtEditorRender, ScrollBarsCarryTheViewAndTheirActionsScroll) {
    auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Edit));
    QScrollBar* vbar = area->verticalScrollBar();
    Edit->SetText("one line\r\n");
    QCoreApplication::processEvents();
    ASSERT_TRUE(vbar->isVisible());
    EXPECT_FALSE(vbar->isEnabled()) << "one line fits the window: disabled, not hidden";
    std::string more;
    for (int i = 0; i < 200; ++i)
        more += "line\r\n";
    Edit->SetText(more);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vbar->isEnabled());
    // The bar's value is the top line itself, counted from 1: a step goes from 1 to 2, a page adds
    // the visible lines, and the minimum returns to 1.
    vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Edit->TopLine(), 2);
    vbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Edit->TopLine(), 2 + Edit->VisibleLineCount());
    EXPECT_EQ(vbar->value(), Edit->TopLine());
    vbar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Edit->TopLine(), 1);
}

// What the window shows after scrolls (moved pixels plus the bands painted anew) equals a
// fresh paint of the whole view.
TEST_F(QtEditorRender, ScrolledPixelsEqualAFreshPaint) {
    std::string text;
    // The number and the changing run of equals signs make neighbouring lines differ, so pixels
    // moved by a wrong distance can't match by chance.
    for (int i = 1; i <= 300; ++i)
        text += "line " + std::to_string(i) + " \"s\" // c " + std::string(size_t(i % 50), '=') +
                "\r\n";
    Edit->SetText(text);
    Edit->Gutter()->SetShowLineNumbers(true);
    QCoreApplication::processEvents();
    // Reads what the window really has on screen, cut down to the viewport. Render() would repaint
    // it all and so hide a band that scrolling left wrong.
    auto shown = [&] {
        QCoreApplication::processEvents();
        QPoint at = Viewport->mapTo(Window, QPoint(0, 0));
        QImage screen = Window->screen()->grabWindow(Window->winId()).toImage();
        return screen.copy(QRect(at, Viewport->size())).convertToFormat(QImage::Format_RGB32);
    };
    struct TStep {
        const char* Name;
        std::function<void()> Do;
    };
    const TStep steps[] = {
        {"wheel down", [&] { Edit->PerformMouseWheel(-120, {}, 5, 5); }},
        {"line down", [&] { Edit->PerformScroll(true, SB_LINEDOWN, 0); }},
        {"line up", [&] { Edit->PerformScroll(true, SB_LINEUP, 0); }},
        {"page down", [&] { Edit->PerformScroll(true, SB_PAGEDOWN, 0); }},
        {"top line minus 5", [&] { Edit->SetTopLine(Edit->TopLine() - 5); }},
    };
    int top = Edit->TopLine();
    for (const TStep& s : steps) {
        s.Do();
        // A step that didn't scroll would make the comparison below pass without testing anything.
        ASSERT_NE(Edit->TopLine(), top) << s.Name;
        top = Edit->TopLine();
        EXPECT_TRUE(shown() == Render()) << s.Name;
    }
}

// A key beside a bracket whose partner is further than a key searches: the real timer finds
// the pair between events, and then both cells are drawn in the bracket colour.
TEST_F(QtEditorRender, AFarBracketPairIsDrawnOnceTheIdleLoopFoundIt) {
    Edit->SetText("(\r\n" + std::string(size_t(TkxCustomEdit::BracketSearchInKey) + 100, 'x') +
                  "\r\n)\r\n");
    Edit->SetBracketColor(clYellow);
    Edit->SetCaretPoint(Point(1, 1));
    // The match must be known before the key, or its being unknown afterwards would say nothing
    // about the key.
    ASSERT_TRUE(WaitFor([&] { return Edit->BracketMatchKnown(); }));
    Edit->SetFocus();
    // The typed letter pushes the opening bracket from column 1 to column 2 and leaves the caret
    // beside it.
    ClickKey(QtWidgetOf(Edit), UsKey('A', {}));
    EXPECT_FALSE(Edit->BracketMatchKnown()) << "the key left the search to the idle loop";
    ASSERT_TRUE(WaitFor([&] { return Edit->BracketMatchKnown(); }));
    QImage image = Render();
    auto yellowIn = [&](int Column, int Line) {
        int yellow = 0;
        for (int y = LineTop(Line); y < LineTop(Line) + Edit->LineHeight(); ++y)
            for (int x = CellLeft(Column); x < CellLeft(Column) + Edit->CellWidth(); ++x)
                yellow += image.pixel(x, y) == qRgb(255, 255, 0);
        return yellow;
    };
    EXPECT_GT(yellowIn(2, 1), 0) << "the bracket after the typed a";
    EXPECT_GT(yellowIn(1, 3), 0) << "its partner";
    // Column 1 now holds the letter, so yellow here would be left from the bracket's old place.
    EXPECT_EQ(yellowIn(1, 1), 0);
}
