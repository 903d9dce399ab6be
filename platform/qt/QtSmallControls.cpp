/*
 * Gives labels, buttons, images and bevels their Qt widgets. CreateQtSmallControlPeer picks a peer
 * by the control's type; the peer's constructor makes the widget, copies the control's properties
 * to it and then places it. PropertiesChanged copies them all afresh, so a caller need not say
 * which one changed. Clicks and focus changes travel the other way, from the button widget to its
 * control. QtLabelTextRect stands apart and measures label text without a widget.
 */
#include "platform/qt/QtSmallControls.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWheelEvent>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"
#include "platform/qt/QtWindowPeer.h"

// ---- small controls --------------------------------------------------------------------

namespace {

// For measuring only: QtLabelTextRect returns a bare size, so the label's own horizontal alignment
// does not enter there.
constexpr Qt::Alignment LabelAlignment = Qt::AlignLeft | Qt::AlignTop;

Qt::Alignment HorizontalAlignment(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

class TQtLabelPeer : public TQtWindowPeer {
public:
    explicit TQtLabelPeer(TLabel* Label)
        : TQtWindowPeer(Label, new QLabel(ContainerFor(Label))), FLabel(Label) {
        // The base already holds the widget and FLabel is set, so this runs the override below on
        // a complete pair.
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* label = static_cast<QLabel*>(FWidget.data());
        if (!label)
            return;
        // QLabel's default is to guess the format, and a caption that looks like HTML would be
        // shown as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(QStringFromCodePage(ShownCaption(FLabel->Caption())));
        label->setWordWrap(FLabel->GetWordWrap());
        label->setAlignment(HorizontalAlignment(FLabel->GetAlignment()) | Qt::AlignTop);
        label->setFont(QFontFromTFont(*FLabel->Font()));
    }

private:
    // Not freed here; PropertiesChanged reads through it, so the control must be alive whenever
    // that is called.
    TLabel* FLabel;
};

class TQtButtonWidget : public QPushButton, public TQtLinked {
public:
    explicit TQtButtonWidget(QWidget* Parent) : QPushButton(Parent) {
        connect(this, &QPushButton::clicked, this, [this] {
            // With Control null the cast gives null too, and the click is dropped.
            if (auto* button = dynamic_cast<TButton*>(Control))
                button->PerformClick();
        });
    }

protected:
    void focusInEvent(QFocusEvent* E) override {
        QPushButton::focusInEvent(E);
        // A popup menu takes the focus only for a while, so the control is told neither of that
        // loss nor of the return.
        if (Control && E->reason() != Qt::PopupFocusReason)
            Control->PerformFocusChange(true);
    }
    void focusOutEvent(QFocusEvent* E) override {
        QPushButton::focusOutEvent(E);
        if (Control && E->reason() != Qt::PopupFocusReason)
            Control->PerformFocusChange(false);
    }
};

class TQtButtonPeer : public TQtWindowPeer {
public:
    explicit TQtButtonPeer(TButton* Button)
        : TQtWindowPeer(Button, new TQtButtonWidget(ContainerFor(Button))), FButton(Button) {
        // Focus comes by Tab and by click alike, whatever the platform's style prefers for
        // buttons.
        FWidget->setFocusPolicy(Qt::StrongFocus);
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* button = static_cast<QPushButton*>(FWidget.data());
        if (!button)
            return;
        // QPushButton reads '&' as a mnemonic mark: "&Find" shows as "Find" and answers to Alt+F.
        button->setText(QStringFromCodePage(FButton->Caption()));
        button->setDefault(FButton->Default);
        button->setEnabled(FButton->Enabled);
        button->setFont(QFontFromTFont(*FButton->Font()));
    }

private:
    TButton* FButton;
};

class TQtImagePeer : public TQtWindowPeer {
public:
    explicit TQtImagePeer(TImage* Image)
        : TQtWindowPeer(Image, new QLabel(ContainerFor(Image))), FImage(Image) {
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* label = static_cast<QLabel*>(FWidget.data());
        if (!label)
            return;
        QSize size(std::max(FImage->GetWidth(), 1), std::max(FImage->GetHeight(), 1));
        QPixmap pixmap;
        QString file = QString::fromLocal8Bit(FImage->GetPictureFile().c_str());
        if (!file.isEmpty() && QFileInfo::exists(file))
            pixmap.load(file);
        // Null when no file is named, when it does not exist and when Qt cannot load it. The
        // application's icon then takes its place, or the style's file icon if there is none.
        if (pixmap.isNull()) {
            QIcon icon = QApplication::windowIcon();
            if (icon.isNull())
                icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            pixmap = icon.pixmap(size);
        }
        label->setScaledContents(FImage->GetStretch());
        label->setPixmap(pixmap);
    }

private:
    TImage* FImage;
};

class TQtBevelPeer : public TQtWindowPeer {
public:
    explicit TQtBevelPeer(TBevel* Bevel)
        : TQtWindowPeer(Bevel, new QFrame(ContainerFor(Bevel))), FBevel(Bevel) {
        // The frame is decoration: mouse events pass through it to what lies beneath.
        FWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        PropertiesChanged();
        Place();
    }
    void PropertiesChanged() override {
        auto* frame = static_cast<QFrame*>(FWidget.data());
        if (!frame)
            return;
        // Any style but bsRaised counts as sunken.
        QFrame::Shadow shadow = FBevel->GetStyle() == bsRaised ? QFrame::Raised : QFrame::Sunken;
        switch (FBevel->GetShape()) {
        case bsBox:
            frame->setFrameShape(QFrame::Box);
            break;
        case bsFrame:
            frame->setFrameShape(QFrame::Panel);
            break;
        case bsTopLine:
        case bsBottomLine:
            frame->setFrameShape(QFrame::HLine);
            break;
        case bsLeftLine:
        case bsRightLine:
            frame->setFrameShape(QFrame::VLine);
            break;
        case bsSpacer:
            frame->setFrameShape(QFrame::NoFrame);
            break;
        }
        frame->setFrameShadow(shadow);
    }

private:
    TBevel* FBevel;
};

} // namespace

// Returns the size the text takes, moved to the origin. A WrapWidth of 200 wraps at words within
// 200 pixels; zero or less means no wrapping, and lines then end only at the text's own breaks.
// The width is that of the laid-out text, so it can be less than WrapWidth.
TRect QtLabelTextRect(const TFont& Font, const std::string& Text, int WrapWidth) {
    // As a plain-text label lays its text out.
    QFontMetrics metrics(QFontFromTFont(Font));
    int flags = int(LabelAlignment) | (WrapWidth > 0 ? Qt::TextWordWrap : 0);
    QRect room(0, 0, WrapWidth > 0 ? WrapWidth : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QRect r = metrics.boundingRect(room, flags, QStringFromCodePage(Text));
    return Rect(0, 0, r.width(), r.height());
}

// The casts accept derived classes too, and the first match wins. The caller owns the peer;
// nullptr means the control is none of these four kinds.
std::unique_ptr<IWindowPeer> CreateQtSmallControlPeer(TWinControl* Control) {
    if (auto* label = dynamic_cast<TLabel*>(Control))
        return std::make_unique<TQtLabelPeer>(label);
    if (auto* button = dynamic_cast<TButton*>(Control))
        return std::make_unique<TQtButtonPeer>(button);
    if (auto* image = dynamic_cast<TImage*>(Control))
        return std::make_unique<TQtImagePeer>(image);
    if (auto* bevel = dynamic_cast<TBevel*>(Control))
        return std::make_unique<TQtBevelPeer>(bevel);
    return nullptr;
}
