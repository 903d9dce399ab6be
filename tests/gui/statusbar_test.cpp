// The status bar of the real window, and the launcher of new windows, on offscreen Qt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/ComCtrls.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/QtWindows.h"
#include "support/KeyEvents.h"
#include "support/MainWindowTest.h"

namespace {

class QtStatusBar : public QtMainWindowTest {
protected:
    QString Label(int Index) const {
        QWidget* bar = QtWidgetOf(Form->StatusBar1);
        auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("panel%1").arg(Index)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString Shown() const {
        QStringList texts;
        for (int i = 1; i < Form->StatusBar1->PanelCount(); ++i)
            texts << Label(i);
        return texts.join(" | ");
    }
};

} // namespace

TEST_F(QtStatusBar, TheLabelsShowWhatTheKeysDid) {
    // The caret keeps its column past the end of the shorter line; the selection ends at
    // that line's end.
    Form->Editor->SetText("class Actor;\r\nvar int X;\r\n");
    const struct {
        uint16_t Key;
        TShiftState Shift;
        QString Shown;
    } steps[] = {
        {VK_END, {}, "Ln 1, Col 13 |  | INS | Normal | Windows-1252 | CR LF"},
        {VK_DOWN, {ssShift}, "Ln 2, Col 13 | 11 selected | INS | Normal | Windows-1252 | CR LF"},
        {'C',
         {ssCtrl, ssShift},
         "Ln 2, Col 13 | block 2 x 2 | INS | Column | Windows-1252 | CR LF"},
        {'L', {ssCtrl, ssShift}, "Ln 2, Col 13 | 2 lines | INS | Line | Windows-1252 | CR LF"},
        {VK_INSERT, {}, "Ln 2, Col 13 | 2 lines | OVR | Line | Windows-1252 | CR LF"},
    };
    for (const auto& s : steps) {
        ClickKey(Editor, UsKey(s.Key, s.Shift));
        Settle();
        EXPECT_EQ(Shown().toStdString(), s.Shown.toStdString());
    }
}

TEST_F(QtStatusBar, TheBarIsUnderTheEditorAndAMessageShowsInItsFirstLabel) {
    QWidget* bar = QtWidgetOf(Form->StatusBar1);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(bar->geometry().top(), Editor->geometry().bottom());
    EXPECT_GE(bar->height(), bar->findChild<QLabel*>("panel1")->sizeHint().height());
    // The selection's panel shows only while there is a selection.
    Form->Editor->SetText("abc\r\n");
    auto* selection = bar->findChild<QLabel*>("panel2");
    EXPECT_TRUE(selection->isHidden());
    ClickKey(Editor, UsKey(VK_RIGHT, {ssShift}));
    Settle();
    EXPECT_FALSE(selection->isHidden());
    EXPECT_EQ(selection->text(), "1 selected");
    ClickKey(Editor, UsKey(VK_LEFT, {}));
    Settle();
    EXPECT_TRUE(selection->isHidden());
    Form->ShowStatusMessage("No declaration of Foo found");
    EXPECT_EQ(Label(0), "No declaration of Foo found");
    // The panels keep their width when a shorter text follows, so they do not jump.
    ClickKey(Editor, UsKey(VK_INSERT, {}));
    Settle();
    int wide = bar->findChild<QLabel*>("panel3")->minimumWidth();
    ClickKey(Editor, UsKey(VK_INSERT, {}));
    Settle();
    EXPECT_EQ(bar->findChild<QLabel*>("panel3")->minimumWidth(), wide);
}

namespace {

// The columns of Image that hold ink (pixels much darker than its top left one, the
// background): the first and the last, or -1 twice.
std::pair<int, int> InkColumns(const QImage& Image, const QRect& Within) {
    int background = qGray(Image.pixel(Within.left(), Within.top()));
    int first = -1, last = -1;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = Within.top(); y <= Within.bottom(); ++y)
            if (qGray(Image.pixel(x, y)) < background - 96) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// The caret's panel lays its text out from a table of the font's glyphs (a double-byte code
// page draws as a plain label does): either way all of the text is drawn, inside the frame,
// and a new text replaces the old one.
TEST_F(QtStatusBar, APanelDrawsItsWholeTextInsideItsFrame) {
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "x\r\n";
    Form->Editor->SetText(text);
    for (int codePage : {1252, 932}) {
        SCOPED_TRACE(codePage);
        SetACP(codePage);
        auto* label = QtWidgetOf(Form->StatusBar1)->findChild<QLabel*>("panel1");
        ASSERT_NE(label, nullptr);
        std::vector<QImage> shown;
        for (TPoint caret : {Point(1, 1), Point(2, 1188)}) {
            Form->Editor->SetCaretPoint(caret);
            Settle();
            QImage image = label->grab().toImage();
            auto [first, last] = InkColumns(image, label->contentsRect());
            // "Ln 1188, Col 2" runs from near the left to near the right of its panel.
            EXPECT_GT(first, label->contentsRect().left()) << Label(1).toStdString();
            EXPECT_LT(last, label->contentsRect().right()) << Label(1).toStdString();
            if (caret.Y > 1) {
                EXPECT_GT(last - first, label->contentsRect().width() / 2);
            }
            shown.push_back(image);
        }
        EXPECT_NE(shown[0], shown[1]);
        // On the screen a new text of the same width repaints inside the frame, which stays
        // as drawn whole.
        Settle();
        Form->Editor->SetCaretPoint(Point(3, 1188));
        Settle();
        QImage screen = Window->screen()->grabWindow(Window->winId()).toImage();
        QRect at(label->mapTo(Window, QPoint(0, 0)), label->size());
        EXPECT_EQ(screen.copy(at), label->grab().toImage());
    }
    SetACP(1252);
}

// A stand-in program that writes each argument it gets on a line of its own: a shell would
// have split the name with spaces, run the command in it or expanded the variable.
TEST(QtLauncher, StartsTheProgramWithTheArgumentsAsTheyAre) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString out = dir.filePath("args.txt");
    QString script = dir.filePath("record.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n")
                   .toLocal8Bit());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::string odd = dir.filePath("a b; touch pwned $(id) `id` $HOME.uc").toStdString();
    TQtLauncher launcher(script.toStdString());
    launcher.StartEditor({"--", odd + ":12"});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && QFile(out).size() > 0, 10000);
    QTest::qWait(100);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().toStdString(), "--\n" + odd + ":12\n");
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

TEST(QtLauncher, AProgramThatCannotStartRaises) {
    TQtLauncher launcher("/nonexistent/tarvo");
    EXPECT_THROW(launcher.StartEditor({"--", "A.uc"}), EInOutError);
}
