// Bookmarks in a real Qt window (offscreen): set, moved and taken off by the Qt key events
// of Ctrl+Shift+digit, each shows its digit's glyph in the gutter at its line, and Ctrl+digit
// brings the caret back.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <map>
#include <string>

#include "editor/kxCustomEdit.h"
#include "editor/kxSupportClasses.h"
#include "platform/Canvas.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"
#include "support/KeyEvents.h"

namespace {

// TColor keeps red in its lowest byte, then green, then blue, so 0x0000FF becomes qRgb(255, 0, 0).
// qRgb also sets alpha to 255, as the pixels of a Format_RGB32 image have it, so the two can be
// compared directly.
QRgb RgbOf(TColor C) {
    uint32_t c = uint32_t(C);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class TBookmarkForm : public TForm {
public:
    explicit TBookmarkForm(TComponent* AOwner) : TForm(AOwner) {
        Editor = new TkxCustomEdit(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        Editor->Font()->SetHeight(-16);
        Editor->Gutter()->SetShowLineNumbers(true);
        // A known plain colour for the gutter: ExpectGutterGlyphs takes every pixel of a place
        // without a bookmark to be exactly this one.
        Editor->Gutter()->SetColor(clSilver);
    }
    TkxCustomEdit* Editor;
};

class QtBookmarks : public ::testing::Test {
protected:
    void SetUp() override {
        Form = new TBookmarkForm(Application);
        Form->SetClientSize(600, 400);
        std::string text;
        for (int i = 1; i <= 30; ++i)
            text += "var int Value" + std::to_string(i) + ";\r\n";
        Form->Editor->SetText(text);
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(Form)));
        Edit = Form->Editor;
        Edit->SetFocus();
        // The editor's widget is a scroll area. What it paints appears on its viewport, which the
        // tests photograph, while the key events go to the scroll area itself.
        auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(Edit));
        ASSERT_NE(area, nullptr);
        Viewport = area->viewport();
        Keys = QtWidgetOf(Edit);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Application->DestroyComponents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Press(uint16_t Vk, TShiftState Shift, int Times = 1) {
        for (int i = 0; i < Times; ++i)
            ClickKey(Keys, UsKey(Vk, Shift));
    }
    // Where the glyph of a mark on Line stands in the gutter: centred in the line.
    QRect GlyphPlace(int Line) const {
        int w = TkxInternalImage::GlyphWidth();
        int h = TkxInternalImage::GlyphHeight();
        int top = (Line - Edit->TopLine()) * Edit->LineHeight() + (Edit->LineHeight() - h) / 2;
        return QRect(Edit->BookMarkOptions()->LeftMargin(), top, w, h);
    }
    // Every line of the window: the glyph of its bookmark pixel for pixel, or plain gutter.
    void ExpectGutterGlyphs(const std::map<int, int>& GlyphOfLine) {
        // Events still queued from the key presses run before the picture is taken.
        QCoreApplication::processEvents();
        QImage image = Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TBitmap* strip = TkxInternalImage::Bitmap();
        ASSERT_NE(strip, nullptr);
        // bottom() is the last row inside the rectangle, so the loop ends at the first line whose
        // glyph would not fit whole, and no pixel is read below the image.
        for (int line = Edit->TopLine(); GlyphPlace(line).bottom() < image.height(); ++line) {
            auto glyph = GlyphOfLine.find(line);
            QRect place = GlyphPlace(line);
            int wrong = 0;
            for (int y = 0; y < place.height(); ++y)
                for (int x = 0; x < place.width(); ++x) {
                    QRgb want = RgbOf(clSilver);
                    // The glyphs stand side by side in the strip, so glyph n starts at column n *
                    // width: at a width of 11, glyph 3 starts at column 33.
                    if (glyph != GlyphOfLine.end())
                        want = RgbOf(strip->Pixel(glyph->second * place.width() + x, y));
                    // Counting the differing pixels gives one failure for a line instead of one
                    // for each pixel.
                    wrong += image.pixel(place.x() + x, place.y() + y) != want;
                }
            EXPECT_EQ(wrong, 0) << "line " << line
                                << (glyph == GlyphOfLine.end()
                                        ? ": plain gutter"
                                        : ": glyph " + std::to_string(glyph->second));
        }
    }

    TBookmarkForm* Form = nullptr;
    TkxCustomEdit* Edit = nullptr;
    QWidget* Viewport = nullptr;
    QWidget* Keys = nullptr;
    // Keeps the glyph strip loaded for its measures and pixels.
    TkxInternalImage Strip{"kxeInternalImages", 10};
};

} // namespace

TEST_F(QtBookmarks, TheKeysPutTheirGlyphsInTheGutterAtTheirLines) {
    // GlyphPlace centres the glyph within its line, so a glyph taller than the line would reach
    // into the neighbouring ones and spoil their comparison.
    ASSERT_GE(Edit->LineHeight(), TkxInternalImage::GlyphHeight());
    ExpectGutterGlyphs({});
    Press(VK_DOWN, {}, 4);
    Press('3', {ssCtrl, ssShift});
    ExpectGutterGlyphs({{5, 3}});
    Press(VK_DOWN, {}, 3);
    Press('3', {ssCtrl, ssShift});
    ExpectGutterGlyphs({{8, 3}});
    Press(VK_UP, {}, 6);
    Press(VK_RIGHT, {}, 5);
    Press('0', {ssCtrl, ssShift});
    ExpectGutterGlyphs({{2, 0}, {8, 3}});
    Press('3', {ssCtrl});
    EXPECT_EQ(Edit->CaretPoint(), Point(1, 8));
    Press('0', {ssCtrl});
    EXPECT_EQ(Edit->CaretPoint(), Point(6, 2));
    Press(VK_DOWN, {}, 6);
    Press('3', {ssCtrl, ssShift});
    ExpectGutterGlyphs({{2, 0}});
    // Scrolled, the glyph goes with its line.
    Press('9', {ssCtrl, ssShift});
    Edit->SetTopLine(3);
    ExpectGutterGlyphs({{8, 9}});
}
