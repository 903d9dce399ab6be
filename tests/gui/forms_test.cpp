/*
 * Checks the form, menu, timer, scroll bar, caret and file-drop code against live Qt widgets. A
 * typical test makes a form owned by Application, reaches its widget through QtWidgetOf, acts on
 * one side and reads the result on the other. Small recorder controls and forms note the keys,
 * paints, scroll actions and dropped files they receive, so that whole sequences can be compared.
 * Where a call blocks in a modal loop, the WhenModal callback is registered first and does its
 * looking and clicking from inside that loop. The fixture's TearDown destroys what Application
 * owns, so pointers to forms and widgets are good for one test.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"

namespace {

// Turns the keys it receives into strings. KeyDown and KeyPress write to the same list, so the
// order between the two is checked as well: a plain A gives "A down" and then "press 97".
class TKeyRecorder : public TCustomControl {
public:
    explicit TKeyRecorder(TComponent* AOwner) : TCustomControl(AOwner) { TabStop = true; }
    std::vector<std::string> Keys;
    // Counts the calls of Paint that had a device context to draw on; others are left out.
    int Paints = 0;

protected:
    // The modifier keys arrive as keys of their own (QTest sends them too); left out here.
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU)
            return;
        // A key without a shortcut text is recorded by its decimal code, as in "231 down".
        std::string name = ShortCutToText(ShortCut(Key, Shift));
        Keys.push_back((name.empty() ? std::to_string(Key) : name) + " down");
    }
    void KeyPress(char& Key) override {
        // The cast keeps bytes above 127 positive where char is signed: 0xE9 is recorded as 233,
        // not as -23.
        Keys.push_back("press " + std::to_string((unsigned char)Key));
    }
    void Paint(const TRect&) override {
        if (Peer()->PaintDC())
            ++Paints;
    }
};

// A form with two menus and a key recorder over its client area. Tests find items by position:
// menu 0 holds New, a separator and Print Selection at 0 to 2, menu 1 holds Undo, Redo and Find
// Next at 0 to 2. Adding or reordering items here shifts those indexes and the expected menu
// lines.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
        Menu1 = new TMainMenu(this);
        File1 = AddItem(Menu1->Items(), "&File", scNone);
        New1 = AddItem(File1, "&New", ShortCut('N', {ssCtrl}));
        AddItem(File1, "-", scNone);
        PrintSelection1 = AddItem(File1, "Print S&election...", ShortCut('P', {ssShift, ssCtrl}));
        Edit1 = AddItem(Menu1->Items(), "&Edit", scNone);
        Undo1 = AddItem(Edit1, "&Undo", ShortCut('Z', {ssCtrl}));
        Redo1 = AddItem(Edit1, "&Redo", ShortCut('Y', {ssCtrl}));
        // Has no OnClick, so pressing F3 shows whether a menu key is kept from the editor even
        // when the item does nothing.
        FindNext1 = AddItem(Edit1, "Find &Next", VK_F3);
        // Two items start disabled, one in each menu, so that tests can enable them and watch the
        // change arrive.
        Redo1->Enabled = false;
        PrintSelection1->Enabled = false;
        New1->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++News; });
        Undo1->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++Undos; });
        Redo1->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++Redos; });
        SetMenu(Menu1);
        Editor = new TKeyRecorder(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        // AllowClose is read at each attempt to close, so a test can refuse one attempt and permit
        // the next on the same form.
        OnCloseQuery = TCloseQueryEvent::FromFunction(
            [this](TObject*, bool& CanClose) { CanClose = AllowClose; });
    }
    TMainMenu* Menu1;
    TMenuItem *File1, *New1, *PrintSelection1, *Edit1, *Undo1, *Redo1, *FindNext1;
    TKeyRecorder* Editor;
    // Each counter tells which handler ran; a replacement item in one test adds 10 to Redos so as
    // not to be taken for Redo itself.
    int News = 0, Undos = 0, Redos = 0;
    bool AllowClose = true;

private:
    // The form owns each item whatever its parent item is; Parent only gives it a place in the
    // menu. Key may be a bare virtual key such as VK_F3 or the result of ShortCut.
    TMenuItem* AddItem(TMenuItem* Parent, const std::string& Caption, TShortCut Key) {
        auto* item = new TMenuItem(this);
        item->Caption = Caption;
        item->ShortCut = Key;
        Parent->Add(item);
        return item;
    }
};

// The same form seen from both sides: the platform object, its top-level Qt window and the Qt
// widget of its editor. The pointers own nothing and go stale once Application destroys its
// components.
struct TShownForm {
    TTestForm* Form;
    QMainWindow* Window;
    QWidget* Editor;
};

// Shows a new TTestForm and waits until it is on screen. The checks are EXPECT_ ones because the
// ASSERT_ macros return without a value and cannot stand in a function that returns one.
TShownForm ShowTestForm() {
    auto* form = new TTestForm(Application);
    form->SetCaption("Tarvo - Untitled");
    form->Show();
    auto* window = qobject_cast<QMainWindow*>(QtWidgetOf(form));
    EXPECT_NE(window, nullptr);
    // Showing a window is asynchronous on some platforms, so the focus is set only after the
    // window system has exposed it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* editor = QtWidgetOf(form->Editor);
    EXPECT_NE(editor, nullptr);
    editor->setFocus();
    return {form, window, editor};
}

class QtForms : public ::testing::Test {
protected:
    // Objects given to deleteLater go only when their DeferredDelete event is handled, which needs
    // a turn of the loop. Sending those events here for all receivers keeps one test's widgets
    // from living on into the next.
    void TearDown() override {
        Application->DestroyComponents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(QtForms, TheMenuBarShowsCaptionsShortcutTextsAndEnabledStates) {
    TShownForm shown = ShowTestForm();
    // Each line reads "menu: text", a tab and the shortcut text, with a mark for disabled items.
    // The texts keep their ampersands.
    EXPECT_EQ(MenuLines(shown.Window),
              (std::vector<std::string>{"&File: &New\tCtrl+N", "&File: -",
                                        "&File: Print S&election...\tShift+Ctrl+P [disabled]",
                                        "&Edit: &Undo\tCtrl+Z", "&Edit: &Redo\tCtrl+Y [disabled]",
                                        "&Edit: Find &Next\tF3"}));
    // No action carries a real shortcut: the keys are matched by the form.
    for (QAction* top : shown.Window->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    // Enabled states are read again when a menu opens, and on MenuChanged.
    shown.Form->Redo1->Enabled = true;
    QMenu* edit = shown.Window->menuBar()->actions()[1]->menu();
    // Emitting the signal stands for opening the menu without a popup on screen. MenuChanged has
    // not been called since Redo was enabled, so the new state has to come from this signal.
    Q_EMIT edit->aboutToShow();
    EXPECT_TRUE(edit->actions()[1]->isEnabled());
    shown.Form->PrintSelection1->Enabled = true;
    // The File menu is not opened here, so the new state has to arrive through MenuChanged alone.
    shown.Form->MenuChanged();
    EXPECT_EQ(MenuLines(shown.Window)[2], "&File: Print S&election...\tShift+Ctrl+P");

    // Choosing an item runs it.
    shown.Window->menuBar()->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_EQ(shown.Form->Undos, 1);
}

TEST_F(QtForms, RefreshesUpdateMenuItemsInPlaceAndFreeWhatIsRemoved) {
    TShownForm shown = ShowTestForm();
    TTestForm* form = shown.Form;
    QMenuBar* bar = shown.Window->menuBar();
    // Kept to compare by address later: a refresh has to change this action, not put another in
    // its place.
    QAction* redo = bar->actions()[1]->menu()->actions()[1];
    TMenuObjectCount before = CountMenuObjects(bar);

    // Captions, shortcuts and enabled states change in place, as often as the refresh runs.
    for (int i = 1; i <= 500; ++i) {
        // Odd rounds set an enabled "&Redo" with Ctrl+Y, even rounds a disabled "&Redo Typing"
        // with Shift+Ctrl+Z. The last round, 500, is even, which gives the line expected below.
        form->Redo1->Enabled = i % 2;
        form->Redo1->Caption = i % 2 ? "&Redo" : "&Redo Typing";
        form->Redo1->ShortCut = i % 2 ? ShortCut('Y', {ssCtrl}) : ShortCut('Z', {ssShift, ssCtrl});
        form->MenuChanged();
    }
    EXPECT_EQ(CountMenuObjects(bar), before);
    EXPECT_EQ(bar->actions()[1]->menu()->actions()[1], redo);
    // Index 4 is Redo: three lines of the File menu come first, then Undo at 3.
    EXPECT_EQ(MenuLines(shown.Window)[4], "&Edit: &Redo Typing\tShift+Ctrl+Z [disabled]");

    // Items added (a sub-menu with one of its own too) and removed again: what they had goes.
    auto* more = new TMenuItem(form);
    more->Caption = "&More";
    auto* deeper = new TMenuItem(form);
    deeper->Caption = "&Deeper";
    auto* deepest = new TMenuItem(form);
    deepest->Caption = "D&eepest";
    // The branch is put together before it is hung under Edit, so one refresh has to build two
    // levels of sub-menu, one for More and one for Deeper.
    deeper->Add(deepest);
    more->Add(deeper);
    form->Edit1->Add(more);
    form->MenuChanged();
    // Add puts the item at the end of Edit, hence back().
    QMenu* moreMenu = bar->actions()[1]->menu()->actions().back()->menu();
    ASSERT_NE(moreMenu, nullptr);
    ASSERT_NE(moreMenu->actions().front()->menu(), nullptr);
    EXPECT_EQ(moreMenu->actions().front()->menu()->actions().front()->text(), "D&eepest");
    EXPECT_GT(CountMenuObjects(bar).Menus, before.Menus);
    // The form owns all three items and they do not own each other, so each is deleted by itself.
    // The refresh afterwards has to drop the actions and both sub-menus.
    delete more;
    delete deeper;
    delete deepest;
    form->MenuChanged();
    // Equal counts show that no action or menu of the removed branch is left under the bar.
    EXPECT_EQ(CountMenuObjects(bar), before);
    EXPECT_EQ(MenuLines(shown.Window).size(), 6u);
}

// A refresh that finds every item as the bar last showed it skips the bar; each kind of
// change must still reach the actions.
TEST_F(QtForms, EveryKindOfItemChangeReachesTheActionsAtTheNextRefresh) {
    // Looks the action up again by menu and position on each call, so a check sees what the bar
    // holds after the refresh, not an action remembered from before it.
    auto action = [](QMainWindow* Window, int Menu, int Index) {
        return Window->menuBar()->actions()[Menu]->menu()->actions()[Index];
    };
    // Each case pairs one change to the items with a check of what Qt then shows. When Undo is
    // hidden, for example, Redo moves up and is found at index 0.
    const struct {
        const char* Name;
        std::function<void(TTestForm&)> Change;
        std::function<bool(QMainWindow*, TTestForm&)> Shown;
    } cases[] = {
        {"enabled", [](TTestForm& F) { F.Redo1->Enabled = true; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 1, 1)->isEnabled(); }},
        {"caption", [](TTestForm& F) { F.FindNext1->Caption = "Find &Again"; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 1, 2)->text() == "Find &Again\tF3"; }},
        {"shortcut", [](TTestForm& F) { F.FindNext1->ShortCut = VK_F4; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 1, 2)->text() == "Find &Next\tF4"; }},
        {"hidden", [](TTestForm& F) { F.Undo1->Visible = false; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 1, 0)->text() == "&Redo\tCtrl+Y"; }},
        {"checked", [](TTestForm& F) { F.New1->Checked = true; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 0, 0)->isChecked(); }},
        {"a radio item", [](TTestForm& F) { F.New1->RadioItem = true; },
         [&](QMainWindow* W, TTestForm&) { return action(W, 0, 0)->isCheckable(); }},
        {"an item in another's place",
         [](TTestForm& F) {
             // The new item has the caption and shortcut of the one it replaces, so a refresh that
             // compared only the visible values would find no change and leave the action running
             // Undo1. Triggering it must add 10 to Redos and leave Undos at 0.
             auto* again = new TMenuItem(&F);
             again->Caption = F.Undo1->Caption;
             again->ShortCut = F.Undo1->ShortCut;
             again->OnClick = TNotifyEvent::FromFunction([&F](TObject*) { F.Redos += 10; });
             F.Edit1->Remove(F.Undo1);
             F.Edit1->Insert(0, again);
         },
         [&](QMainWindow* W, TTestForm& F) {
             action(W, 1, 0)->trigger();
             return F.Redos == 10 && F.Undos == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownForm shown = ShowTestForm();
        // Brings the bar up to date first, so that the case's change is the only difference the
        // second refresh can find.
        shown.Form->MenuChanged();
        c.Change(*shown.Form);
        shown.Form->MenuChanged();
        EXPECT_TRUE(c.Shown(shown.Window, *shown.Form));
        // Every case gets a form of its own; without this the earlier ones would stay alive until
        // TearDown.
        Application->DestroyComponents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(QtForms, AChoiceQtCheckedIsShownAsTheItemsSayAtTheNextRefresh) {
    TShownForm shown = ShowTestForm();
    TTestForm* form = shown.Form;
    form->New1->RadioItem = true;
    form->New1->Checked = true;
    form->PrintSelection1->RadioItem = true;
    // Triggering a disabled QAction does nothing, so the item has to be enabled for the choice to
    // move.
    form->PrintSelection1->Enabled = true;
    form->MenuChanged();
    QList<QAction*> file = shown.Window->menuBar()->actions()[0]->menu()->actions();
    // The item's handler keeps the choice as it was; Qt moved the dot all the same.
    file[2]->trigger();
    // Makes sure that Qt did move the choice; otherwise the checks after the refresh would pass
    // without showing anything.
    ASSERT_TRUE(file[2]->isChecked());
    // Nothing in the items has changed since the last refresh, only the actions have. The refresh
    // must therefore look at the checked state of the actions too.
    form->MenuChanged();
    EXPECT_TRUE(file[0]->isChecked());
    EXPECT_FALSE(file[2]->isChecked());
}

TEST_F(QtForms, MenuShortCutsNeverReachTheFocusedControl) {
    TShownForm shown = ShowTestForm();
    TTestForm* form = shown.Form;
    // The key is sent to the editor's own widget, so the form has to take it before the control
    // handles it.
    QTest::keyClick(shown.Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Undos, 1);
    QTest::keyClick(shown.Editor, Qt::Key_Y, Qt::ControlModifier); // disabled: nothing
    EXPECT_EQ(form->Redos, 0);
    QTest::keyClick(shown.Editor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(shown.Editor, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->News, 1);
    QTest::keyClick(shown.Editor, Qt::Key_F3);
    // The list is empty although Ctrl+Y and Shift+Ctrl+P belong to disabled items and F3 to one
    // without a handler: a key that matches a menu item is used up in those cases too.
    EXPECT_EQ(form->Editor->Keys, std::vector<std::string>{});

    // Ordinary keys reach the control, characters as Windows-1252 bytes.
    QTest::keyClick(shown.Editor, Qt::Key_A);
    // No menu item has Ctrl+B, so it reaches the control, with the control character 2 (66 for 'B'
    // less 64) as its key press.
    QTest::keyClick(shown.Editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(shown.Editor, Qt::Key_Tab);
    QTest::keyClick(shown.Editor, Qt::Key_Left, Qt::ShiftModifier);
    // The character travels as the event's text. UTF-8 C3 A9 is U+00E9, which has to arrive as the
    // single byte 233.
    QTest::sendKeyEvent(QTest::Click, shown.Editor, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"),
                        Qt::NoModifier);
    // Shift+Left has no "press" entry because it carries no character, while Tab is delivered as
    // character 9 and does not move the focus.
    EXPECT_EQ(form->Editor->Keys,
              (std::vector<std::string>{"A down", "press 97", "Ctrl+B down", "press 2", "Tab down",
                                        "press 9", "Shift+Left down", "231 down", "press 233"}));
}

TEST_F(QtForms, TheWindowTitleFollowsTheCaption) {
    TShownForm shown = ShowTestForm();
    EXPECT_EQ(shown.Window->windowTitle(), "Tarvo - Untitled");
    // Titles carry file names as the file system spells them: UTF-8, whatever the code page.
    shown.Form->SetCaption("Tarvo - W\xC3\xA4rme \xD0\x96.uc *");
    // U+0416 does not exist in Windows-1252, so a title converted through that code page could not
    // match.
    EXPECT_EQ(shown.Window->windowTitle(), QString::fromUtf16(u"Tarvo - W\u00E4rme \u0416.uc *"));
}

TEST_F(QtForms, TheClientControlFillsTheClientAreaAndPaints) {
    TShownForm shown = ShowTestForm();
    QWidget* central = shown.Window->centralWidget();
    // The layout may settle only after some turns of the event loop, so the geometry is polled
    // for, here and after the resize.
    ASSERT_TRUE(WaitFor([&] { return shown.Editor->geometry() == central->rect(); }));
    auto* area = static_cast<QAbstractScrollArea*>(shown.Editor);
    EXPECT_EQ(shown.Form->Editor->ClientWidth(), area->viewport()->width());
    // Both the client width and the full width are those of the viewport, the part inside the
    // scroll area that is drawn on.
    EXPECT_EQ(shown.Form->Editor->GetWidth(), area->viewport()->width());
    shown.Window->resize(shown.Window->width() + 40, shown.Window->height() + 30);
    ASSERT_TRUE(WaitFor([&] { return shown.Editor->geometry() == central->rect(); }));
    EXPECT_EQ(shown.Form->Editor->GetHeight(), area->viewport()->height());
    shown.Form->Editor->Invalidate();
    shown.Form->Editor->Update();
    // One paint is enough to pass, since showing and resizing may have painted the control several
    // times already.
    EXPECT_GT(shown.Form->Editor->Paints, 0);
}

TEST_F(QtForms, ClosingTheWindowAsksTheForm) {
    TShownForm shown = ShowTestForm();
    shown.Form->AllowClose = false;
    // Closing from the Qt side runs the form's OnCloseQuery. With AllowClose false the form and
    // the window must both stay visible, and with true both must go.
    shown.Window->close();
    EXPECT_TRUE(shown.Form->Showing());
    EXPECT_TRUE(shown.Window->isVisible());
    shown.Form->AllowClose = true;
    shown.Window->close();
    EXPECT_FALSE(shown.Form->Showing());
    EXPECT_FALSE(shown.Window->isVisible());
}

TEST_F(QtForms, MessageBoxesShowTheExactTextCaptionAndButtons) {
    // Holds copies, because the box exists only while MessageBox is running. Icon starts as
    // Critical so that the NoIcon expected later must have been read from the box.
    struct TSeen {
        QString Title, Text;
        QMessageBox::Icon Icon = QMessageBox::Critical;
        QMessageBox::StandardButtons Buttons;
        bool EscapeIsCancel = false;
    } seen;
    // Registered before MessageBox is called: that call blocks until a button is clicked, and this
    // callback does the clicking.
    WhenModal([&](QWidget* W) {
        auto* box = qobject_cast<QMessageBox*>(W);
        ASSERT_NE(box, nullptr);
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        seen.Buttons = box->standardButtons();
        seen.EscapeIsCancel = box->escapeButton() == box->button(QMessageBox::Cancel);
        box->button(QMessageBox::No)->click();
    });
    // Texts and captions are UTF-8, so that the file names in them show as they are spelt.
    int answer = Application->MessageBox("Save changes before exiting?\rW\xC3\xA4rme \xD0\x96",
                                         "Changes \xC3\xA4", MB_YESNOCANCEL);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.Title, QString::fromUtf16(u"Changes \u00E4"));
    // The carriage return in the text has to come out as a line feed.
    EXPECT_EQ(seen.Text, QString::fromUtf16(u"Save changes before exiting?\nW\u00E4rme \u0416"));
    EXPECT_EQ(seen.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(seen.EscapeIsCancel);
}

TEST_F(QtForms, TimersFireThroughTheEventLoopAndReportFailures) {
    std::vector<std::string> errors;
    // The handler refers to a local vector, so it is taken off Application again before the test
    // ends.
    Application->OnException = TExceptionEvent::FromFunction(
        [&](TObject*, const std::exception& E) { errors.push_back(E.what()); });
    int ticks = 0;
    // Has no owner, since it lives on the stack and is destroyed with the test.
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        ++ticks;
        if (ticks == 1)
            timer.SetInterval(6); // restarts the timer from inside its own handler
        // The exception must go to OnException and not end the loop or the timer.
        if (ticks == 2)
            throw Exception("tick failed");
    });
    // The third tick is the proof: it comes after a restart inside the handler at tick 1 and an
    // exception at tick 2.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    Application->OnException = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{"tick failed"});
}

TEST_F(QtForms, ARestartedTimerWaitsAWholeIntervalFromTheRestart) {
    int ticks = 0;
    QElapsedTimer sinceRestart;
    // Stays -1 unless the handler runs, which would fail the final check.
    qint64 firedAfter = -1;
    TTimer timer(nullptr);
    timer.SetInterval(200);
    timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        if (++ticks == 1)
            firedAfter = sinceRestart.elapsed();
    });
    // Uses up 120 of the 200 ms, so a Restart that kept the old deadline would fire about 80 ms
    // later.
    QTest::qWait(120);
    // The clock starts just before the timer does, so the measured time cannot come out shorter
    // than the timer's own wait.
    sinceRestart.start();
    timer.Restart();
    ASSERT_TRUE(WaitFor([&] { return ticks >= 1; }));
    timer.SetEnabled(false);
    // Not the 80 ms the first start had left; a coarse Qt timer may fire up to 5 % early.
    EXPECT_GE(firedAfter, 150);
}

TEST_F(QtForms, PostedCallsAreMadeOnceWhenTheLoopTurns) {
    int calls = 0;
    auto* call = new TPostedCall(nullptr);
    call->OnCall = TNotifyEvent::FromFunction([&](TObject*) { ++calls; });
    call->Post();
    // A second Post while the first is still waiting adds no second call.
    call->Post();
    // Post only queues; the handler does not run until events are processed.
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    // A call may free its own TPostedCall; one freed while it waits is not made.
    call->OnCall = TNotifyEvent::FromFunction([&](TObject*) {
        ++calls;
        delete call;
    });
    call->Post();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    auto* freed = new TPostedCall(nullptr);
    freed->OnCall = TNotifyEvent::FromFunction([&](TObject*) { ++calls; });
    freed->Post();
    delete freed;
    QCoreApplication::processEvents();
    // The loop has turned and deferred deletions are done, so a call still queued for the freed
    // object would have been counted by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 2);
}

TEST_F(QtForms, AModalFormEndsWithItsButton) {
    auto* dialog = new TForm(Application);
    dialog->SetCaption("About Tarvo");
    dialog->BorderStyle = bsDialog;
    dialog->Position = poScreenCenter;
    dialog->SetClientSize(305, 220);
    auto* heading = new TLabel(dialog);
    heading->SetParent(dialog);
    heading->SetCaption("About Tarvo...");
    heading->Font()->SetStyle({fsBold});
    heading->SetBounds(56, 16, 200, 16);
    auto* close = new TButton(dialog);
    close->SetParent(dialog);
    close->SetCaption("Close");
    close->Default = true;
    close->Cancel = true;
    // The button has no OnClick; its ModalResult alone ends ShowModal and becomes the returned
    // value.
    close->ModalResult = mrOk;
    close->SetBounds(220, 185, 75, 25);
    QString labelText;
    bool bold = false;
    // Runs inside ShowModal. The label's text and font are copied to locals here and compared
    // after the dialog has ended.
    WhenModal([&](QWidget* W) {
        auto* window = qobject_cast<QMainWindow*>(W);
        ASSERT_NE(window, nullptr);
        // SetClientSize is about the area inside the frame, so it is the central widget and not
        // the window that must measure 305 by 220.
        EXPECT_EQ(window->centralWidget()->size(), QSize(305, 220));
        auto* label = qobject_cast<QLabel*>(QtWidgetOf(heading));
        labelText = label->text();
        bold = label->font().bold();
        qobject_cast<QPushButton*>(QtWidgetOf(close))->click();
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(labelText, "About Tarvo...");
    EXPECT_TRUE(bold);
    // Ending the modal loop hides the form but leaves the object alive, so it can still be asked;
    // TearDown destroys it.
    EXPECT_FALSE(dialog->Showing());
}

TEST_F(QtForms, RunEndsWhenTheMainFormCloses) {
    // Application is shared by all tests in the program, so its state is reset before the run and
    // again at the end, where it would otherwise stay terminated.
    Application->Reset();
    auto* form = Application->CreateForm<TTestForm>();
    form->AllowClose = false;
    int shows = 0;
    // Set before Run, which is what shows the form here; the count of 1 also shows that the
    // refused close did not show it again.
    form->OnShow = TNotifyEvent::FromFunction([&](TObject*) { ++shows; });
    TTimer closer(nullptr);
    closer.SetInterval(10);
    int attempts = 0;
    closer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        // The first attempt is refused by CloseQuery; the second closes.
        form->AllowClose = ++attempts > 1;
        QtWidgetOf(form)->close();
    });
    Application->Run();
    // Stopped at once so that it cannot try to close the form a third time.
    closer.SetEnabled(false);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(QtWidgetOf(form)->isVisible());
    Application->Reset();
}

namespace {

// A control with both scroll bars that paints white and follows its bars by one line.
class TScrollRecorder : public TCustomControl {
public:
    explicit TScrollRecorder(TComponent* AOwner) : TCustomControl(AOwner) { TabStop = true; }
    std::vector<std::string> Scrolls;
    // Starts at the same 5 that the scroll test gives the bar as nPos; the two must agree for a
    // line down to lead to 6.
    int Pos = 5;

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        // Added after the base class has filled in Params, so that its own styles are kept.
        Params.Style |= WS_VSCROLL | WS_HSCROLL;
    }
    void Paint(const TRect& Clip) override { Peer()->PaintDC()->FillRect(Clip, clWhite); }
    // Records each action as direction, code and position, as in "v1,0", and answers only a
    // vertical line down. Other actions are left unanswered, which lets a test see what the bar
    // does then.
    void Scroll(bool Vertical, int Code, int Position) override {
        Scrolls.push_back(std::string(Vertical ? "v" : "h") + std::to_string(Code) + "," +
                          std::to_string(Position));
        if (Vertical && Code == SB_LINEDOWN) {
            TScrollInfo info;
            // With SIF_POS alone the range and page set earlier stay as they are.
            info.fMask = SIF_POS;
            info.nPos = ++Pos;
            Peer()->SetScrollInfo(true, info, true);
        }
    }
};

} // namespace

TEST_F(QtForms, ScrollBarsCarryTheControlsScrollInfoAndReportActions) {
    auto* form = new TForm(Application);
    auto* control = new TScrollRecorder(form);
    control->SetParent(form);
    control->Align = alClient;
    form->Show();
    auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(control));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();

    TScrollInfo info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 5;
    control->Peer()->SetScrollInfo(true, info, true);
    EXPECT_EQ(bar->minimum(), 0);
    // Windows counts the page as part of the range while Qt's maximum is the last position the bar
    // can take: 99 - 10 + 1 = 90.
    EXPECT_EQ(bar->maximum(), 90);
    EXPECT_EQ(bar->pageStep(), 10);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // A line down: the control hears the code and the bar shows what the control set.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 6);
    // A page down that the control ignores leaves the bar where it was.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 6);
    // Code 1 is a line down and 3 a page down; the position is 0 for both, as neither is a thumb
    // movement.
    EXPECT_EQ(control->Scrolls, (std::vector<std::string>{"v1,0", "v3,0"}));

    // A range that fits the page hides the bar, unless it is to stay disabled.
    info.nMax = 5;
    control->Peer()->SetScrollInfo(true, info, true);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The flag stays in fMask together with range, page and position, so the same values now show
    // a disabled bar where they hid it before.
    info.fMask |= SIF_DISABLENOSCROLL;
    control->Peer()->SetScrollInfo(true, info, true);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(QtForms, TheCaretIsABlockInvertedOverThePaintedPixels) {
    auto* form = new TForm(Application);
    auto* control = new TScrollRecorder(form);
    control->SetParent(form);
    control->Align = alClient;
    form->Show();
    auto* area = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(control));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area->window()));
    IWindowPeer* peer = control->Peer();
    // No blinking while the pixels are looked at.
    int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // Renders the viewport anew for each call and reads one pixel, so every check sees the caret's
    // present state.
    auto pixel = [&](int X, int Y) { return area->viewport()->grab().toImage().pixelColor(X, Y); };

    EXPECT_FALSE(peer->ShowCaret()); // no caret yet
    // Two pixels wide and 16 high; at (10, 4) it covers x 10 to 11 and y 4 to 19. So (11, 19) is
    // its last pixel, and (12, 8) and (10, 20) lie just outside. The control paints white, which
    // inverted is black.
    peer->CreateCaret(2, 16);
    peer->SetCaretPos(10, 4);
    EXPECT_EQ(pixel(10, 8), QColor(Qt::white)); // created hidden
    EXPECT_TRUE(peer->ShowCaret());
    EXPECT_EQ(pixel(10, 8), QColor(Qt::black));
    EXPECT_EQ(pixel(11, 19), QColor(Qt::black));
    EXPECT_EQ(pixel(12, 8), QColor(Qt::white));
    EXPECT_EQ(pixel(10, 20), QColor(Qt::white));
    // Moving a visible caret has to restore the pixels at the old place as well as invert those at
    // the new one.
    peer->SetCaretPos(30, 4);
    EXPECT_EQ(pixel(10, 8), QColor(Qt::white));
    EXPECT_EQ(pixel(30, 8), QColor(Qt::black));
    EXPECT_TRUE(peer->HideCaret());
    EXPECT_EQ(pixel(30, 8), QColor(Qt::white));
    peer->DestroyCaret();
    EXPECT_FALSE(peer->HideCaret());
    // The flash time applies to the whole application, so the former value is put back for later
    // tests.
    QApplication::setCursorFlashTime(flash);
}

TEST_F(QtForms, SystemColoursComeFromThePalette) {
    QPalette palette = QApplication::palette();
    // Packs a QColor in the byte order of the RGB macro so that it can be compared with what
    // ColorToRGB returns.
    auto rgb = [](const QColor& C) { return RGB(C.red(), C.green(), C.blue()); };
    // clWindow is the background of text fields, which Qt calls Base; QPalette::Window is a
    // different role.
    EXPECT_EQ(ColorToRGB(clWindow), rgb(palette.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(ColorToRGB(clWindowText), rgb(palette.color(QPalette::Active, QPalette::Text)));
    EXPECT_EQ(ColorToRGB(clHighlight), rgb(palette.color(QPalette::Active, QPalette::Highlight)));
    EXPECT_EQ(ColorToRGB(clBtnFace), rgb(palette.color(QPalette::Active, QPalette::Button)));
}

namespace {

// Asks for dropped files itself while the editor that covers its client area does not. Dropped
// holds the files of the latest drop only.
class TDropForm : public TForm {
public:
    explicit TDropForm(TComponent* AOwner) : TForm(AOwner) {
        Editor = new TKeyRecorder(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
    }
    TKeyRecorder* Editor;
    std::vector<std::string> Dropped;

protected:
    void CreateParams(TCreateParams& Params) override {
        TForm::CreateParams(Params);
        Params.ExStyle |= WS_EX_ACCEPTFILES;
    }
    void DropFiles(const std::vector<std::string>& Files, int, int) override { Dropped = Files; }
};

} // namespace

TEST_F(QtForms, FilesDroppedOnTheWindowReachTheFormThatTakesThem) {
    auto* form = new TDropForm(Application);
    form->Show();
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(QtWidgetOf(form->Editor))->viewport();
    // The widget for the form's client area, which is where the form's acceptance of files has to
    // be registered.
    QWidget* client = QtClientWidgetOf(form);
    // The editor takes no files, so the drop target under the pointer is the form's.
    EXPECT_FALSE(viewport->acceptDrops());
    EXPECT_TRUE(client->acceptDrops());
    QMimeData data;
    // The drop carries file URLs, but DropFiles must receive plain paths in the same order.
    data.setUrls({QUrl::fromLocalFile("/x/Actor.uc"), QUrl::fromLocalFile("/x/Pawn.uc")});
    // Events are sent straight to the widget, as a real drag would need a pointer. The enter event
    // goes first, as in a real drag, and must be accepted.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &drop);
    EXPECT_EQ(form->Dropped, (std::vector<std::string>{"/x/Actor.uc", "/x/Pawn.uc"}));
}
