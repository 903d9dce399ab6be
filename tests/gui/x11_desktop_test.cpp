// The clipboard and the primary selection between processes on a real X server: xclip and
// a second process of ours read and write them. Run under an X server of its own by
// run_under_x.sh; skipped on any other platform.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "support/EditorWindow.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"

namespace {

class X11Desktop : public TQtEditorTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        TQtEditorTest::SetUp();
    }
    // Runs a program with Input on its standard input and returns its standard output; our
    // window goes on answering the desktop meanwhile, as it must for the program to read
    // what we offer.
    QByteArray Run(const QString& Program, const QStringList& Args, const QByteArray& Input = {}) {
        QProcess process;
        process.start(Program, Args);
        EXPECT_TRUE(process.waitForStarted(5000)) << Program.toStdString();
        process.write(Input);
        process.closeWriteChannel();
        QByteArray out;
        EXPECT_TRUE(WaitFor(
            [&] {
                out += process.readAllStandardOutput();
                return process.state() == QProcess::NotRunning;
            },
            15000))
            << Program.toStdString() << " did not end";
        return out + process.readAllStandardOutput();
    }
    // xclip puts Text there and stays in the background serving it; once our process sees
    // that it no longer owns the selection, the text is xclip's.
    void OfferWithXclip(const char* Selection, const QByteArray& Utf8, bool Primary) {
        Run("xclip", {"-selection", Selection, "-i"}, Utf8);
        QClipboard* clipboard = QGuiApplication::clipboard();
        EXPECT_TRUE(WaitFor(
            [&] { return Primary ? !clipboard->ownsSelection() : !clipboard->ownsClipboard(); }));
    }
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode, TkxCustomEdit* E = nullptr) {
        E = E ? E : Edit;
        E->SetSelectionMode(Mode);
        E->SetCaretPoint(Active);
        E->SetSelectionStart(Anchor);
        E->SetSelectionEnd(Active);
    }
    // What another program gets for the primary selection now.
    QByteArray Primary() { return Run("xclip", {"-selection", "primary", "-o"}); }
};

} // namespace

TEST_F(X11Desktop, TextCopiedHereIsUnicodeTextForOtherPrograms) {
    Edit->SetText("caf\xe9 \x80\r\nzwei\r\n");
    Select(Point(1, 1), Point(5, 2), smNormal);
    Edit->CopyToClipboard();
    EXPECT_EQ(Run("xclip", {"-selection", "clipboard", "-o"}),
              QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\nzwei"));
    // The block is offered under its own name, beside the text.
    QByteArray targets = Run("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"});
    EXPECT_TRUE(targets.contains("UTF8_STRING")) << targets.toStdString();
    EXPECT_TRUE(
        targets.contains("application/x-qt-windows-mime;value=\"kxEdit Control Block Type\""))
        << targets.toStdString();
}

TEST_F(X11Desktop, ALargeCopyReachesOtherProgramsWhole) {
    // Enough lines that the server hands the text over in pieces.
    std::string text, expected;
    for (int i = 0; i < 40000; ++i) {
        std::string line = "line " + std::to_string(i) + (i % 7 ? " ok" : " caf\xe9");
        text += line + "\r\n";
        expected += (i ? "\r\n" : "") + Utf8FromCodePage(line);
    }
    Edit->SetText(text);
    Select(Point(1, 1), Point(int(Edit->Lines()->Get(39999).size()) + 1, 40000), smNormal);
    Edit->CopyToClipboard();
    Edit->SetText("gone\r\n");
    QByteArray out = Run("xclip", {"-selection", "clipboard", "-o"});
    EXPECT_EQ(out.size(), qsizetype(expected.size()));
    EXPECT_TRUE(out == QByteArray(expected.data(), qsizetype(expected.size())));
}

TEST_F(X11Desktop, TextAnotherProgramCopiedPastesInTheCodePage) {
    OfferWithXclip("clipboard", QByteArray("na\xc3\xafve \xe2\x98\x83\nb"), false);
    Edit->SetText("x\r\n");
    Edit->SetCaretPoint(Point(2, 1));
    Edit->SetSelectionStart(Point(2, 1));
    ASSERT_TRUE(Edit->CanPaste());
    Edit->PasteFromClipboard();
    EXPECT_EQ(Lines(), "xna\xefve ?|b");
}

// The second process: pastes what the clipboard holds and prints the lines.
TEST_F(X11Desktop, DISABLED_PasteHelper) {
    Edit->SetText("12345\r\n67890\r\nxyz\r\n");
    Edit->SetCaretPoint(Point(3, 1));
    Edit->SetSelectionStart(Point(3, 1));
    Edit->PasteFromClipboard();
    std::printf("pasted: %s\n", Lines().c_str());
    std::fflush(stdout);
}

