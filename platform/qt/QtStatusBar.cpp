#include "platform/qt/QtStatusBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/ComCtrls.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"
#include "platform/qt/QtWindowPeer.h"

namespace {

// The glyph and advance of every code-page byte in the status bar's font, so that a new
// text is laid out without shaping (the caret's panel changes at every key).
struct TPanelGlyphs {
    QRawFont Raw;
    quint32 Glyphs[256] = {};
    qreal Advances[256] = {};
    int Ascent = 0;
    int Height = 0;
    // False where the font lacks glyphs or a character takes two bytes: texts are then
    // drawn as Qt lays them out.
    bool Usable = false;

    void Take(const QFont& Font) {
        QFontMetrics metrics(Font);
        Ascent = metrics.ascent();
        Height = metrics.height();
        Raw = QRawFont::fromFont(Font);
        Usable = Raw.isValid() && !CodePageHasLeadBytes();
        if (!Usable)
            return;
        ReadByteGlyphs(Raw, Glyphs, Advances);
    }
};

// A panel's label. A text the glyph table can show is laid out from it once per change (its
// width and its paint), and the label paints all of itself, so nothing under it is painted
// first; any other text is drawn as a plain label draws it.
class TQtPanelLabel : public QLabel {
public:
    explicit TQtPanelLabel(QWidget* Parent) : QLabel(Parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Shows Text (code-page bytes); the width it takes.
    int SetPanelText(const std::string& Text, const TPanelGlyphs& Glyphs) {
        setText(QStringFromCodePage(Text));
        FGlyphs = &Glyphs;
        FRunGlyphs.clear();
        FRunPositions.clear();
        FRunWidth = 0;
        FUseRun = Glyphs.Usable;
        for (char byte : Text) {
            auto c = static_cast<unsigned char>(byte);
            if (Glyphs.Glyphs[c] == 0) {
                FUseRun = false;
                break;
            }
            FRunGlyphs.push_back(Glyphs.Glyphs[c]);
            FRunPositions.push_back(QPointF(FRunWidth, 0));
            FRunWidth += Glyphs.Advances[c];
        }
        return FUseRun ? qCeil(FRunWidth) : fontMetrics().horizontalAdvance(text());
    }

protected:
    void paintEvent(QPaintEvent* Event) override {
        {
            QPainter painter(this);
            painter.fillRect(Event->rect(), palette().brush(backgroundRole()));
            if (FUseRun) {
                // A new text repaints inside the frame only.
                if (!contentsRect().contains(Event->rect()))
                    drawFrame(&painter);
                PaintRun(painter);
                return;
            }
        }
        QLabel::paintEvent(Event);
    }

private:
    void PaintRun(QPainter& Painter) {
        QRect area = contentsRect();
        qreal x = area.left();
        if (alignment() & Qt::AlignHCenter)
            x += (area.width() - FRunWidth) / 2;
        int top = area.top() + (area.height() - FGlyphs->Height) / 2;
        QGlyphRun run;
        run.setRawFont(FGlyphs->Raw);
        run.setGlyphIndexes(FRunGlyphs);
        run.setPositions(FRunPositions);
        Painter.setPen(palette().color(foregroundRole()));
        Painter.drawGlyphRun(QPointF(x, top + FGlyphs->Ascent), run);
    }
    const TPanelGlyphs* FGlyphs = nullptr;
    QList<quint32> FRunGlyphs;
    QList<QPointF> FRunPositions;
    qreal FRunWidth = 0;
    bool FUseRun = false;
};

class TQtStatusBarPeer : public TQtWindowPeer {
public:
    explicit TQtStatusBarPeer(TStatusBar* Bar)
        : TQtWindowPeer(Bar, new QFrame(ContainerFor(Bar))), FBar(Bar) {
        auto* frame = static_cast<QFrame*>(FWidget.data());
        frame->setFrameShape(QFrame::NoFrame);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(4, 1, 4, 1);
        layout->setSpacing(4);
        PropertiesChanged();
        Place();
    }

    // Called at every keystroke that moves the caret: only what changed is touched.
    void PropertiesChanged() override {
        if (!FWidget)
            return;
        MatchLabelsToPanels();
        bool fontChanged = TakeFont();
        for (int i = 0; i < FBar->PanelCount(); ++i)
            ShowPanel(i, fontChanged);
    }

private:
    struct TPanel {
        QPointer<TQtPanelLabel> Label;
        std::string Shown;
        bool Fresh = true;
    };

    void MatchLabelsToPanels() {
        auto* layout = static_cast<QHBoxLayout*>(FWidget->layout());
        while (int(FPanels.size()) > FBar->PanelCount()) {
            delete FPanels.back().Label.data();
            FPanels.pop_back();
        }
        for (int i = int(FPanels.size()); i < FBar->PanelCount(); ++i) {
            auto* label = new TQtPanelLabel(FWidget);
            label->setObjectName(QStringLiteral("panel%1").arg(i));
            label->setTextFormat(Qt::PlainText);
            if (i > 0) {
                label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                label->setAlignment(Qt::AlignCenter);
            }
            label->setFont(FFont);
            layout->addWidget(label, i == 0 ? 1 : 0);
            FPanels.push_back({label, "", true});
        }
    }

    // True when the bar's font is not the one the labels show.
    bool TakeFont() {
        const TFont& font = *FBar->Font();
        std::string key = font.GetName() + "/" + std::to_string(font.GetHeight()) + "/" +
                          std::to_string(font.GetStyle().Bits()) + "/" + std::to_string(GetACP());
        if (key == FFontKey)
            return false;
        FFontKey = key;
        FFont = QFontFromTFont(font);
        FGlyphs.Take(FFont);
        return true;
    }

    void ShowPanel(int Index, bool FontChanged) {
        TPanel& panel = FPanels[size_t(Index)];
        TQtPanelLabel* label = panel.Label;
        if (!label)
            return;
        const std::string& text = FBar->PanelText(Index);
        if (!FontChanged && !panel.Fresh && text == panel.Shown)
            return;
        panel.Fresh = false;
        panel.Shown = text;
        if (FontChanged)
            label->setFont(FFont);
        int width = label->SetPanelText(text, FGlyphs) + 12;
        // A panel widens for a longer text and keeps that width. Its size is fixed, so a new
        // text is painted in place and asks no layout of the row.
        if (Index > 0) {
            int height = FGlyphs.Height + 4;
            if (width > label->width() || height != label->height() || FontChanged)
                label->setFixedSize(std::max(width, FontChanged ? 0 : label->width()), height);
        }
        // An empty panel (no selection) shows no empty frame.
        if (Index > 0 && label->isHidden() != text.empty())
            label->setVisible(!text.empty());
    }

    TStatusBar* FBar;
    std::vector<TPanel> FPanels;
    std::string FFontKey;
    QFont FFont;
    TPanelGlyphs FGlyphs;
};

} // namespace

std::unique_ptr<IWindowPeer> CreateQtStatusBarPeer(TStatusBar* Bar) {
    return std::make_unique<TQtStatusBarPeer>(Bar);
}
