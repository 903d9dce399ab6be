#include "platform/qt/QtStatusBar.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"
#include "platform/qt/QtWindowPeer.h"

namespace {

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
        QPointer<QLabel> Label;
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
            auto* label = new QLabel(FWidget);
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
                          std::to_string(font.GetStyle().Bits());
        if (key == FFontKey)
            return false;
        FFontKey = key;
        FFont = QFontFromTFont(font);
        return true;
    }

    void ShowPanel(int Index, bool FontChanged) {
        TPanel& panel = FPanels[size_t(Index)];
        QLabel* label = panel.Label;
        if (!label)
            return;
        const std::string& text = FBar->PanelText(Index);
        if (!FontChanged && !panel.Fresh && text == panel.Shown)
            return;
        panel.Fresh = false;
        panel.Shown = text;
        if (FontChanged)
            label->setFont(FFont);
        QString shown = QStringFromCodePage(text);
        // A panel widens for a longer text and keeps that width. Its size is fixed, so a new
        // text is painted in place and asks no layout of the row.
        if (Index > 0) {
            QFontMetrics metrics(FFont);
            int width = metrics.horizontalAdvance(shown) + 12;
            int height = metrics.height() + 4;
            if (width > label->width() || height != label->height() || FontChanged)
                label->setFixedSize(std::max(width, FontChanged ? 0 : label->width()), height);
        }
        label->setText(shown);
        // An empty panel (no selection) shows no empty frame.
        if (Index > 0 && label->isHidden() != text.empty())
            label->setVisible(!text.empty());
    }

    TStatusBar* FBar;
    std::vector<TPanel> FPanels;
    std::string FFontKey;
    QFont FFont;
};

} // namespace

std::unique_ptr<IWindowPeer> CreateQtStatusBarPeer(TStatusBar* Bar) {
    return std::make_unique<TQtStatusBarPeer>(Bar);
}
