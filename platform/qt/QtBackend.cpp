/*
 * Carries out the platform layer's backend calls with Qt widgets, timers and events.
 * RunWithQtBackend sets the order: startup messages are held back while the QApplication is made,
 * TQtBackend then installs itself and its services, Body runs, and the components are freed while
 * both objects still exist. Timer and posted-call peers each hold a QObject that outlives them
 * until Qt carries out its deferred delete, because the callback may destroy the peer. Both kinds
 * of message box go through RunBox.
 */
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/FileWatch.h"
#include "platform/FilterList.h"
#include "platform/Forms.h"
#include "platform/Resources.h"
#include "platform/Version.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFilterList.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtSettings.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/qt/QtStyle.h"
#include "platform/qt/QtSystem.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindows.h"

namespace {

class TQtTimerPeer : public ITimerPeer {
public:
    TQtTimerPeer(TTimer* Timer, int Interval) : FTimer(new QTimer) {
        FTimer->setInterval(Interval);
        // The lambda keeps the bare TTimer, which must therefore live until this peer's destructor
        // has stopped the timer.
        QObject::connect(FTimer, &QTimer::timeout, FTimer, [Timer] { Timer->PerformTimer(); });
        FTimer->start();
    }
    // The handler may stop or free its own timer; the QTimer goes once its signal is done.
    ~TQtTimerPeer() override {
        // Without the stop, a timeout could still reach the TTimer between here and the deferred
        // delete.
        FTimer->stop();
        FTimer->deleteLater();
    }
    bool Restart() override {
        // Starting a running QTimer begins its full interval again.
        FTimer->start();
        return true;
    }

private:
    QTimer* FTimer;
};

// Receives the posted calls of one TPostedCall as events of its own type. Posted events
// come before the low-priority repaint requests, so what a call changes is in the same
// paint as the event's own changes.
class TQtCallReceiver : public QObject {
public:
    explicit TQtCallReceiver(TPostedCall* Call) : FCall(Call) {}
    static QEvent::Type EventType() {
        // registerEventType gives a new number on each call, so it is asked once and kept: Post
        // and event must agree on it.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    bool event(QEvent* Event) override {
        if (Event->type() != EventType())
            return QObject::event(Event);
        if (FCall)
            FCall->PerformCall();
        return true;
    }
    TPostedCall* FCall;
};

class TQtPostedCallPeer : public IPostedCallPeer {
public:
    explicit TQtPostedCallPeer(TPostedCall* Call) : FReceiver(new TQtCallReceiver(Call)) {}
    // The call may free its own TPostedCall; the receiver goes once its event is done.
    ~TQtPostedCallPeer() override {
        // Events posted earlier are delivered before the deferred delete; with the pointer cleared
        // they find no call to make.
        FReceiver->FCall = nullptr;
        FReceiver->deleteLater();
    }
    void Post() override {
        // Qt owns the event and deletes it after delivery. Calls are not merged: two Posts before
        // the loop runs give two PerformCalls.
        QCoreApplication::postEvent(FReceiver, new QEvent(TQtCallReceiver::EventType()));
    }

private:
    TQtCallReceiver* FReceiver;
};

struct TBoxButton {
    QMessageBox::StandardButton Button;
    int Result;
};

// The order of each list matters: the default-button bits of the flags are an index into it, and
// RunBox finds the result by position.
std::vector<TBoxButton> BoxButtons(uint32_t Flags) {
    using B = QMessageBox;
    switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default:
        // MB_OK ends here, and so does a button type not listed above.
        return {{B::Ok, IDOK}};
    }
}

