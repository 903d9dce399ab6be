// The Qt window of a control: the base peer every other one builds on.
//
// A peer owns its widget through a guarded pointer: Qt deletes child widgets with their
// parent, and the control may outlive its window or the other way round. Every widget
// handler that calls into our code catches exceptions and shows them in the error box.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "platform/Backend.h"

class TFont;
class TQtWindowPeer;

// The widget of a control's window, and the one that holds its client area (the
// viewport of a custom control, the central widget of a form); nullptr without one.
QWidget* QtWidgetOf(TWinControl* Control);
QWidget* QtClientWidgetOf(TWinControl* Control);

QFont QFontFromTFont(const TFont& Font);
QColor QColorFromTColor(TColor Color);

// What every widget of ours knows of its control; cleared when the peer goes.
class TQtLinked {
public:
    TWinControl* Control = nullptr;
    TQtWindowPeer* Peer = nullptr;
};

class TQtWindowPeer : public IWindowPeer {
public:
    TQtWindowPeer(TWinControl* Control, QWidget* Widget);
    ~TQtWindowPeer() override;

    QWidget* Widget() const { return FWidget; }
    virtual QWidget* ClientWidget() const { return FWidget; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate(const TRect* R, bool Erase) override;
    void Update() override;
    void SetFocus() override;
    bool Focused() const override;
    void SetCursor(TCursor Cursor) override;
    void SetText(const std::string& Text) override;
    void SetBounds(int Left, int Top, int Width, int Height) override;
    void SetParentWindow(IWindowPeer* Parent) override;

protected:
    // Places a new child widget in its parent's window with the control's bounds.
    void Place();

    TWinControl* FControl;
    QPointer<QWidget> FWidget;
};
