// The editor's mouse in the real Qt window (offscreen): wheel and touchpad events, a
// selection dragged to another place, a double click on a word, and the buttons a release
// reports.
#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <utility>
#include <vector>

#include "editor/kxCustomEdit.h"
#include "support/EditorWindow.h"

namespace {

class QtEditorMouse : public TQtEditorTest {
protected:
    // Lines long enough to scroll sideways, enough of them to scroll down.
    void OpenLongLines() {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += std::string(200, 'x') + "\r\n";
        Edit->SetText(text);
    }
    void Wheel(QPoint Angle, Qt::KeyboardModifiers Modifiers = {}, QPoint Pixels = {}) {
        QPoint at = At(3, 3);
        QWheelEvent e(at, Viewport->mapToGlobal(at), Pixels, Angle, Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport, &e);
    }
    void Select(TPoint Anchor, TPoint Active) {
        Edit->SetCaretPoint(Active);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
};

} // namespace

TEST_F(QtEditorMouse, WheelsScrollLinesAndColumnsAndTouchpadsAddUp) {
    int lines = QApplication::wheelScrollLines();
    struct {
        const char* Name;
        QPoint Angle;
        Qt::KeyboardModifiers Modifiers;
        QPoint Pixels;
        int Events;
        int TopLine, LeftColumn; // from 50, 50
    } cases[] = {
        {"a notch down", {0, -120}, {}, {}, 1, 50 + lines, 50},
        {"a notch up", {0, 120}, {}, {}, 1, 50 - lines, 50},
        {"a sideways notch", {-120, 0}, {}, {}, 1, 50, 50 + lines},
        {"Shift with the wheel", {0, -120}, Qt::ShiftModifier, {}, 1, 50, 50 + lines},
        // A touchpad's third of a notch, three times, scrolls as far as a notch.
        {"touchpad steps", {0, -40}, {}, {0, -5}, 3, 50 + lines, 50},
    };
    for (const auto& c : cases) {
        OpenLongLines();
        Edit->SetTopLine(50);
        Edit->SetLeftColumn(50);
        for (int i = 0; i < c.Events; ++i)
            Wheel(c.Angle, c.Modifiers, c.Pixels);
        EXPECT_EQ(Edit->TopLine(), c.TopLine) << c.Name;
        EXPECT_EQ(Edit->LeftColumn(), c.LeftColumn) << c.Name;
    }
}

TEST_F(QtEditorMouse, ASelectionDraggedWithTheMouseMovesThere) {
    struct {
        const char* Name;
        const char* Text;
        TPoint Anchor, Active;
        TSelectionMode Mode;
        TPoint Press, Drop;
        const char* After;
    } cases[] = {
        {"a run of text", "abc def\r\n", {1, 1}, {4, 1}, smNormal, {2, 1}, {8, 1}, " defabc"},
        // Beside a column block on one of its lines is outside its rectangle.
        {"a column block beside itself",
         "abcdefghijkl\r\nabcdefghijkl\r\nabcdefghijkl\r\n",
         {2, 1},
         {5, 3},
         smColumn,
         {2, 1},
         {10, 2},
         "aefghijkl|aefghibcd|bcd|bcdjkl|aefghijkl"},
        // Whole lines that end the text stay whole, before the line they land on.
        {"the last lines onto the first",
         "one\r\ntwo\r\nthree\r\n",
         {1, 2},
         {6, 3},
         smLine,
         {1, 2},
         {2, 1},
         "two|three|one"},
    };
    for (const auto& c : cases) {
        Edit->SetText(c.Text);
        Edit->SetSelectionMode(c.Mode);
        Select(c.Anchor, c.Active);
        int d = QApplication::startDragDistance();
        QPoint press = At(c.Press.X, c.Press.Y);
        QTest::mousePress(Viewport, Qt::LeftButton, {}, press);
        // Past the press's drag distance, then past the drag's own.
        QTest::mouseMove(Viewport, press + QPoint(d, 0));
        QTest::mouseMove(Viewport, press + QPoint(2 * d, 0));
        ASSERT_TRUE(Edit->Dragging()) << c.Name;
        EXPECT_EQ(Viewport->cursor().shape(), Qt::DragMoveCursor) << c.Name;
        QTest::mouseMove(Viewport, At(c.Drop.X, c.Drop.Y));
        QTest::mouseRelease(Viewport, Qt::LeftButton, {}, At(c.Drop.X, c.Drop.Y));
        EXPECT_EQ(Lines(), c.After) << c.Name;
        EXPECT_FALSE(Edit->Dragging()) << c.Name;
        EXPECT_EQ(Edit->UndoList()->Count(), 2) << c.Name << ": the deletion and the insertion";
        EXPECT_EQ(Viewport->cursor().shape(), Qt::IBeamCursor) << c.Name;
        Edit->SetSelectionMode(smNormal);
        Edit->ClearUndoHistory();
    }
}

TEST_F(QtEditorMouse, ADoubleClickSelectsTheWordUnderThePointer) {
    Edit->SetText("one two three\r\n");
    QPoint at = At(6, 1);
    QCursor::setPos(Viewport->mapToGlobal(at));
    // As Qt delivers a double click: a click, then the double click and its release.
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(Viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(Edit->SelectionStart(), Point(5, 1));
    EXPECT_EQ(Edit->SelectionEnd(), Point(8, 1));
    EXPECT_EQ(Edit->GetSelText(), "two");
}

TEST_F(QtEditorMouse, AReleaseCountsTheButtonItReleases) {
    Edit->SetText("abc\r\n");
    std::vector<TShiftState> ups;
    Edit->OnMouseUp = TMouseEvent::FromFunction(
        [&](TObject*, TMouseButton, TShiftState Shift, int, int) { ups.push_back(Shift); });
    // Qt's release no longer holds the button among those down.
    for (auto [button, modifiers] : {std::pair{Qt::RightButton, Qt::NoModifier},
                                     std::pair{Qt::LeftButton, Qt::ShiftModifier}}) {
        QPoint at = At(2, 1);
        QMouseEvent press(QEvent::MouseButtonPress, at, Viewport->mapToGlobal(at), button, button,
                          modifiers);
        QApplication::sendEvent(Viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Viewport->mapToGlobal(at), button,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(Viewport, &release);
    }
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[0], (TShiftState{ssRight}));
    EXPECT_EQ(ups[1], (TShiftState{ssLeft, ssShift}));
}