QMessageBox::Icon BoxIcon(uint32_t Flags) {
    switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Shows the box modally and turns the clicked button back into its ID; made[i] is the widget for
// buttons[i], so the two lists must stay in step.
int RunBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromUtf8(Caption.data(), qsizetype(Caption.size())));
    // With Qt's default format, a message that looks like HTML would be rendered instead of shown
    // as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringFromMessage(Text));
    box.setIcon(BoxIcon(Flags));
    std::vector<TBoxButton> buttons = BoxButtons(Flags);
    std::vector<QAbstractButton*> made;
    for (const TBoxButton& b : buttons)
        made.push_back(box.addButton(b.Button));
    // The shift turns the flag into an index: MB_DEFBUTTON2 is 0x100 and gives 1. An index past
    // the list falls back to the first button, as MB_DEFBUTTON3 (2) does on a Yes/No box.
    size_t def = (Flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(static_cast<QPushButton*>(made[def < made.size() ? def : 0]));
    // Esc and the close box answer Cancel, or press the only button there is. For the other sets
    // Qt picks by its own rule, which is No on a Yes/No box.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Result == IDCANCEL || buttons.size() == 1)
            box.setEscapeButton(made[i]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].Result;
    // Reached when none of the made buttons was clicked: a lone button still gives its own result,
    // while a larger set gives IDCANCEL even if it has no Cancel button.
    return buttons.size() == 1 ? buttons[0].Result : IDCANCEL;
}

TColor FromQColor(const QColor& C) {
    return RGB(C.red(), C.green(), C.blue());
}

QIcon ProgramIcon() {
    QIcon icon;
    for (std::string_view png : ProgramIconImages()) {
        QPixmap image;
        // Each image adds one size to the same icon. One that does not decode is passed over, so
        // the icon can end up with fewer sizes or none.
        if (image.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG"))
            icon.addPixmap(image);
    }
    return icon;
}

// ---- the start of the application -----------------------------------------------------

// Qt ends the process with a fatal message when it cannot open the display, after a few
// lines of its own. While the application starts, its messages are held back: a fatal one
// becomes our one line and exit code 1; the others are passed on once it has started.
struct THeldMessage {
    QtMsgType Type;
    // The message context holds bare pointers that need not outlast the handler's call, so the
    // strings are copied.
    QByteArray File, Function, Category;
    int Line;
    QString Text;
};

// Function statics hold the state here and in PreviousHandler, since a Qt message handler is a
// plain function with no object to keep it in.
std::vector<THeldMessage>& HeldMessages() {
    static std::vector<THeldMessage> messages;
    return messages;
}

QtMessageHandler& PreviousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Which display it was: the window system's own variable names it.
QString DisplayDescription() {
    // Options after a colon are cut off. An unset variable is taken as X11 and names DISPLAY;
    // "wayland-egl" names WAYLAND_DISPLAY through the prefix test; "offscreen" has no variable to
    // name.
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
    const char* variable = platform.isEmpty() || platform == "xcb" ? "DISPLAY"
                           : platform.startsWith("wayland")        ? "WAYLAND_DISPLAY"
                                                                   : nullptr;
    if (!variable)
        return "(no window system \"" + platform + "\" could start)";
    QString display = qEnvironmentVariable(variable);
    if (display.isEmpty())
        return QString("(%1 is not set)").arg(variable);
    return "\"" + display + "\"";
}

void HoldStartupMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type == QtFatalMsg) {
        QByteArray line = QString("%1: cannot open the display %2\n")
                              .arg(ProgramName(), DisplayDescription())
                              .toLocal8Bit();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, which would meet a half-built QApplication.
        // It need not flush streams either, hence the fflush before it.
        std::_Exit(1);
    }
    HeldMessages().push_back(
        {Type, Context.file, Context.function, Context.category, Context.line, Text});
}

void HoldStartupMessages() {
    PreviousHandler() = qInstallMessageHandler(&HoldStartupMessage);
}

void ReleaseStartupMessages() {
    QtMessageHandler previous = PreviousHandler();
    // The earlier handler goes back before the replay, so a message raised during it is not added
    // to the list being walked.
    qInstallMessageHandler(previous);
    for (const THeldMessage& m : HeldMessages()) {
        QMessageLogContext context(m.File.constData(), m.Line, m.Function.constData(),
                                   m.Category.constData());
        if (previous)
            previous(m.Type, context, m.Text);
    }
    HeldMessages().clear();
}

} // namespace

