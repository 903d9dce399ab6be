// A comment opened by keys at the top of a long source in the real window: what the window
// shows is in the comment's colour at once, also where the rescan has not yet been, and the
// rest of the rescan runs from the real timer between events.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/EditorWindow.h"
#include "support/GuiTest.h"

namespace {

class QtDeferredRanges : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setCursorFlashTime(0);
        Form = new THighlightedEditorWindow(Application);
        Form->SetClientSize(800, 300);
        std::string text;
        for (int i = 0; i < 60000; ++i)
            text += "var int X" + std::to_string(i) + ";\r\n";
        Form->Editor->SetText(text);
        Edit = Form->Editor;
        ASSERT_NO_FATAL_FAILURE(ShowEditorForm(Form, Edit, Viewport));
    }
    void TearDown() override { DestroyEditorForms(); }
    // The text area's pixels drawn in black and in red (the cores of the glyphs), the
    // caret's cell left out.
    void CountInk(int& Black, int& Red) {
        QImage image = Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TPoint caret = Edit->CaretPoint();
        const int caretX = (caret.X - 1) * Edit->CellWidth() + Edit->TextOrigin();
        const int caretY = (caret.Y - Edit->TopLine()) * Edit->LineHeight();
        Black = Red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = Edit->TextOrigin(); x < image.width(); ++x) {
                if (y >= caretY && y < caretY + Edit->LineHeight() && x >= caretX - 3 &&
                    x < caretX + 3)
                    continue;
                QColor c = image.pixelColor(x, y);
                Black += c.red() < 90 && c.green() < 90 && c.blue() < 90;
                Red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
            }
    }
    THighlightedEditorWindow* Form = nullptr;
    QWidget* Viewport = nullptr;
    TkxCustomEdit* Edit = nullptr;
};

} // namespace

TEST_F(QtDeferredRanges, WhatTheWindowShowsIsRightBeforeAndAfterTheRescanEnds) {
    int black = 0, red = 0;
    CountInk(black, red);
    ASSERT_GT(black, 100) << "the code is drawn in black";
    EXPECT_EQ(red, 0);

    QTest::keyClicks(Viewport, "/*");
    ASSERT_EQ(Edit->Lines()->Get(0).substr(0, 2), "/*");
    EXPECT_FALSE(Edit->RangesComplete()) << "the lines far below wait for the timer";
    CountInk(black, red);
    EXPECT_EQ(black, 0) << "every line shown is in the comment";
    EXPECT_GT(red, 100);

    // The real timer ends the rescan between events.
    EXPECT_TRUE(WaitFor([&] { return Edit->RangesComplete(); }));
    TUnrealScriptParser2 fresh(nullptr);
    fresh.ResetRange();
    for (int i = 0; i < Edit->LineCount(); ++i) {
        ASSERT_EQ(Edit->Lines()->GetObject(i), fresh.GetRange()) << "line " << i + 1;
        fresh.SetLine(Edit->Lines()->Get(i), i);
        fresh.SkipToLineEnd();
    }

    // The comment taken out again, then straight to the end, where the rescan has not been.
    QTest::keyClick(Viewport, Qt::Key_Backspace);
    ASSERT_EQ(Edit->Lines()->Get(0).substr(0, 2), "/v");
    ASSERT_FALSE(Edit->RangesComplete());
    QTest::keyClick(Viewport, Qt::Key_End, Qt::ControlModifier);
    ASSERT_GT(Edit->TopLine(), 59000);
    CountInk(black, red);
    EXPECT_GT(black, 100);
    EXPECT_EQ(red, 0) << "the last lines are out of the comment";
}
