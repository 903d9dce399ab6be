// The find, replace and input dialogs of the platform, on the headless backend's script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "support/HeadlessTest.h"

namespace {

// What a window's handlers saw of a dialog when its events fired.
struct TEventLog {
    // The values are copied when the event fires, because the next press overwrites the dialog's
    // own fields.
    struct TEvent {
        std::string Event;
        std::string FindText;
        std::string ReplaceText;
        TFindOptions Options;
    };
    std::vector<TEvent> Events;
    // Optional action run after an event has been noted; a test can throw from it to play a
    // failing handler.
    std::function<void()> Then;

    void Find(TObject* Sender) { Note("find", Sender); }
    void Replace(TObject* Sender) { Note("replace", Sender); }
    // The static cast holds because Attach binds these handlers to find dialogs and classes
    // derived from them. The dynamic cast then tells a replace dialog apart; a plain find dialog
    // is noted with an empty ReplaceText. The event is stored before Then runs, so it stays in the
    // log even if Then throws.
    void Note(const char* Event, TObject* Sender) {
        auto* dialog = static_cast<TFindDialog*>(Sender);
        auto* replace = dynamic_cast<TReplaceDialog*>(dialog);
        Events.push_back(
            {Event, dialog->FindText, replace ? replace->ReplaceText : "", dialog->Options});
        if (Then)
            Then();
    }
    // The handlers keep a pointer to this log, so it must stay in place while the dialog can still
    // fire events.
    void Attach(TFindDialog& Dialog) {
        Dialog.OnFind = TNotifyEvent::Bind<&TEventLog::Find>(this);
        if (auto* replace = dynamic_cast<TReplaceDialog*>(&Dialog))
            replace->OnReplace = TNotifyEvent::Bind<&TEventLog::Replace>(this);
    }
};

// Fixture for tests that press dialog buttons through the script, including presses the script has
// to refuse.
class ScriptedDialogs : public THeadlessTest {
protected:
    // A script failure is expected: it throws and is recorded; the record is then cleared.
    void ExpectScriptFailure(const std::function<void()>& Action, const char* Why) {
        EXPECT_THROW(Action(), EHeadlessScriptError) << Why;
        // ExpectAllAnswered returns an empty string when there is nothing to complain about, so a
        // text here shows that the failure was recorded as well as thrown.
        EXPECT_NE(Headless.ExpectAllAnswered(), "") << Why;
        Headless.ResetScript();
    }
};

} // namespace