// The colours are copied out of the palette, so a later palette change shows in the table when
// this runs again.
void FillSystemColorsFromPalette() {
    QPalette p = QApplication::palette();
    // The group matters as much as the role: COLOR_WINDOWTEXT and COLOR_GRAYTEXT both read Text,
    // one from Active and the other from Disabled.
    struct {
        int Index;
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    } map[] = {
        {COLOR_SCROLLBAR, QPalette::Active, QPalette::Button},
        {COLOR_BACKGROUND, QPalette::Active, QPalette::Dark},
        {COLOR_ACTIVECAPTION, QPalette::Active, QPalette::Highlight},
        {COLOR_INACTIVECAPTION, QPalette::Inactive, QPalette::Mid},
        {COLOR_MENU, QPalette::Active, QPalette::Window},
        {COLOR_WINDOW, QPalette::Active, QPalette::Base},
        {COLOR_WINDOWFRAME, QPalette::Active, QPalette::Shadow},
        {COLOR_MENUTEXT, QPalette::Active, QPalette::WindowText},
        {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
        {COLOR_CAPTIONTEXT, QPalette::Active, QPalette::HighlightedText},
        {COLOR_ACTIVEBORDER, QPalette::Active, QPalette::Window},
        {COLOR_INACTIVEBORDER, QPalette::Inactive, QPalette::Window},
        {COLOR_APPWORKSPACE, QPalette::Active, QPalette::Mid},
        {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
        {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
        {COLOR_BTNFACE, QPalette::Active, QPalette::Button},
        {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark},
        {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
        {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
        {COLOR_INACTIVECAPTIONTEXT, QPalette::Inactive, QPalette::WindowText},
        {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light},
        {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow},
        {COLOR_3DLIGHT, QPalette::Active, QPalette::Midlight},
        {COLOR_INFOTEXT, QPalette::Active, QPalette::ToolTipText},
        {COLOR_INFOBK, QPalette::Active, QPalette::ToolTipBase},
    };
    for (const auto& m : map)
        SetSystemColor(m.Index, FromQColor(p.color(m.Group, m.Role)));
}

// SetBackend runs in the initialiser, so this object is already the installed backend when the
// services below are set up.
TQtBackend::TQtBackend() : FPrevious(SetBackend(this)) {
    SetPopupHandler(&QtPopup);
    SetDialogService(QtDialogService());
    InstallQtPrinter();
    InstallQtStyle();
    // Read after InstallQtStyle, since in Qt a style can change the application's palette.
    FillSystemColorsFromPalette();
    // Only the main form's closing ends the loop, through Application->Terminate.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop matches the windows to the program's entry and shows its icon for them.
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(ProgramName());
    QCoreApplication::setApplicationVersion(ProgramVersion());
    ConnectQtApplicationEvents();
    FClipboard = std::make_unique<TQtClipboard>(QClipboard::Clipboard);
    SetClipboard(FClipboard.get());
    // Without a selection FSelection stays null and SetPrimarySelection is not called.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        FSelection = std::make_unique<TQtClipboard>(QClipboard::Selection);
        SetPrimarySelection(FSelection.get());
    }
    FLauncher = std::make_unique<TQtLauncher>();
    FPreviousLauncher = SetLauncher(FLauncher.get());
    FSettings = std::make_unique<TQtSettings>();
    FPreviousSettings = SetSettings(FSettings.get());
}

// Each service is taken out here while its object still exists, since the members are destroyed
// after this body. Launcher, settings and backend go back to the earlier ones; clipboard,
// selection and popup handler are set to null.
TQtBackend::~TQtBackend() {
    SetLauncher(FPreviousLauncher);
    SetSettings(FPreviousSettings);
    SetClipboard(nullptr);
    SetPrimarySelection(nullptr);
    SetPopupHandler(nullptr);
    RemoveQtPrinter();
    // A dialog service that someone else has installed since is left in place.
    if (DialogService() == QtDialogService())
        SetDialogService(nullptr);
    SetBackend(FPrevious);
}

std::unique_ptr<IFileWatchPeer> TQtBackend::StartFileWatch(TFileWatch* Watch,
                                                           const std::vector<std::string>& Paths) {
    return StartQtFileWatch(Watch, Paths);
}

std::unique_ptr<ITimerPeer> TQtBackend::WatchReadable(int Fd, std::function<void()> Ready) {
    return WatchQtReadable(Fd, std::move(Ready));
}

std::unique_ptr<IWindowPeer> TQtBackend::CreateWindowPeer(TWinControl* Control,
                                                          const TCreateParams& Params) {
    // The first match wins, so the special kinds are tried before the general peer. A null from
    // CreateQtSmallControlPeer means it has none for this control, which then gets a
    // TQtControlPeer.
    if (auto* form = dynamic_cast<TForm*>(Control))
        return std::make_unique<TQtFormPeer>(form, Params);
    if (auto* bar = dynamic_cast<TStatusBar*>(Control))
        return CreateQtStatusBarPeer(bar);
    if (auto* list = dynamic_cast<TFilterList*>(Control))
        return CreateQtFilterListPeer(list);
    if (std::unique_ptr<IWindowPeer> small = CreateQtSmallControlPeer(Control))
        return small;
    return std::make_unique<TQtControlPeer>(Control, Params);
}

std::unique_ptr<IDeviceContext> TQtBackend::CreateScreenDC() {
    return CreateQtScreenDC();
}

std::optional<TRect> TQtBackend::CalcTextRect(const TFont& Font, const std::string& Text,
                                              int WrapWidth) {
    return QtLabelTextRect(Font, Text, WrapWidth);
}

std::unique_ptr<ITimerPeer> TQtBackend::StartTimer(TTimer* Timer, int Interval) {
    return std::make_unique<TQtTimerPeer>(Timer, Interval);
}

std::unique_ptr<IPostedCallPeer> TQtBackend::CreatePostedCall(TPostedCall* Call) {
    return std::make_unique<TQtPostedCallPeer>(Call);
}

int TQtBackend::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    return RunBox(Text, Caption, Flags);
}

void TQtBackend::ShowExceptionBox(const std::string& Message, const std::string& Caption) {
    // MB_OK makes a box with one button, so there is no answer to pass on.
    RunBox(Message, Caption, MB_OK | MB_ICONERROR);
}

void TQtBackend::RunMessageLoop() {
    QApplication::exec();
}

void TQtBackend::QuitMessageLoop() {
    // Makes the exec in RunMessageLoop return; Qt ignores the call when no loop is running.
    QCoreApplication::exit(0);
}

void TQtBackend::ProcessMessages() {
    // Handles what is pending and returns without waiting for more.
    QCoreApplication::processEvents();
}

// The nested loop lets timers, posted calls and input handlers run during the wait, so a caller
// must expect its state to have changed on return.
void TQtBackend::Sleep(int Ms) {
    // The window stays alive meanwhile: a release or a repaint is handled at once.
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TQtBackend::KeyPressed(uint16_t Key) const {
    // Asks the window system for the keys held now; keyboardModifiers would give the state as of
    // the last event received.
    Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (Key) {
    case VK_SHIFT:
        return held & Qt::ShiftModifier;
    case VK_CONTROL:
        return held & Qt::ControlModifier;
    case VK_MENU:
        return held & Qt::AltModifier;
    default:
        // Keys other than these three modifiers are reported as not pressed.
        return false;
    }
}

int RunWithQtBackend(int argc, char** argv, int (*Body)()) {
    HoldStartupMessages();
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    TQtBackend backend;
    int result = Body();
    // Done before the return because the peers' destructors still need Qt; the locals then go in
    // reverse order, the backend before the application.
    Application->DestroyComponents();
    // Body's message loop is over by now, so the deletes that the peers left to the event loop are
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
