/*
 * Implements the top-level window of a form as a main window whose central widget is the client
 * area. The peer applies the form's colour, font, size, menu and visibility to it, while closing,
 * resizing and shortcuts are passed back to the form. The first showing depends on whether a size
 * or a placement was set before. RunModal waits in an event loop of its own until EndModal stops
 * it.
 */
#include "platform/qt/QtForms.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWheelEvent>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtWidgetSupport.h"

// ---- forms ---------------------------------------------------------------------------

TQtFormWidget::TQtFormWidget() {}

void TQtFormWidget::closeEvent(QCloseEvent* E) {
    // The form decides (CloseQuery); it hides the window itself when it closes.
    E->ignore();
    if (auto* form = dynamic_cast<TForm*>(Control))
        Guarded([&] { form->Close(); });
}

TQtClientArea::TQtClientArea(QWidget* Parent) : QWidget(Parent) {}

void TQtClientArea::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // Control is null before the peer sets it and again after the peer is destroyed.
    if (Control)
        Control->PerformResize(width(), height());
}

// The client area takes no focus itself, so keys normally arrive here when a child has ignored
// them. The form's shortcuts are tried first, then the key goes on to Qt.
void TQtClientArea::keyPressEvent(QKeyEvent* E) {
    if (!Control) {
        QWidget::keyPressEvent(E);
        return;
    }
    TQtKeyPress press = KeyPressFromQt(*E);
    bool taken = false;
    Guarded([&] { taken = Control->TopLevel()->IsShortCut(press.Key, press.Shift); });
    if (taken)
        E->accept();
    else
        QWidget::keyPressEvent(E);
}

// The client area must exist before SetAcceptFiles and PropertiesChanged are called, as both leave
// out a missing one.
TQtFormPeer::TQtFormPeer(TForm* Form, const TCreateParams& Params)
    : TQtWindowPeer(Form, new TQtFormWidget), FForm(Form) {
    QMainWindow* window = Window();
    FClient = new TQtClientArea(window);
    FClient->Control = Form;
    FClient->Peer = this;
    FClient->setFocusPolicy(Qt::NoFocus);
    window->setCentralWidget(FClient);
    // Keeps the menu bar inside the window on every platform; SetClientSize counts its height.
    window->menuBar()->setNativeMenuBar(false);
    SetAcceptFiles(Params.ExStyle & WS_EX_ACCEPTFILES);
    // setWindowFlags replaces all flags, so the stay-on-top flag has to be added after it.
    if (Form->BorderStyle == bsDialog)
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint);
    if (Form->FormStyle == fsStayOnTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
    PropertiesChanged();
}

TQtFormPeer::~TQtFormPeer() {
    if (FLoop)
        FLoop->quit();
    // The client area's handlers test Control, so events that still arrive no longer reach the
    // form.
    if (FClient) {
        FClient->Control = nullptr;
        FClient->Peer = nullptr;
    }
}

QMainWindow* TQtFormPeer::Window() const {
    return static_cast<QMainWindow*>(FWidget.data());
}

void TQtFormPeer::PropertiesChanged() {
    if (!FClient)
        return;
    QPalette palette = FClient->palette();
    palette.setColor(QPalette::Window, QColorFromTColor(FForm->GetColor()));
    FClient->setPalette(palette);
    // Without this a plain child widget would not paint the palette's window colour.
    FClient->setAutoFillBackground(true);
    FClient->setFont(QFontFromTFont(*FForm->Font()));
}

// An empty size is ignored and does not count as set, so PlaceFirstTime can still choose one.
void TQtFormPeer::SetBounds(int Left, int Top, int Width, int Height) {
    if (!FWidget || Width <= 0 || Height <= 0)
        return;
    FWidget->setGeometry(Left, Top, Width, Height);
    FSized = true;
}

void TQtFormPeer::SetClientSize(int Width, int Height) {
    QMainWindow* window = Window();
    if (!window || !FClient)
        return;
    FSized = true;
    // A dialog gets a fixed client area and the window is fitted around it. Other windows stay
    // resizable and get the menu bar's height added: 400 by 300 with a bar of 22 becomes 400 by
    // 322.
    if (FForm->BorderStyle == bsDialog) {
        FClient->setFixedSize(Width, Height);
        window->adjustSize();
        window->setFixedSize(window->sizeHint());
    } else {
        // The menu is asked for as well, because the bar does not count as visible until the
        // window is shown.
        int bar = window->menuBar()->isVisible() || FForm->Menu()
                      ? window->menuBar()->sizeHint().height()
                      : 0;
        window->resize(Width, Height + bar);
    }
}

// Qt's geometry is binary, so Base64 makes it storable as text; RestorePlacement reads it back.
std::string TQtFormPeer::SavePlacement() const {
    QMainWindow* window = Window();
    return window ? window->saveGeometry().toBase64().toStdString() : "";
}

bool TQtFormPeer::RestorePlacement(const std::string& Placement) {
    QMainWindow* window = Window();
    // Malformed text decodes to an empty array, which is refused below before anything changes.
    QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(Placement),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!window || geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // Qt keeps a restored window on a screen that is there now.
    FSized = true;
    // Keeps PlaceFirstTime from centring the window over the restored position.
    FPlaced = true;
    return true;
}

void TQtFormPeer::PlaceFirstTime() {
    if (FPlaced)
        return;
    FPlaced = true;
    QMainWindow* window = Window();
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen this size is assumed, and an unsized window becomes 682 by 512.
    QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window system has no size of its own to offer; take a share of the screen.
    if (!FSized)
        window->resize(available.width() * 2 / 3, available.height() * 2 / 3);
    if (FForm->Position == poScreenCenter) {
        QSize size = window->frameGeometry().size();
        window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void TQtFormPeer::ShowWindow(bool Visible) {
    QMainWindow* window = Window();
    if (!window)
        return;
    if (!Visible) {
        window->hide();
        return;
    }
    // Done before show(), so the window does not jump after appearing.
    PlaceFirstTime();
    window->show();
    window->raise();
    window->activateWindow();
}

bool TQtFormPeer::WindowVisible() const {
    return FWidget && FWidget->isVisible();
}

void TQtFormPeer::MenuChanged() {
    QMainWindow* window = Window();
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    TMainMenu* menu = FForm->Menu();
    if (FMenuState.Changed(menu ? menu->Items() : nullptr))
        SyncQtMenuBar(bar, menu ? menu->Items() : nullptr);
    // isHidden() tells whether the bar itself was hidden, whereas isVisible() is also false while
    // the window is not shown.
    if (bar->isHidden() == (menu != nullptr))
        bar->setVisible(menu != nullptr);
}

void TQtFormPeer::RunModal() {
    QMainWindow* window = Window();
    // EndModal was called before the wait began; the mark is used up here and no loop is started.
    if (!window || FModalEnded) {
        FModalEnded = false;
        return;
    }
    // Changed modality takes effect only when a window is shown anew, hence the hiding and
    // showing.
    if (!window->isModal()) {
        window->hide();
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    QEventLoop loop;
    FLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FLoop = nullptr;
    FModalEnded = false;
    // The widget may have been deleted while the loop ran, so it is tested before the window is
    // used.
    if (FWidget) {
        window->hide();
        window->setWindowModality(Qt::NonModal);
    }
}

// Without a running loop the request is remembered, so that the next RunModal returns at once
// instead of waiting.
void TQtFormPeer::EndModal() {
    if (FLoop)
        FLoop->quit();
    else
        FModalEnded = true;
}