// The dialog moves up or down and keeps its left edge and size. With the dialog at 300 to 450 and
// the avoided lines at 310 to 326, going below costs 26 and going above 140, so the top becomes
// 326. With 100 to 700 avoided, neither the 100 above nor the 100 below can hold 150, and the
// dialog stays put. Edges that merely meet, both at 450, do not count as covered.
TEST(FindDialogPlacement, MovesOffTheRectangleWhereItFits) {
    const TRect screen{0, 0, 1000, 800};
    const TRect middle{300, 300, 600, 450}; // 150 high
    const struct {
        const char* Name;
        TRect Dialog;
        TRect Avoid;
        TRect Expected;
    } cases[] = {
        {"not covered", middle, {100, 100, 200, 116}, middle},
        {"covered near its top: below is nearer",
         middle,
         {350, 310, 400, 326},
         {300, 326, 600, 476}},
        {"covered near its bottom: above is nearer",
         middle,
         {350, 430, 400, 446},
         {300, 280, 600, 430}},
        {"no room below", {300, 600, 600, 750}, {350, 700, 400, 716}, {300, 550, 600, 700}},
        {"no room above", {300, 50, 600, 200}, {350, 100, 400, 116}, {300, 116, 600, 266}},
        {"no room at all", middle, {0, 100, 1000, 700}, middle},
        {"touching is not covering", middle, {350, 450, 400, 466}, middle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectToString(PlaceClearOf(c.Dialog, c.Avoid, screen)), RectToString(c.Expected))
            << c.Name;
}

// The result holds the options whose controls the user can reach. Direction belongs to the find
// dialog and selection to the replace dialog, so frDown drops out of the last case. A hidden
// control and a disabled one count alike, and frFindNext is left out because it reports a button,
// not a choice.
TEST(FindDialogOptions, TheUserChangesOnlyTheControlsOffered) {
    const struct {
        TFindOptions Options;
        bool Replace;
        TFindOptions Expected;
    } cases[] = {
        {{frDown, frFindNext}, false, {frDown, frMatchCase, frWholeWord}},
        {{frHideUpDown, frDisableMatchCase}, false, {frWholeWord}},
        {{frDisableUpDown, frHideWholeWord, frHideMatchCase}, false, {}},
        {{}, true, {frMatchCase, frWholeWord, frSelectionOnly}},
        {{frDisableSelectionOnly, frDown}, true, {frMatchCase, frWholeWord}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserFindOptions(c.Options, c.Replace).Bits(), c.Expected.Bits())
            << c.Options.Bits() << (c.Replace ? " replace" : " find");
}

TEST_F(ScriptedDialogs, TheFindDialogIsShownOnceAndReportsEachFindNext) {
    TFindDialog dialog(nullptr);
    dialog.Options = {frDown, frFindNext};
    TEventLog log;
    log.Attach(dialog);
    EXPECT_EQ(Dialogs.OpenFindDialog(), nullptr);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.Showing());
    EXPECT_EQ(Dialogs.OpenFindDialog(), &dialog);

    Dialogs.FindNext("foo", {frDown});
    Dialogs.FindNext("Bar", {frMatchCase, frWholeWord}); // up, match case, whole word
    ASSERT_EQ(log.Events.size(), 2u);
    EXPECT_EQ(log.Events[0].Event, "find");
    EXPECT_EQ(log.Events[0].FindText, "foo");
    // The script passed frDown alone; the dialog adds frFindNext so the handler can tell which
    // button was pressed. The second press leaves frDown out, and the direction set at the start
    // does not linger.
    EXPECT_EQ(log.Events[0].Options.Bits(), TFindOptions({frDown, frFindNext}).Bits());
    EXPECT_EQ(log.Events[1].FindText, "Bar");
    EXPECT_EQ(log.Events[1].Options.Bits(),
              TFindOptions({frFindNext, frMatchCase, frWholeWord}).Bits());

    // Executing it again brings the open dialog to the front with what it holds.
    ASSERT_TRUE(dialog.Execute());
    // FindShows gets an entry for each Execute, including the one that merely raises the open
    // dialog. That second entry carries the text of the last press.
    ASSERT_EQ(Dialogs.FindShows.size(), 2u);
    EXPECT_FALSE(Dialogs.FindShows[0].WasOpen);
    EXPECT_EQ(Dialogs.FindShows[0].FindText, "");
    EXPECT_TRUE(Dialogs.FindShows[1].WasOpen);
    EXPECT_EQ(Dialogs.FindShows[1].FindText, "Bar");

    Dialogs.CancelFindDialog();
    EXPECT_FALSE(dialog.Showing());
    EXPECT_EQ(Dialogs.OpenFindDialog(), nullptr);
    EXPECT_EQ(dialog.FindText, "Bar") << "closing keeps the last entries";
}

TEST_F(ScriptedDialogs, TheReplaceDialogTellsWhichButtonWasPressed) {
    TReplaceDialog dialog(nullptr);
    TEventLog log;
    log.Attach(dialog);
    ASSERT_TRUE(dialog.Execute());
    Dialogs.FindNext("a", {});
    Dialogs.Replace("a", "bb", {frMatchCase});
    Dialogs.ReplaceAll("a", "", {frSelectionOnly});
    ASSERT_EQ(log.Events.size(), 3u);
    // Replace and Replace All fire the same event and differ by frReplace or frReplaceAll. The
    // flags start afresh with each press: the third event keeps neither frReplace nor frMatchCase
    // from the second.
    const struct {
        const char* Event;
        const char* Replace;
        TFindOptions Options;
    } expected[] = {
        {"find", "", {frFindNext}},
        {"replace", "bb", {frReplace, frMatchCase}},
        {"replace", "", {frReplaceAll, frSelectionOnly}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.Events[i].Event, expected[i].Event);
        EXPECT_EQ(log.Events[i].FindText, "a");
        EXPECT_EQ(log.Events[i].ReplaceText, expected[i].Replace);
        EXPECT_EQ(log.Events[i].Options.Bits(), expected[i].Options.Bits());
    }
}

// The order of the steps sets up each refusal: first no dialog, then a find dialog alone, then a
// replace dialog in front of it. Script presses go to the dialog in front.
TEST_F(ScriptedDialogs, PressesTheDialogWouldNotAllowFailTheTest) {
    TFindDialog find(nullptr);
    TReplaceDialog replace(nullptr);
    // Set before Execute, so the selection box is already greyed when the dialog appears.
    replace.Options = {frDisableSelectionOnly};
    ExpectScriptFailure([&] { Dialogs.FindNext("x", {frDown}); }, "no dialog is open");
    find.Execute();
    ExpectScriptFailure([&] { Dialogs.Replace("x", "y", {frDown}); },
                        "a find dialog has no Replace");
    ExpectScriptFailure([&] { Dialogs.FindNext("", {frDown}); }, "nothing to find");
    replace.Execute();
    EXPECT_EQ(Dialogs.OpenFindDialog(), &replace) << "the one shown last is in front";
    ExpectScriptFailure([&] { Dialogs.ReplaceAll("x", "y", {frSelectionOnly}); },
                        "the selection box is greyed");
    ExpectScriptFailure([&] { Dialogs.FindNext("x", {frDown}); },
                        "a replace dialog has no direction");
}

TEST_F(ScriptedDialogs, AnErrorInAButtonsHandlerGoesToTheErrorBox) {
    TFindDialog dialog(nullptr);
    TEventLog log;
    log.Attach(dialog);
    // The exception leaves the handler but does not come out of FindNext; its message ends up in
    // ErrorBoxes instead.
    log.Then = [] { throw Exception("Search failed"); };
    dialog.Execute();
    Dialogs.FindNext("x", {frDown});
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"Search failed"});
    EXPECT_TRUE(dialog.Showing()) << "the dialog stays";
}

