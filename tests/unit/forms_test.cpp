/*
 * Drives the application object, forms, controls, menus and timers against a headless backend and
 * checks what that backend recorded. A test first scripts answers or posts work through the
 * fixture's Headless member, then makes ordinary framework calls, and last compares the state of
 * the objects with the recorded message boxes, error boxes and popups. Time is simulated: timers
 * are driven by Tick and FireTimers, not by a clock. Tests that provoke a script error on purpose
 * end with ResetScript, so that the error does not stay behind in the script.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/headless/HeadlessForms.h"
#include "support/HeadlessTest.h"

namespace {

// A focusable control that records the keys it is given.
class TKeyRecorder : public TCustomControl {
public:
    // TabStop makes the control a candidate for the focus, which the form tests expect it to have
    // once the form is shown.
    explicit TKeyRecorder(TComponent* AOwner) : TCustomControl(AOwner) { TabStop = true; }
    std::vector<std::string> Keys;

protected:
    // Records the key with its modifiers, such as "Ctrl+B down". Key is left unchanged, so the
    // character it makes still arrives in KeyPress.
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        Keys.push_back(ShortCutToText(ShortCut(Key, Shift)) + " down");
    }
    // to_string promotes the char to int, so the code is recorded and not the character: 'a' gives
    // "press 97". Control characters stay readable that way, such as "press 2" for Ctrl+B.
    void KeyPress(char& Key) override {
        Keys.push_back(std::string("press ") + std::to_string(Key));
    }
};

// A main window in the manner of the editor's: a menu with Edit items and one control
// filling the client area.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
        Menu1 = new TMainMenu(this);
        Edit1 = AddItem(Menu1->Items(), "&Edit", scNone);
        Undo1 = AddItem(Edit1, "&Undo", ShortCut('Z', {ssCtrl}));
        Redo1 = AddItem(Edit1, "&Redo", ShortCut('Y', {ssCtrl}));
        // Starts disabled so that the shortcut test can check a disabled item first and then
        // enable it.
        Redo1->Enabled = false;
        // A bare virtual key code is a shortcut without modifiers.
        Fail1 = AddItem(Edit1, "&Fail", VK_F9);
        Undo1->OnClick = TNotifyEvent::Bind<&TTestForm::Undo1Click>(this);
        Redo1->OnClick = TNotifyEvent::Bind<&TTestForm::Redo1Click>(this);
        Fail1->OnClick = TNotifyEvent::Bind<&TTestForm::Fail1Click>(this);
        SetMenu(Menu1);
        Editor = new TKeyRecorder(this);
        Editor->SetParent(this);
        Editor->Align = alClient;
        // Bound inside the constructor, so the single FormCreate call that CreateShowAndCaption
        // expects can only come after this point, when the menu and the editor exist.
        OnCreate = TNotifyEvent::Bind<&TTestForm::FormCreate>(this);
        OnShow = TNotifyEvent::Bind<&TTestForm::FormShow>(this);
        OnCloseQuery = TCloseQueryEvent::Bind<&TTestForm::FormCloseQuery>(this);
    }

    TMainMenu* Menu1;
    TMenuItem *Edit1, *Undo1, *Redo1, *Fail1;
    TKeyRecorder* Editor;
    int Undos = 0, Redos = 0, Creates = 0, Shows = 0;
    // FormCloseQuery copies this into CanClose, so a test can refuse a close and later allow it.
    bool AllowClose = true;

private:
    // Returns the new item so that it can be the parent of further items, as Edit1 is for Undo,
    // Redo and Fail.
    TMenuItem* AddItem(TMenuItem* Parent, const std::string& Caption, TShortCut Key) {
        auto* item = new TMenuItem(this);
        item->Caption = Caption;
        item->ShortCut = Key;
        Parent->Add(item);
        return item;
    }
    void Undo1Click(TObject*) { ++Undos; }
    void Redo1Click(TObject*) { ++Redos; }
    // The exception leaves the click handler on purpose; the tests expect its text in the error
    // box.
    void Fail1Click(TObject*) { throw Exception("menu failed"); }
    void FormCreate(TObject*) { ++Creates; }
    void FormShow(TObject*) { ++Shows; }
    void FormCloseQuery(TObject*, bool& CanClose) { CanClose = AllowClose; }
};

// Gives null when the form has no peer or one of another class. Call it after Show, because the
// window does not exist before that.
THeadlessFormWindow* FormWindow(TForm* Form) {
    return dynamic_cast<THeadlessFormWindow*>(Form->Peer());
}

} // namespace

// ---- message boxes ------------------------------------------------------------------

using MessageBoxes = THeadlessTest;

// The alias above gives the suite its own name while it shares the common fixture; the other
// suites do the same.
TEST_F(MessageBoxes, ScriptedPromptsAreAnsweredInOrder) {
    // ShowMessage takes no caption of its own: the second expected box matches only because its
    // caption is this title.
    Application->Title = "Tarvo";
    Headless.ExpectMessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL, IDNO);
    Headless.ExpectMessageBox("Done.", "Tarvo", MB_OK, IDOK);
    EXPECT_EQ(Application->MessageBox("Save changes before exiting?", "Changes", MB_YESNOCANCEL),
              IDNO);
    ShowMessage("Done.");
    ASSERT_EQ(Headless.MessageBoxes.size(), 2u);
    EXPECT_EQ(Headless.MessageBoxes[1].Caption, "Tarvo");
    EXPECT_EQ(Headless.MessageBoxes[1].Flags, MB_OK);
}

// Each case after the first differs from the script in a single part: a trailing space, the case
// of one letter, or one extra flag. Matching is therefore exact, with no trimming or case folding.
TEST_F(MessageBoxes, AnyOtherPromptFailsTheTest) {
    struct {
        const char* Why;
        bool Expect;
        const char* Text;
        const char* Caption;
        uint32_t Flags;
    } cases[] = {
        {"nothing expected", false, "Save changes?", "Changes", MB_YESNOCANCEL},
        {"text differs", true, "Save changes? ", "Changes", MB_YESNOCANCEL},
        {"caption differs", true, "Save changes?", "changes", MB_YESNOCANCEL},
        {"flags differ", true, "Save changes?", "Changes", MB_YESNOCANCEL | MB_ICONQUESTION},
    };
    for (const auto& c : cases) {
        // Every case leaves a failure in the script, which would otherwise make the next case's
        // ExpectAllAnswered check pass for the wrong reason.
        Headless.ResetScript();
        if (c.Expect)
            Headless.ExpectMessageBox("Save changes?", "Changes", MB_YESNOCANCEL, IDYES);
        EXPECT_THROW(Application->MessageBox(c.Text, c.Caption, c.Flags), EHeadlessScriptError)
            << c.Why;
        // The mismatch is remembered as well as thrown, so it is still reported if the code under
        // test swallows the exception.
        EXPECT_NE(Headless.ExpectAllAnswered(), "") << c.Why;
    }
    Headless.ResetScript();
}

TEST_F(MessageBoxes, AnExpectedPromptThatNeverCameIsReported) {
    Headless.ExpectMessageBox("Save changes?", "Changes", MB_YESNOCANCEL, IDYES);
    // An empty string from ExpectAllAnswered means that all went as scripted; otherwise it is a
    // text that tells what went wrong.
    EXPECT_NE(Headless.ExpectAllAnswered().find("never shown"), std::string::npos);
    Headless.ResetScript();
}

TEST_F(MessageBoxes, FlagsReadAsText) {
    // The button set is a number in the low bits, not a flag of its own: MB_YESNOCANCEL is 3,
    // which shares its bits with other sets. It has to be decoded as a whole, apart from the icon
    // and default button.
    EXPECT_EQ(MessageBoxFlagsToText(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              "MB_YESNOCANCEL|MB_ICONQUESTION|MB_DEFBUTTON2");
    // MB_OK is zero, so no bit test can find it, yet it still has to be named.
    EXPECT_EQ(MessageBoxFlagsToText(MB_OK), "MB_OK");
}

// ---- the error box --------------------------------------------------------------------

using ErrorBox = THeadlessTest;

TEST_F(ErrorBox, EntryPointsShowTheMessageAndAbortIsSilent) {
    try {
        throw EInOutError("File not found");
    } catch (...) {
        // Takes no argument, so it has to work on the exception being handled. It must be called
        // inside a catch block.
        HandleEntryPointException();
    }
    try {
        Abort();
    } catch (...) {
        HandleEntryPointException();
    }
    // Exactly one entry: the text of the first exception, and nothing from Abort.
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"File not found"});
}

TEST_F(ErrorBox, OnExceptionReplacesTheBox) {
    struct TCatcher {
        std::string Seen;
        void Handle(TObject*, const std::exception& E) { Seen = E.what(); }
    } catcher;
    // With a handler set, HandleException passes the exception to it and records no error box.
    Application->OnException = TExceptionEvent::Bind<&TCatcher::Handle>(&catcher);
    Application->HandleException(Exception("boom"));
    EXPECT_EQ(catcher.Seen, "boom");
    EXPECT_TRUE(Headless.ErrorBoxes.empty());
}

// ---- timers ----------------------------------------------------------------------------

namespace {
struct TTicks {
    int Count = 0;
    bool Throw = false;
    bool Silent = false;
    void OnTimer(TObject*) {
        // Counted before anything is thrown, so a failing tick still shows in Count. Silent is
        // tested first and wins if both switches are set.
        ++Count;
        if (Silent)
            Abort();
        if (Throw)
            throw Exception("tick failed");
    }
};
} // namespace

using Timers = THeadlessTest;

TEST_F(Timers, FireOncePerElapsedIntervalWhileEnabled) {
    // Declared before the timer, so it is destroyed after it and the bound handler never outlives
    // its target.
    TTicks ticks;
    TTimer timer(nullptr);
    timer.SetInterval(500);
    timer.OnTimer = TNotifyEvent::Bind<&TTicks::OnTimer>(&ticks);
    Headless.Tick(499);
    EXPECT_EQ(ticks.Count, 0);
    Headless.Tick(1);
    EXPECT_EQ(ticks.Count, 1);
    // One Tick can cover several intervals: 1000 ms at an interval of 500 fires twice, taking the
    // count from 1 to 3.
    Headless.Tick(1000);
    EXPECT_EQ(ticks.Count, 3);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    Headless.Tick(5000);
    // FireTimers does not wait for an interval, but it too passes over a disabled timer.
    Headless.FireTimers();
    EXPECT_EQ(ticks.Count, 3);
    timer.SetEnabled(true);
    // Fires at once although no time has passed since the timer was enabled again.
    Headless.FireTimers();
    EXPECT_EQ(ticks.Count, 4);
}

TEST_F(Timers, ARestartStartsTheIntervalAnewAndEnablesAStoppedTimer) {
    TTicks ticks;
    TTimer timer(nullptr);
    timer.SetInterval(500);
    timer.OnTimer = TNotifyEvent::Bind<&TTicks::OnTimer>(&ticks);
    Headless.Tick(400);
    // Restarted at 400 ms, the timer is next due at 900 and not at 500. The 499 ms that follow end
    // at 899, one short.
    timer.Restart();
    Headless.Tick(499);
    EXPECT_EQ(ticks.Count, 0);
    Headless.Tick(1);
    EXPECT_EQ(ticks.Count, 1);
    timer.SetEnabled(false);
    // Restart turns the stopped timer on and also gives it a full new interval.
    timer.Restart();
    EXPECT_TRUE(timer.GetEnabled());
    Headless.Tick(499);
    EXPECT_EQ(ticks.Count, 1);
    Headless.Tick(1);
    EXPECT_EQ(ticks.Count, 2);
}

// ---- posted calls ----------------------------------------------------------------------------

namespace {
// A focusable control that runs Key for each key it is given.
class TKeyAction : public TCustomControl {
public:
    explicit TKeyAction(TComponent* AOwner) : TCustomControl(AOwner) { TabStop = true; }
    // Must be set before a key arrives, since calling an empty std::function throws.
    std::function<void()> Key;

protected:
    void KeyDown(uint16_t&, TShiftState) override { Key(); }
};
} // namespace

using PostedCalls = THeadlessTest;

// The key handler posts while the key is being processed, and the call is made only after the
// handler has returned. Two posts before that point merge into one call.
TEST_F(PostedCalls, PostsOfOneKeyMakeOneCallAtItsEndAndPostsOutsideAKeyCallAtOnce) {
    auto* form = Application->CreateForm<TForm>();
    auto* control = new TKeyAction(form);
    control->SetParent(form);
    form->Show();
    control->SetFocus();
    auto* call = new TPostedCall(form);
    // Starts at -1, so that reading 0 later proves the key handler ran and saw no call made yet.
    int calls = 0, callsDuringKey = -1;
    call->OnCall = TNotifyEvent::FromFunction([&](TObject*) { ++calls; });
    control->Key = [&] {
        call->Post();
        call->Post();
        callsDuringKey = calls;
    };
    Headless.PressKey('A');
    EXPECT_EQ(callsDuringKey, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call->Pending());
    // Outside a key there is no event to wait for.
    call->Post();
    // Made inside Post itself: the count has risen by the time Post returns.
    EXPECT_EQ(calls, 2);
    // A cancelled call and a freed one are not made.
    control->Key = [&] {
        call->Post();
        call->Cancel();
    };
    Headless.PressKey('B');
    EXPECT_EQ(calls, 2);
    control->Key = [&] {
        call->Post();
        // Freed while its post is still waiting, so the waiting entry has to go with it or the end
        // of the key would call a dead object. The pointer must not be used after this key.
        delete call;
    };
    Headless.PressKey('C');
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Headless.PostedCallsWaiting(), 0);
}

TEST_F(Timers, AFreedTimerStopsFiring) {
    TTicks ticks;
    // Measured as a difference, so the test does not depend on timers that exist already.
    int before = Headless.TimerCount();
    {
        TTimer timer(nullptr);
        timer.OnTimer = TNotifyEvent::Bind<&TTicks::OnTimer>(&ticks);
        // A new timer is registered at once, with neither an interval nor Enabled set here.
        EXPECT_EQ(Headless.TimerCount(), before + 1);
    }
    EXPECT_EQ(Headless.TimerCount(), before);
    // Would reach the handler if the destructor had left the timer registered.
    Headless.FireTimers();
    EXPECT_EQ(ticks.Count, 0);
}

TEST_F(Timers, AnExceptionInTheHandlerGoesToTheErrorBoxAndTheTimerGoesOn) {
    TTicks ticks;
    ticks.Throw = true;
    TTimer timer(nullptr);
    timer.SetInterval(500);
    timer.OnTimer = TNotifyEvent::Bind<&TTicks::OnTimer>(&ticks);
    // Two intervals pass in one call. The exception from the first tick does not stop the second,
    // so both are counted and both are reported.
    Headless.Tick(1000);
    EXPECT_EQ(ticks.Count, 2);
    EXPECT_EQ(Headless.ErrorBoxes, (std::vector<std::string>{"tick failed", "tick failed"}));
    ticks.Throw = false;
    ticks.Silent = true;
    // Abort ends the handler early but adds no box: the count goes to 3 and the boxes stay at 2.
    Headless.Tick(500);
    EXPECT_EQ(ticks.Count, 3);
    EXPECT_EQ(Headless.ErrorBoxes.size(), 2u);
}

// ---- forms -----------------------------------------------------------------------------

using Forms = THeadlessTest;

TEST_F(Forms, CreateShowAndCaption) {
    auto* form = Application->CreateForm<TTestForm>();
    // The first form created through Application becomes the main form.
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(form->Creates, 1);
    EXPECT_FALSE(form->HandleAllocated());
    // Set while there is no window yet; the form keeps the caption and gives it to the window that
    // Show makes.
    form->SetCaption("Tarvo - Untitled");
    form->Show();
    ASSERT_NE(FormWindow(form), nullptr);
    EXPECT_TRUE(FormWindow(form)->WindowVisible());
    EXPECT_EQ(form->Shows, 1);
    EXPECT_EQ(FormWindow(form)->Text(), "Tarvo - Untitled");
    form->SetCaption("Tarvo - Actor.uc *");
    EXPECT_EQ(FormWindow(form)->Text(), "Tarvo - Actor.uc *");
    // The children's windows are made with the form's; the first focusable one has the focus.
    EXPECT_TRUE(form->Editor->HandleAllocated());
    EXPECT_TRUE(form->Editor->Focused());
}

TEST_F(Forms, TheClientControlFillsTheClientArea) {
    auto* form = Application->CreateForm<TTestForm>();
    form->Show();
    EXPECT_EQ(form->Editor->GetWidth(), THeadlessFormWindow::DefaultClientWidth);
    EXPECT_EQ(form->Editor->GetHeight(), THeadlessFormWindow::DefaultClientHeight);
    // The client control follows the window's new size without an explicit Realign.
    FormWindow(form)->Resize(300, 200);
    EXPECT_EQ(form->Editor->ClientWidth(), 300);
    EXPECT_EQ(form->Editor->ClientHeight(), 200);

    auto* top = new TLabel(form);
    top->SetParent(form);
    top->Align = alTop;
    top->SetAutoSize(false); // a bar of its own height, not the text's
    top->SetHeight(20);
    // The bar at the top takes its 20 pixels first and the client control gets what is left, 200 -
    // 20 = 180, although the editor was added earlier.
    form->Realign();
    EXPECT_EQ(form->Editor->ClientHeight(), 180);
    EXPECT_EQ(THeadlessBackend::WindowOf(form->Editor)->Top(), 20);
}

// The headless metrics at height -16: characters 8 pixels wide (9 in bold), lines 16 high.
TEST_F(Forms, LabelsTakeTheSizeOfTheirText) {
    // Width is the longest line's character count times 8 or 9, unless wrapping fixes it. At 80
    // pixels "three four" just fits with 10 * 8, giving two lines. In bold it needs 90 and breaks,
    // giving three lines, 48 high. A word wider than the label is not split: "a",
    // "longerthanthewidth" and "word" take three lines at width 40.
    struct TCase {
        const char* Caption;
        bool Bold;
        int WrapWidth; // 0: one line
        int Width;
        int Height;
    } cases[] = {
        {"About Tarvo...", false, 0, 14 * 8, 16},
        {"About Tarvo...", true, 0, 14 * 9, 16},
        {"&Save && Close", false, 0, 12 * 8, 16}, // "Save & Close"
        {"", false, 0, 8, 16},                    // an empty caption keeps a line's height
        {"first\r\nsecond line", false, 0, 11 * 8, 32},
        {"one two three four", false, 80, 80, 32}, // "one two" / "three four"
        {"one two three four", false, 200, 200, 16},
        {"one two three four", true, 80, 80, 48}, // "three four" is 90 wide in bold
        {"a longerthanthewidth word", false, 40, 40, 48},
    };
    for (const TCase& c : cases) {
        TLabel label(nullptr);
        label.Font()->SetHeight(-16);
        if (c.Bold)
            label.Font()->SetStyle({fsBold});
        // Wrapping has to be on before SetBounds. An auto-sized label that does not wrap ignores
        // the width given and takes that of its text.
        label.SetWordWrap(c.WrapWidth > 0);
        // When wrapping, the width is kept and only the height comes from the text, so the 0
        // passed here is replaced.
        label.SetBounds(3, 4, c.WrapWidth, 0);
        label.SetCaption(c.Caption);
        EXPECT_EQ(label.GetLeft(), 3) << c.Caption;
        EXPECT_EQ(label.GetTop(), 4) << c.Caption;
        EXPECT_EQ(label.GetWidth(), c.Width) << c.Caption << " bold " << c.Bold;
        EXPECT_EQ(label.GetHeight(), c.Height) << c.Caption << " bold " << c.Bold;
    }
}

TEST_F(Forms, AnAutoSizedLabelFollowsItsTextAndAFixedOneKeepsItsBounds) {
    TLabel label(nullptr);
    label.Font()->SetHeight(-16);
    label.SetCaption("abc");
    label.SetBounds(5, 7, 300, 300); // moves it; the size stays the text's
    EXPECT_EQ(Rect(label.GetLeft(), label.GetTop(), label.GetWidth(), label.GetHeight()),
              Rect(5, 7, 24, 16));
    // A font change alone measures the text again: 3 characters * 9 = 27.
    label.Font()->SetStyle({fsBold});
    EXPECT_EQ(label.GetWidth(), 27);
    // Wrapping now uses the current width of 27, which just holds "abc" in bold. "abc def" would
    // need 63, so it takes two lines, 32 high.
    label.SetWordWrap(true);
    label.SetCaption("abc def");
    EXPECT_EQ(label.GetWidth(), 27);
    EXPECT_EQ(label.GetHeight(), 32);

    label.SetAutoSize(false);
    label.SetBounds(5, 7, 300, 300);
    label.SetCaption("abc def ghi");
    EXPECT_EQ(Rect(label.GetLeft(), label.GetTop(), label.GetWidth(), label.GetHeight()),
              Rect(5, 7, 300, 300));
    // Wrapping is still on, so the width of 300 stays. The 11 bold characters need 99 and fit on
    // one line, so only the height shrinks, to 16.
    label.SetAutoSize(true);
    EXPECT_EQ(label.GetWidth(), 300);
    EXPECT_EQ(label.GetHeight(), 16);
}

TEST_F(Forms, CloseAsksCloseQueryAndTheMainFormEndsRun) {
    auto* form = Application->CreateForm<TTestForm>();
    form->AllowClose = false;
    // Posted work waits until Run processes it, in the order posted. This first Close is refused
    // by FormCloseQuery, which the next call checks before it closes for good.
    Headless.Post([form] { form->Close(); });
    Headless.Post([form] {
        EXPECT_TRUE(form->Showing());
        EXPECT_FALSE(Application->Terminated());
        form->AllowClose = true;
        form->Close();
    });
    Application->Run();
    // Nothing here calls Show, so the one OnShow comes from Run showing the main form.
    EXPECT_EQ(form->Shows, 1);
    EXPECT_FALSE(form->Showing());
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Forms, OnCloseCanKeepTheFormOpen) {
    struct TKeeper {
        // The close query has already agreed, as AllowClose is true by default; caNone then stops
        // the close at this later stage.
        void OnClose(TObject*, TCloseAction& Action) { Action = caNone; }
    } keeper;
    auto* form = Application->CreateForm<TTestForm>();
    form->OnClose = TCloseEvent::Bind<&TKeeper::OnClose>(&keeper);
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Showing());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(Forms, AFailingOnShowIsReportedAndTheWindowStillShows) {
    struct TFailer {
        void OnShow(TObject*) { throw EFOpenError("Cannot open file \"x.uc\""); }
    } failer;
    auto* form = Application->CreateForm<TTestForm>();
    // Takes the place of the form's own FormShow. The exception does not come out of Show: it goes
    // to the error box and the window is shown all the same.
    form->OnShow = TNotifyEvent::Bind<&TFailer::OnShow>(&failer);
    form->Show();
    EXPECT_TRUE(FormWindow(form)->WindowVisible());
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"Cannot open file \"x.uc\""});
}

TEST_F(Forms, ARunWithoutAnEndIsReported) {
    Application->CreateForm<TTestForm>();
    // Nothing is posted that could end the loop. With no messages left, Run returns instead of
    // waiting forever, and the script keeps the failure.
    Application->Run();
    EXPECT_NE(Headless.ExpectAllAnswered().find("ran out of messages"), std::string::npos);
    Headless.ResetScript();
}

// ---- modal forms -------------------------------------------------------------------------

namespace {

class TDialog : public TForm {
public:
    explicit TDialog(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("About Tarvo");
        BorderStyle = bsDialog;
        Position = poScreenCenter;
        SetClientSize(305, 220);
        Close1 = new TButton(this);
        Close1->SetParent(this);
        Close1->SetCaption("Close");
        // Default and Cancel let Enter and Esc press this button, so both end the dialog with its
        // ModalResult, mrOk.
        Close1->Default = true;
        Close1->Cancel = true;
        Close1->ModalResult = mrOk;
        // Leaves a margin of 10 pixels at the right and the bottom of the client area: 220 + 75 =
        // 295 of 305, and 185 + 25 = 210 of 220.
        Close1->SetBounds(220, 185, 75, 25);
    }
    TButton* Close1;
};

} // namespace

using ModalForms = THeadlessTest;

TEST_F(ModalForms, ButtonsAndKeysEndTheModalLoop) {
    struct {
        const char* How;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*End)(TDialog&);
        TModalResult Result;
    } cases[] = {
        {"button click", [](TDialog& D) { D.Close1->PerformClick(); }, mrOk},
        {"Esc (cancel button)",
         [](TDialog& D) { THeadlessBackend::WindowOf(D.Close1)->PressKey(VK_ESCAPE); }, mrOk},
        {"Enter (default button)",
         [](TDialog& D) { THeadlessBackend::WindowOf(D.Close1)->PressKey(VK_RETURN); }, mrOk},
        {"Close", [](TDialog& D) { D.Close(); }, mrCancel},
    };
    for (const auto& c : cases) {
        TDialog dialog(nullptr);
        bool sawWindow = false;
        // Must be registered before ShowModal, which does not return until the dialog has ended.
        // The callback runs inside that call, while the window is up.
        Headless.ExpectModal([&](TForm& F) {
            // Stored and checked after the loop, so a callback that never ran fails the test too.
            sawWindow = FormWindow(&F)->WindowVisible() && F.ClientWidth() == 305 &&
                        dynamic_cast<TDialog&>(F).Close1->Focused();
            c.End(dynamic_cast<TDialog&>(F));
        });
        // Close gives mrCancel even though the button's result is mrOk, since no button is
        // involved.
        EXPECT_EQ(dialog.ShowModal(), c.Result) << c.How;
        EXPECT_TRUE(sawWindow) << c.How;
        EXPECT_FALSE(dialog.Showing()) << c.How;
    }
}

TEST_F(ModalForms, AnUnexpectedModalFormFails) {
    TDialog dialog(nullptr);
    // With no ExpectModal scripted, ShowModal throws instead of blocking, and it leaves the form
    // hidden on the way out. The report names the form by its caption.
    EXPECT_THROW(dialog.ShowModal(), EHeadlessScriptError);
    EXPECT_FALSE(dialog.Showing());
    EXPECT_NE(Headless.ExpectAllAnswered().find("About Tarvo"), std::string::npos);
    Headless.ResetScript();
}

// ---- keys and shortcuts ---------------------------------------------------------------------

using ShortCuts = THeadlessTest;

TEST_F(ShortCuts, MenuShortCutsComeBeforeTheFocusedControl) {
    auto* form = Application->CreateForm<TTestForm>();
    form->Show();
    // Fetched after Show, because the control has no window before the form is shown.
    THeadlessWindow* editor = THeadlessBackend::WindowOf(form->Editor);
    ASSERT_TRUE(editor->Focused());

    // An enabled item runs and the control never sees its key.
    EXPECT_TRUE(Headless.PressKey('Z', {ssCtrl}));
    EXPECT_EQ(form->Undos, 1);
    // A disabled item runs nothing and still takes its key.
    EXPECT_TRUE(Headless.PressKey('Y', {ssCtrl}));
    EXPECT_EQ(form->Redos, 0);
    EXPECT_TRUE(form->Editor->Keys.empty());
    form->Redo1->Enabled = true;
    Headless.PressKey('Y', {ssCtrl});
    EXPECT_EQ(form->Redos, 1);
    EXPECT_TRUE(form->Editor->Keys.empty());

    // Other keys reach the control: KeyDown, then the character the key makes.
    EXPECT_FALSE(Headless.PressKey('A', {}));
    EXPECT_FALSE(Headless.PressKey('B', {ssCtrl}));
    // Modifiers must match exactly: with Shift added, this is not Undo's Ctrl+Z and goes to the
    // control.
    EXPECT_FALSE(Headless.PressKey('Z', {ssCtrl, ssShift}));
    // Works back from the character to the key that types it: '%' is Shift+5 on a US layout, so a
    // KeyDown comes before the press of code 37.
    editor->TypeChar('%');
    EXPECT_EQ(
        form->Editor->Keys,
        (std::vector<std::string>{"A down", "press 97", "Ctrl+B down", "press 2",
                                  "Shift+Ctrl+Z down", "press 26", "Shift+5 down", "press 37"}));
}

TEST_F(ShortCuts, AFailingMenuItemShowsTheErrorAndTakesTheKey) {
    auto* form = Application->CreateForm<TTestForm>();
    form->Show();
    // True although the handler threw: the item was found, so the key counts as taken and does not
    // go on to the editor.
    EXPECT_TRUE(Headless.PressKey(VK_F9));
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"menu failed"});
    EXPECT_TRUE(form->Editor->Keys.empty());
}

TEST_F(ShortCuts, ThePopupMenuOfTheControlTakesItsKeysToo) {
    auto* form = Application->CreateForm<TTestForm>();
    auto* popup = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = "&Go To...";
    item->ShortCut = ShortCut('G', {ssCtrl});
    int gotos = 0;
    item->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++gotos; });
    popup->Items()->Add(item);
    // The menu hangs on the editor and not on the form, so its shortcut is found through the
    // focused control.
    form->Editor->SetPopupMenu(popup);
    form->Show();
    EXPECT_TRUE(Headless.PressKey('G', {ssCtrl}));
    EXPECT_EQ(gotos, 1);
    EXPECT_TRUE(form->Editor->Keys.empty());
    // The context menu of the control opens at the point asked for.
    form->Editor->PerformContextMenu(12, 34);
    ASSERT_EQ(Headless.Popups.size(), 1u);
    EXPECT_EQ(Headless.Popups[0].Menu, popup);
    EXPECT_EQ(Headless.Popups[0].X, 12);
    EXPECT_EQ(Headless.Popups[0].Y, 34);
}

TEST_F(ShortCuts, KeyCharactersOfAUsLayout) {
    struct {
        uint16_t Key;
        TShiftState Shift;
        // An int, so that -1 can stand for a key that makes no character, such as an arrow, a
        // function key or a letter with Alt. Ctrl with a letter gives its place in the alphabet:
        // 'A' is 65, and 65 - 64 = 1.
        int Char;
    } cases[] = {
        {'A', {}, 'a'},        {'A', {ssShift}, 'A'},     {'A', {ssCtrl}, 1},
        {'1', {ssShift}, '!'}, {VK_BACK, {}, 8},          {VK_RETURN, {}, 13},
        {VK_ESCAPE, {}, 27},   {VK_TAB, {}, 9},           {VK_OEM_7, {ssShift}, '"'},
        {VK_OEM_5, {}, '\\'},  {'A', {ssAlt}, -1},        {VK_LEFT, {}, -1},
        {VK_F3, {}, -1},       {VK_SHIFT, {ssShift}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THeadlessWindow::KeyChar(c.Key, c.Shift), c.Char)
            << ShortCutToText(ShortCut(c.Key, c.Shift));
}
