// The editor's clipboard through the real QClipboard (offscreen): Unicode text out and the
// code page back in, the private block beside the text, what another owner offers, and
// text offered to be made when it is read.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/qt/QtClipboard.h"
#include "support/EditorWindow.h"

namespace {

const char* const BlockMime = "application/x-qt-windows-mime;value=\"kxEdit Control Block Type\"";

QByteArray Bytes(const std::string& S) {
    return QByteArray(S.data(), qsizetype(S.size()));
}

class QtClipboard : public TQtEditorTest {
protected:
    void SetUp() override {
        TQtEditorTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void Select(TPoint Anchor, TPoint Active, TSelectionMode Mode) {
        Edit->SetSelectionMode(Mode);
        Edit->SetCaretPoint(Active);
        Edit->SetSelectionStart(Anchor);
        Edit->SetSelectionEnd(Active);
    }
    void CaretAt(TkxCustomEdit* E, TPoint P) {
        E->SetSelectionMode(smNormal);
        E->SetCaretPoint(P);
        E->SetSelectionStart(P);
    }
    // What another program offers: a mime data object of its own.
    void Offer(const QString& Text, const QByteArray* Block = nullptr) {
        auto* data = new QMimeData;
        if (!Text.isNull())
            data->setText(Text);
        if (Block)
            data->setData(BlockMime, *Block);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

} // namespace

TEST_F(QtClipboard, TextGoesOutAsUnicodeAndComesBackInTheCodePage) {
    // é, € and ½ in the document's code page.
    Edit->SetText("caf\xe9 \x80uro\r\n\xbd line\r\n");
    Select(Point(1, 1), Point(7, 2), smNormal);
    Edit->CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString::fromUtf8("café €uro\r\n½ line"));
    EXPECT_EQ(data->data("text/plain"), QByteArray("caf\xc3\xa9 \xe2\x82\xacuro\r\n\xc2\xbd line"));

    // From another program: what the code page cannot hold becomes '?', and CR LF, LF and
    // CR all break lines.
    Offer(QString::fromUtf8("naïve ☃ ½\r\nb\nc\rd"));
    Edit->SetText("x\r\n");
    CaretAt(Edit, Point(2, 1));
    ASSERT_TRUE(Edit->CanPaste());
    Edit->PasteFromClipboard();
    EXPECT_EQ(Lines(), "xna\xefve ? \xbd|b|c|d");
}

TEST_F(QtClipboard, TheBlockTravelsBesideTheTextAndPastesAsARectangleInAnotherWindow) {
    Edit->SetText("abcd\r\nefgh\r\nijkl\r\n");
    Select(Point(2, 1), Point(4, 2), smColumn);
    Edit->CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "bc\r\nfg");
    EXPECT_EQ(data->data(BlockMime), QByteArray("\x01"
                                                "bc\r\nfg\0",
                                                8));

    // Another window of ours reads the block, so the rectangle keeps its shape.
    auto* other = new TEditorWindow(Application);
    other->Show();
    other->Editor->SetText("12345\r\n67890\r\nxyz\r\n");
    CaretAt(other->Editor, Point(3, 1));
    other->Editor->PasteFromClipboard();
    std::string lines = other->Editor->Lines()->Get(0) + "|" + other->Editor->Lines()->Get(1);
    EXPECT_EQ(lines, "12bc345|67fg890");
    EXPECT_EQ(other->Editor->CaretPoint(), Point(3, 3));
}

TEST_F(QtClipboard, ACopyKeepsTheTextOfItsMomentInEveryFormat) {
    Edit->SetText("one \xe9\r\ntwo\r\nthree\r\n");
    Select(Point(4, 2), Point(5, 1), smNormal);
    Edit->CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->formats().contains(BlockMime));
    // The document changes after the copy; what was copied does not.
    Edit->SetText("changed\r\n");
    EXPECT_EQ(data->text(), QString::fromUtf8("\xc3\xa9\r\ntwo"));
    EXPECT_EQ(data->data("text/plain;charset=utf-8"), QByteArray("\xc3\xa9\r\ntwo"));
    EXPECT_EQ(data->data(BlockMime), QByteArray("\x00\xe9\r\ntwo\0", 8));
    EXPECT_EQ(Clipboard()->GetAsText(), "\xe9\r\ntwo") << "in the code page for us";
    // Another window of ours pastes it from the block.
    auto* other = new TEditorWindow(Application);
    other->Show();
    other->Editor->SetText("x\r\ny\r\n");
    CaretAt(other->Editor, Point(1, 2));
    other->Editor->PasteFromClipboard();
    std::string lines;
    for (int i = 0; i < other->Editor->LineCount(); ++i)
        lines += (i ? "|" : "") + other->Editor->Lines()->Get(i);
    EXPECT_EQ(lines, "x|\xe9|twoy");
}