TEST_F(ScriptedDialogs, RefreshAndKeepClearReachOnlyAnOpenDialog) {
    TFindDialog dialog(nullptr);
    dialog.Refresh();
    dialog.KeepClearOf(nullptr, TRect{1, 2, 3, 4});
    // Both calls were made before Execute and must vanish without being queued: the counts after
    // it are 1, not 2.
    EXPECT_EQ(Dialogs.FindRefreshes, 0);
    EXPECT_TRUE(Dialogs.KeepClearCalls.empty());
    dialog.Execute();
    dialog.Refresh();
    dialog.KeepClearOf(nullptr, TRect{1, 2, 3, 4});
    EXPECT_EQ(Dialogs.FindRefreshes, 1);
    ASSERT_EQ(Dialogs.KeepClearCalls.size(), 1u);
    EXPECT_EQ(Dialogs.KeepClearCalls[0].Dialog, &dialog);
    EXPECT_EQ(RectToString(Dialogs.KeepClearCalls[0].Rect), RectToString(TRect{1, 2, 3, 4}));
}

TEST_F(ScriptedDialogs, TheInputBoxIsAnsweredFromTheScript) {
    std::string value = "12";
    Dialogs.ExpectInputQuery("Go To", "Line Number:", "40");
    // The variable works both ways: its content is offered in the box, and an accepted answer
    // replaces it.
    EXPECT_TRUE(InputQuery("Go To", "Line Number:", value));
    EXPECT_EQ(value, "40");
    Dialogs.ExpectInputQueryCancelled("Go To", "Line Number:");
    EXPECT_FALSE(InputQuery("Go To", "Line Number:", value));
    EXPECT_EQ(value, "40") << "a cancelled box leaves the value";
    ASSERT_EQ(Dialogs.InputQueries.size(), 2u);
    // Shown is what the box held on opening, so the second box starts from the 40 that the first
    // one returned.
    EXPECT_EQ(Dialogs.InputQueries[0].Shown, "12");
    EXPECT_EQ(Dialogs.InputQueries[1].Shown, "40");

    ExpectScriptFailure([&] { InputQuery("Go To", "Line Number:", value); }, "nothing expected");
    // An expected box with another prompt does not match, and the call fails instead of taking the
    // answer meant for it.
    Dialogs.ExpectInputQuery("Go To", "Line:", "1");
    ExpectScriptFailure([&] { InputQuery("Go To", "Line Number:", value); }, "prompt differs");
    // This box is deliberately left unshown to check that an unused expectation is reported by
    // name; the reset below then drops it.
    Dialogs.ExpectInputQuery("Go To", "Line Number:", "1");
    EXPECT_NE(Dialogs.ExpectAllAnswered().find("never shown: input box \"Go To\""),
              std::string::npos);
    Dialogs.ResetScript();
}

// The service is global, so it is put back at the end for the tests that follow. The checks in
// between are EXPECT, not ASSERT, since a failed ASSERT would return before that line.
TEST(DialogsWithoutAService, AnswerAsCancelled) {
    IDialogService* saved = DialogService();
    SetDialogService(nullptr);
    TFindDialog dialog(nullptr);
    std::string value = "7";
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(dialog.Showing());
    EXPECT_FALSE(InputQuery("Go To", "Line Number:", value));
    EXPECT_EQ(value, "7");
    SetDialogService(saved);
}
