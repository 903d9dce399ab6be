#include "platform/qt/QtStatusBar.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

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

    void PropertiesChanged() override {
        if (!FWidget)
            return;
        MatchLabelsToPanels();
        QFont font = QFontFromTFont(*FBar->Font());
        for (int i = 0; i < FBar->PanelCount(); ++i)
            ShowPanel(i, font);
    }

private:
    QLabel* Label(int Index) const {
        return FWidget->findChild<QLabel*>(QStringLiteral("panel%1").arg(Index),
                                           Qt::FindDirectChildrenOnly);
    }

    void MatchLabelsToPanels() {
        auto* layout = static_cast<QHBoxLayout*>(FWidget->layout());
        while (layout->count() > FBar->PanelCount()) {
            QLayoutItem* item = layout->takeAt(layout->count() - 1);
            delete item->widget();
            delete item;
        }
        for (int i = layout->count(); i < FBar->PanelCount(); ++i) {
            auto* label = new QLabel(FWidget);
            label->setObjectName(QStringLiteral("panel%1").arg(i));
            label->setTextFormat(Qt::PlainText);
            if (i > 0) {
                label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                label->setAlignment(Qt::AlignCenter);
            }
            layout->addWidget(label, i == 0 ? 1 : 0);
        }
    }

    void ShowPanel(int Index, const QFont& Font) {
        QLabel* label = Label(Index);
        if (!label)
            return;
        if (label->font() != Font)
            label->setFont(Font);
        QString text = QStringFromCodePage(FBar->PanelText(Index));
        if (label->text() == text)
            return;
        label->setText(text);
        // A panel widens for a longer text and keeps that width.
        if (Index > 0) {
            int width = QFontMetrics(Font).horizontalAdvance(text) + 12;
            if (width > label->minimumWidth())
                label->setMinimumWidth(width);
        }
    }

    TStatusBar* FBar;
};

} // namespace

std::unique_ptr<IWindowPeer> CreateQtStatusBarPeer(TStatusBar* Bar) {
    return std::make_unique<TQtStatusBarPeer>(Bar);
}
