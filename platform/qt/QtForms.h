// The windows of forms: a main window whose central widget is the client area.
#pragma once

#include <QMainWindow>

#include "platform/qt/QtMenus.h"
#include "platform/qt/QtWindowPeer.h"

class QEventLoop;
class TForm;

// Close requests reach this outer window, while resizing and unclaimed keys are heard by the
// client area inside it. Drops are overridden in both, as a drop on the menu bar does not pass
// through the client area.
class TQtFormWidget : public QMainWindow, public TQtLinked {
public:
    TQtFormWidget();

protected:
    void closeEvent(QCloseEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
};

class TQtClientArea : public QWidget, public TQtLinked {
public:
    explicit TQtClientArea(QWidget* Parent);

protected:
    void resizeEvent(QResizeEvent* E) override;
    // Keys no child took: the form's shortcuts, default and cancel buttons.
    void keyPressEvent(QKeyEvent* E) override;
    // Files dropped on the form (WS_EX_ACCEPTFILES) reach its DropFiles.
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;
};

class TQtFormPeer : public TQtWindowPeer, public IFormPeer {
public:
    TQtFormPeer(TForm* Form, const TCreateParams& Params);
    ~TQtFormPeer() override;

    QWidget* ClientWidget() const override { return FClient; }
    QMainWindow* Window() const;
    void SetBounds(int Left, int Top, int Width, int Height) override;
    // Drops the parent: this call leaves the form's window where it is in the widget tree.
    void SetParentWindow(IWindowPeer* Parent) override { (void)Parent; }
    void PropertiesChanged() override;
    void SetAcceptFiles(bool Accept) override;

    void ShowWindow(bool Visible) override;
    bool WindowVisible() const override;
    void SetClientSize(int Width, int Height) override;
    void MenuChanged() override;
    void RunModal() override;
    void EndModal() override;
    std::string SavePlacement() const override;
    bool RestorePlacement(const std::string& Placement) override;

private:
    void PlaceFirstTime();

    TForm* FForm;
    // QPointer turns null when Qt destroys the widget, so ClientWidget() then returns null and not
    // a dangling pointer.
    QPointer<TQtClientArea> FClient;
    QEventLoop* FLoop = nullptr;
    bool FModalEnded = false;
    bool FPlaced = false;
    bool FSized = false;
    // What the menu items looked like at the last Changed() call, which returns true the first
    // time, or when an item differs or has run since.
    TQtMenuBarState FMenuState;
};