TEST_F(QtClipboard, WhatAnotherOwnerOffersPastesByWhatItHolds) {
    struct {
        const char* Name;
        QString Text;
        std::string Block; // empty: none
        bool WithBlock;
        const char* After;
    } cases[] = {
        // Plain text is normal text, even while the editor selects columns.
        {"text only", "X\r\nY", "", false, "aX|Ybc|def"},
        {"a block of its own", "ignored", std::string("\x01X\r\nY\0", 6), true, "aXbc|dYef"},
        {"a block with a mode that is none, without its NUL", "ignored", std::string("\x09Q", 2),
         true, "aQbc|def"},
        {"an empty block", "ignored", std::string(), true, "abc|def"},
        // A column stays a character: each tab becomes four spaces.
        {"text with tabs", "\tX\r\nY\t", "", false, "a    X|Y    bc|def"},
        {"a block with tabs", "ignored", std::string("\x01\tX\r\nY\0", 7), true, "a    Xbc|dYef"},
    };
    for (const auto& c : cases) {
        Edit->SetText("abc\r\ndef\r\n");
        Edit->SetSelectionMode(smColumn);
        Edit->SetCaretPoint(Point(2, 1));
        Edit->SetSelectionStart(Point(2, 1));
        QByteArray block = Bytes(c.Block);
        Offer(c.Text, c.WithBlock ? &block : nullptr);
        Edit->PasteFromClipboard();
        EXPECT_EQ(Lines(), c.After) << c.Name;
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Edit->CanPaste());
}

// What the clipboard holds is asked of the desktop once after each change it reports: every
// change by another owner, and our own copies, are seen at the next question.
TEST_F(QtClipboard, CanPasteFollowsEveryChangeOfTheClipboard) {
    EXPECT_FALSE(Edit->CanPaste());
    EXPECT_FALSE(Edit->CanPaste()) << "asked again, the same";
    Offer("text");
    EXPECT_TRUE(Edit->CanPaste());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Edit->CanPaste());
    const QByteArray block = Bytes(std::string("\x00x", 2));
    Offer(QString(), &block);
    EXPECT_TRUE(Edit->CanPaste()) << "our block alone";
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Edit->CanPaste());
    Edit->SetText("abc\r\n");
    Select(Point(1, 1), Point(3, 1), smNormal);
    Edit->CopyToClipboard();
    EXPECT_TRUE(Edit->CanPaste()) << "our own copy";
    // The primary selection is another clipboard: its changes leave this one's answer alone.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Edit->CanPaste());
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QGuiApplication::clipboard()->setText("primary", QClipboard::Selection);
        EXPECT_FALSE(Edit->CanPaste());
    }
}

TEST_F(QtClipboard, OfferedTextIsMadeWhenReadAndWithdrawnWithTheContent) {
    TQtClipboard clip(QClipboard::Clipboard);
    int made = 0;
    std::string source = "then";
    auto offer = std::make_shared<TTextOffer>([&] {
        ++made;
        return source;
    });
    clip.OfferText(offer);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_TRUE(clip.HasFormat(CF_TEXT));
    EXPECT_EQ(made, 0) << "offering and asking what is there make nothing";

    // Made anew for each reader: Unicode for other programs, the code page for us.
    source = "caf\xe9 \x80\r\n\xbd";
    EXPECT_EQ(data->text(), QString::fromUtf8("café €\r\n½"));
    EXPECT_EQ(data->data("text/plain"), QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n\xc2\xbd"));
    EXPECT_EQ(clip.GetAsText(), source);
    EXPECT_EQ(Clipboard()->GetAsText(), source) << "the installed clipboard reads it too";

    // Another owner's content takes its place; the offer knows.
    Offer("theirs");
    EXPECT_FALSE(offer->Standing());
    EXPECT_FALSE(offer->Live());
    EXPECT_EQ(clip.GetAsText(), "theirs");

    // Fixed, it keeps its text after its source changed; clearing the clipboard lets it go.
    clip.OfferText(offer = std::make_shared<TTextOffer>([&] { return source; }));
    offer->Fix();
    source = "changed";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("café €\r\n½"));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(offer->Standing());
}