TEST_F(X11Desktop, AColumnBlockPastesAsARectangleInAnotherProcess) {
    Edit->SetText("abcd\r\nefgh\r\n");
    Select(Point(2, 1), Point(4, 2), smColumn);
    Edit->CopyToClipboard();
    QByteArray out =
        Run(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=X11Desktop.DISABLED_PasteHelper", "--gtest_also_run_disabled_tests"});
    EXPECT_TRUE(out.contains("pasted: 12bc345|67fg890|xyz")) << out.toStdString();
}

TEST_F(X11Desktop, ASelectionIsThePrimarySelectionAndTheMiddleButtonPastesIt) {
    Edit->SetText("one two\r\nthree\r\n");
    // Selected with the mouse: offered once the button is up.
    QTest::mousePress(Viewport, Qt::LeftButton, {}, At(5, 1));
    QTest::mouseMove(Viewport, At(3, 2));
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, At(3, 2));
    ASSERT_EQ(Edit->GetSelText(), "two\r\nth");
    EXPECT_EQ(Run("xclip", {"-selection", "primary", "-o"}), QByteArray("two\r\nth"));

    OfferWithXclip("primary",
                   QByteArray("\xc3\xbc"
                              "ber "),
                   true);
    QTest::mouseClick(Viewport, Qt::MiddleButton, {}, At(1, 2));
    EXPECT_EQ(Lines(), "one two|\xfc"
                       "ber three");
}

// What other programs give holds no tab once it is in: each one becomes four spaces. Both
// selections are ours first, so that the wait for xclip to own them cannot pass early.
TEST_F(X11Desktop, TabsFromOtherProgramsComeInAsSpaces) {
    Edit->SetText("ab\r\n");
    QTest::mousePress(Viewport, Qt::LeftButton, {}, At(1, 1));
    QTest::mouseMove(Viewport, At(3, 1));
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, At(3, 1));
    ASSERT_EQ(Edit->GetSelText(), "ab");
    Edit->CopyToClipboard();
    OfferWithXclip("clipboard", QByteArray("\tx\n\ty"), false);
    OfferWithXclip("primary", QByteArray("z\t"), true);
    Edit->SetCaretPoint(Point(2, 1));
    Edit->SetSelectionStart(Point(2, 1));
    Edit->PasteFromClipboard();
    EXPECT_EQ(Lines(), "a    x|    yb");
    QTest::mouseClick(Viewport, Qt::MiddleButton, {}, At(1, 1));
    EXPECT_EQ(Lines(), "z    a    x|    yb");
}

TEST_F(X11Desktop, ThePrimarySelectionFollowsTheKeysAndOutlivesEditsAndItsEditor) {
    QWidget* area = QtWidgetOf(Edit);
    area->setFocus();
    ASSERT_TRUE(WaitFor([&] { return area->hasFocus(); }));
    Edit->SetText("one two\r\nthree\r\n");
    Select(Point(1, 1), Point(4, 1), smNormal);
    EXPECT_EQ(Primary(), QByteArray("one"));
    ClickKey(area, UsKey(VK_RIGHT, {ssShift}));
    ClickKey(area, UsKey(VK_RIGHT, {ssShift}));
    EXPECT_EQ(Primary(), QByteArray("one t"));
    ClickKey(area, UsKey(VK_DOWN, {ssShift}));
    EXPECT_EQ(Primary(), QByteArray("one two\r\nthree"));

    // Typed over, the text is gone from the editor but not from other programs.
    TypeText(area, "X");
    ASSERT_EQ(Lines(), "X");
    EXPECT_EQ(Primary(), QByteArray("one two\r\nthree"));

    // Another program takes it over; a change of the selection here takes it back.
    TypeText(area, "YZ");
    ClickKey(area, UsKey(VK_LEFT, {ssShift}));
    EXPECT_EQ(Primary(), QByteArray("Z"));
    OfferWithXclip("primary", "theirs", true);
    EXPECT_EQ(Primary(), QByteArray("theirs"));
    ClickKey(area, UsKey(VK_LEFT, {ssShift}));
    EXPECT_EQ(Primary(), QByteArray("YZ"));

    // An editor that goes leaves what it offered to other programs.
    auto* other = new TEditorWindow(Application);
    other->Show();
    other->Editor->SetText("left behind\r\n");
    Select(Point(6, 1), Point(12, 1), smNormal, other->Editor);
    delete other;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Primary(), QByteArray("behind"));
}
