// Lines inserted and deleted by keys in the real window (offscreen): the lines below keep
// their pixels, moved, and only what changed is painted anew; what the window then shows
// equals a fresh paint of the whole view, also where the change recolours the lines below.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/EditorWindow.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"

namespace {

// Keywords, strings and comments each in a colour of their own, with line numbers and the
// right edge, so that every part of a row is drawn.
class TColouredForm : public THighlightedEditorWindow {
public:
    explicit TColouredForm(TComponent* AOwner) : THighlightedEditorWindow(AOwner) {
        Parser->CommentAttri->SetBackground(clYellow);
        Parser->KeyAttri->SetForeground(clBlue);
        Parser->StringAttri->SetForeground(clGreen);
        Editor->Gutter()->SetShowLineNumbers(true);
        Editor->SetRightEdge(60);
    }
};

// The area of the paints the viewport receives.
class TPaintProbe : public QObject {
public:
    long Pixels = 0;
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(E)->region())
                Pixels += long(r.width()) * r.height();
        return false;
    }
};

class QtLineMoves : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setCursorFlashTime(0); // no blinking: the caret stays on
        Form = new TColouredForm(Application);
        Form->SetClientSize(900, 400);
        std::string text;
        for (int i = 1; i <= 200; ++i)
            text += "    local int X" + std::to_string(i) + "; s = \"str\" $ X; // note\r\n";
        // A line whose "/" and "*" a line break parts: until then the comment it opens
        // colours every line below.
        text.insert(text.find("    local int X8;"), "    x = 1 /* y = (2);\r\n");
        Form->Editor->SetText(text);
        Edit = Form->Editor;
        ASSERT_NO_FATAL_FAILURE(ShowEditorForm(Form, Edit, Viewport));
        Window = QtWidgetOf(Form);
        Viewport->installEventFilter(&Probe);
    }
    void TearDown() override {
        Viewport->removeEventFilter(&Probe);
        DestroyEditorForms();
    }
    // What the window shows: its backing store's pixels.
    QImage Shown() {
        QCoreApplication::processEvents();
        QPoint at = Viewport->mapTo(Window, QPoint(0, 0));
        QImage screen = Window->screen()->grabWindow(Window->winId()).toImage();
        return screen.copy(QRect(at, Viewport->size())).convertToFormat(QImage::Format_RGB32);
    }
    // A paint of the whole view from scratch.
    QImage Fresh() { return Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Press(uint16_t Vk, TShiftState Shift = {}) {
        ClickKey(Viewport, UsKey(Vk, Shift));
        QCoreApplication::processEvents();
    }

    TColouredForm* Form = nullptr;
    QWidget* Window = nullptr;
    QWidget* Viewport = nullptr;
    TkxCustomEdit* Edit = nullptr;
    TPaintProbe Probe;
};

} // namespace

TEST_F(QtLineMoves, TheWindowAfterALineBreakItsUndoAndRedoEqualsAFreshPaint) {
    const TShiftState ctrl{ssCtrl}, ctrlShift{ssCtrl, ssShift};
    // Caret line 0: the last line the window shows whole; no caret: where the last key left it.
    struct TCase {
        const char* Name;
        TPoint Caret;
        uint16_t Key;
        TShiftState Shift;
        // The lines below change colour: the view is painted anew from the change down.
        bool Recolours;
    } cases[] = {
        {"line break inside a line", Point(12, 4), VK_RETURN, {}, false},
        {"undo it", Point(0, 0), 'Z', ctrl, false},
        {"redo it", Point(0, 0), 'Z', ctrlShift, false},
        {"line break in the indentation", Point(3, 10), VK_RETURN, {}, false},
        {"line break between / and *", Point(12, 8), VK_RETURN, {}, true},
        {"undo it", Point(0, 0), 'Z', ctrl, true},
        {"redo it", Point(0, 0), 'Z', ctrlShift, true},
        {"backspace at a line's start", Point(1, 6), VK_BACK, {}, false},
        {"delete at a line's end", Point(44, 3), VK_DELETE, {}, false},
        {"line deleted", Point(5, 5), 'Y', ctrl, false},
        {"line inserted after the caret", Point(5, 5), 'N', ctrl, false},
        {"line break at the last line shown", Point(8, 0), VK_RETURN, {}, false},
    };
    const long viewport = long(Viewport->width()) * Viewport->height();
    for (const TCase& c : cases) {
        if (c.Caret.X > 0)
            Edit->SetCaretPoint(
                Point(c.Caret.X,
                      c.Caret.Y > 0 ? c.Caret.Y : Edit->TopLine() + Edit->VisibleLineCount() - 1));
        ASSERT_TRUE(Shown() == Fresh()) << "before " << c.Name;
        Probe.Pixels = 0;
        Press(c.Key, c.Shift);
        QImage shown = Shown();
        long painted = Probe.Pixels;
        QImage fresh = Fresh();
        EXPECT_TRUE(shown == fresh) << c.Name;
        if (!c.Recolours) {
            EXPECT_LT(painted, viewport / 4) << c.Name << ": painted all over";
        }
    }
}
