// The primary selection on the headless backend: text offered to be made when it is read,
// what a reader gets after each kind of change to the selection and the text, other owners
// taking it over, and offers outliving the editor or the clipboard that made or held them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "editor/kxCustomEdit.h"
#include "platform/Clipbrd.h"
#include "support/BarLines.h"
#include "support/HeadlessTest.h"

namespace {

// ---- offers on a memory clipboard
// ---------------------------------------------------------------------------

TEST(TextOffer, ItsTextIsMadeEachTimeItIsReadAndNotBefore) {
    TMemoryClipboard clip;
    int made = 0;
    std::string source = "one";
    // The maker captures by reference, so a read returns what source holds at that moment, not
    // what it held when the offer was made.
    auto offer = std::make_shared<TTextOffer>([&] {
        ++made;
        return source;
    });
    clip.OfferText(offer);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(clip.HasFormat(CF_TEXT));
    EXPECT_TRUE(offer->Standing());
    source = "two\r\nlines";
    EXPECT_EQ(clip.GetAsText(), "two\r\nlines");
    std::string block;
    ASSERT_TRUE(clip.GetData(CF_TEXT, block));
    // The explicit length keeps the zero byte in the expected value: 3 + 2 + 5 characters and the
    // NUL make 11. GetData hands out that NUL, while GetAsText leaves it off.
    EXPECT_EQ(block, std::string("two\r\nlines\0", 11)) << "text ends in its NUL";
    // One call came from GetAsText and one from GetData. HasFormat and Standing answered without
    // making the text.
    EXPECT_EQ(made, 2);
}

TEST(TextOffer, OtherContentWithdrawsItAndItsMakerGoes) {
    struct {
        const char* Name;
        // The owning pointer is passed by reference so that a case can destroy the clipboard
        // itself, not just change its content.
        std::function<void(std::unique_ptr<TMemoryClipboard>&)> Replace;
        std::string After; // what a reader then gets
    } cases[] = {
        {"text put there", [](auto& C) { C->SetAsText("other"); }, "other"},
        {"text set as a block",
         [](auto& C) {
             C->Open();
             C->SetData(CF_TEXT, std::string("blk\0", 4));
             C->Close();
         },
         "blk"},
        {"emptied", [](auto& C) { C->Clear(); }, ""},
        {"a second offer",
         [](auto& C) {
             C->OfferText(std::make_shared<TTextOffer>([] { return std::string("second"); }));
         },
         "second"},
        {"the clipboard destroyed", [](auto& C) { C.reset(); }, ""},
    };
    for (const auto& c : cases) {
        auto clip = std::make_unique<TMemoryClipboard>();
        // Works as a probe for the maker's lifetime: the maker holds a second reference, so the
        // count falls back to 1 only when the closure has been destroyed, even though the test
        // still holds the offer.
        auto held = std::make_shared<int>(0);
        auto offer = std::make_shared<TTextOffer>([held] { return std::string("first"); });
        clip->OfferText(offer);
        c.Replace(clip);
        EXPECT_FALSE(offer->Standing()) << c.Name;
        EXPECT_FALSE(offer->Live()) << c.Name;
        EXPECT_EQ(held.use_count(), 1) << c.Name << ": the maker is gone";
        // The case that destroys the clipboard leaves a null pointer, so there is nothing to read
        // from.
        if (clip) {
            EXPECT_EQ(clip->GetAsText(), c.After) << c.Name;
        }
    }
}

TEST(TextOffer, FixKeepsTheTextOfAStandingOfferAndLetsItsMakerGo) {
    TMemoryClipboard clip;
    int made = 0;
    std::string source = "then";
    auto held = std::make_shared<int>(0);
    auto offer = std::make_shared<TTextOffer>([&, held] {
        ++made;
        return source;
    });
    clip.OfferText(offer);
    // Fix calls the maker while source is still "then" and keeps the result. The change to source
    // below therefore reaches no reader, and the two reads do not raise the count.
    offer->Fix();
    source = "now";
    EXPECT_EQ(clip.GetAsText(), "then");
    EXPECT_EQ(clip.GetAsText(), "then");
    EXPECT_EQ(made, 1) << "made once, when fixed";
    // Live and Standing part ways here: the offer no longer has a maker to call, but the clipboard
    // still holds it and serves the kept text.
    EXPECT_FALSE(offer->Live());
    EXPECT_TRUE(offer->Standing());
    EXPECT_EQ(held.use_count(), 1);

    // An offer no clipboard holds is not made at all.
    auto loose = std::make_shared<TTextOffer>([&] {
        ++made;
        return source;
    });
    loose->Fix();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(loose->Live());

    // A text that cannot be made leaves the offer empty; the fix itself goes through.
    auto failing = std::make_shared<TTextOffer>(
        []() -> std::string { throw std::runtime_error("out of memory"); });
    clip.OfferText(failing);
    EXPECT_NO_THROW(failing->Fix());
    EXPECT_EQ(clip.GetAsText(), "");
}

// ---- the editor's offer
// -------------------------------------------------------------------------------------

class PrimarySelectionTest : public THeadlessTest {
protected:
    // The clipboard that editors in these tests offer their selection to. A test that points the
    // primary selection elsewhere has to set it back to this one.
    THeadlessClipboard& Primary = Headless.Selection;

    // Builds an editor from lines separated by "|". The undo history is cleared last, so Undo in a
    // test can only take back edits the test made itself.
    std::unique_ptr<TkxCustomEdit> MakeEditor(const std::string& Bars) {
        auto edit = std::make_unique<TkxCustomEdit>(nullptr);
        edit->SetBounds(0, 0, 400, 200);
        edit->HandleNeeded();
        edit->SetText(TextOf(Bars));
        edit->ClearUndoHistory();
        return edit;
    }
    void SetUp() override {
        THeadlessTest::SetUp();
        Edit = MakeEditor("abcdef|ghij");
    }
    // The editor goes first, in the reverse order of SetUp, because its destructor still deals
    // with the offer it has on the primary selection.
    void TearDown() override {
        Edit.reset();
        THeadlessTest::TearDown();
    }
    // Points are column and line, counted from 1, and the later end is not included: from (2, 1)
    // to (4, 1) in "abcdef" selects "bc". The caret is moved before the two ends are set, so that
    // moving it cannot disturb them.
    static void Select(TkxCustomEdit& E, TPoint Anchor, TPoint Active) {
        E.SetCaretPoint(Active);
        E.SetSelectionStart(Anchor);
        E.SetSelectionEnd(Active);
    }
    // Puts the caret at P with nothing selected, since the selection starts where the caret
    // stands.
    static void CaretAt(TkxCustomEdit& E, TPoint P) {
        E.SetCaretPoint(P);
        E.SetSelectionStart(P);
    }
    std::string Reader() { return Primary.GetAsText(); }

    std::unique_ptr<TkxCustomEdit> Edit;
};

TEST_F(PrimarySelectionTest, OneOfferFollowsTheSelectionAsItChanges) {
    Select(*Edit, Point(2, 1), Point(4, 1));
    EXPECT_EQ(Reader(), "bc");
    // Kept only to compare identity: each step below must leave this same object on the clipboard,
    // because the offer reads the selection when asked and need not be replaced.
    const TTextOffer* offer = Primary.Offered();
    ASSERT_NE(offer, nullptr);
    struct {
        const char* Name;
        std::function<void(TkxCustomEdit&)> Step;
        const char* Text;
    } steps[] = {
        {"Shift+Right", [](auto& E) { E.ProcessCommand(ecSelRight, 0, nullptr); }, "bcd"},
        {"Shift+Left twice",
         [](auto& E) {
             E.ProcessCommand(ecSelLeft, 0, nullptr);
             E.ProcessCommand(ecSelLeft, 0, nullptr);
         },
         "b"},
        {"Shift+Down", [](auto& E) { E.ProcessCommand(ecSelDown, 0, nullptr); }, "bcdef\r\ngh"},
        {"column mode", [](auto& E) { E.SetSelectionMode(smColumn); }, "b\r\nh"},
        {"line mode", [](auto& E) { E.SetSelectionMode(smLine); }, "abcdef\r\nghij"},
        {"collapsed by Right", [](auto& E) { E.ProcessCommand(ecRight, 0, nullptr); },
         "abcdef\r\nghij"},
        {"collapsed elsewhere", [](auto& E) { CaretAt(E, Point(1, 1)); }, "abcdef\r\nghij"},
    };
    for (const auto& s : steps) {
        s.Step(*Edit);
        EXPECT_EQ(Reader(), s.Text) << s.Name;
        EXPECT_EQ(Primary.Offered(), offer) << s.Name << ": no new offer for a change";
        EXPECT_TRUE(offer->Live()) << s.Name;
    }
    // Selecting and reading must not have altered the text.
    EXPECT_EQ(LinesOf(*Edit), "abcdef|ghij");
}

TEST_F(PrimarySelectionTest, AfterTheTextChangesReadersStillGetWhatWasSelected) {
    struct {
        const char* Name;
        std::function<void(TkxCustomEdit&)> Before; // before bcd is selected
        std::function<void(TkxCustomEdit&)> Change;
        const char* Lines;
    } cases[] = {
        {"typing over it", nullptr, [](auto& E) { E.ProcessCommand(ecChar, 'X', nullptr); },
         "aXef|ghij"},
        {"typing in front of it", nullptr,
         [](auto& E) {
             CaretAt(E, Point(1, 1));
             E.ProcessCommand(ecChar, 'Z', nullptr);
         },
         "Zabcdef|ghij"},
        {"its line deleted", nullptr, [](auto& E) { E.Lines()->Delete(0); }, "ghij"},
        {"another text loaded", nullptr, [](auto& E) { E.SetText("xyz\r\n"); }, "xyz"},
        {"undo of a change in front of it",
         [](auto& E) {
             CaretAt(E, Point(2, 1));
             E.ProcessCommand(ecChar, 'Z', nullptr);
         },
         [](auto& E) {
             CaretAt(E, Point(1, 2));
             E.Undo();
         },
         "abcdef|ghij"},
    };
    for (const auto& c : cases) {
        // The new editor is built before the old one is destroyed. The old editor's offer can stay
        // on the clipboard until the Select below replaces it.
        Edit = MakeEditor("abcdef|ghij");
        if (c.Before)
            c.Before(*Edit);
        // Columns 2 to 4 of line 1, whatever it holds now.
        Select(*Edit, Point(2, 1), Point(5, 1));
        // Taken from the editor because it differs between cases: normally "bcd", but in the undo
        // case a Z was typed at column 2 first, so it is "Zbc". That text must still be read after
        // Undo has removed the Z.
        std::string selected = Edit->GetSelText();
        ASSERT_EQ(Reader(), selected) << c.Name;
        c.Change(*Edit);
        EXPECT_EQ(LinesOf(*Edit), c.Lines) << c.Name;
        EXPECT_EQ(Reader(), selected) << c.Name;
        // What is selected after the change is offered as it reads then.
        Select(*Edit, Point(1, 1), Point(3, 1));
        EXPECT_EQ(Reader(), Edit->GetSelText()) << c.Name;
        // Columns 1 and 2 of the first line are the first two characters of Lines, which holds
        // because the first line has at least two characters in each case.
        EXPECT_EQ(Reader(), std::string(c.Lines).substr(0, 2)) << c.Name;
    }
}

// Undo and redo replay a record in the mode it was made in; readers must not get the
// selection shown in that mode for the moment of the replay.
TEST_F(PrimarySelectionTest, UndoingAColumnChangeKeepsWhatWasSelectedInNormalMode) {
    Edit->SetSelectionMode(smColumn);
    Select(*Edit, Point(1, 1), Point(2, 2));
    // The column block is "a" over "g". Pasted at column 5 it goes into both lines: "abcd" + "a" +
    // "ef" and "ghij" + "g".
    Edit->CopyToClipboard();
    CaretAt(*Edit, Point(5, 1));
    Edit->PasteFromClipboard();
    ASSERT_EQ(LinesOf(*Edit), "abcdaef|ghijg");
    // The mode now differs from the one the paste was recorded in, which is what makes the replay
    // below switch modes for a moment.
    Edit->SetSelectionMode(smNormal);
    Select(*Edit, Point(2, 1), Point(3, 2));
    ASSERT_EQ(Reader(), "bcdaef\r\ngh");
    Edit->Undo();
    EXPECT_EQ(LinesOf(*Edit), "abcdef|ghij");
    // The pasted "a" is gone from the editor but stays in what readers get, because the text was
    // kept as it was selected before the undo.
    EXPECT_EQ(Reader(), "bcdaef\r\ngh");
    Select(*Edit, Point(2, 1), Point(3, 2));
    // Also shows that Undo put the normal mode back: in column mode the same two points would give
    // "b" and "h".
    ASSERT_EQ(Reader(), "bcdef\r\ngh");
    Edit->Redo();
    EXPECT_EQ(LinesOf(*Edit), "abcdaef|ghijg");
    EXPECT_EQ(Reader(), "bcdef\r\ngh") << "redo";
}

TEST_F(PrimarySelectionTest, AnotherOwnerTakesItOverUntilTheEditorSelectsAgain) {
    std::unique_ptr<TkxCustomEdit> other = MakeEditor("uvwxyz");
    Select(*Edit, Point(2, 1), Point(4, 1));
    Select(*other, Point(1, 1), Point(3, 1));
    EXPECT_EQ(Reader(), "uv") << "the other editor selected last";
    // The editor kept its own selection while the other one owned the clipboard, so extending "bc"
    // by one character gives "bcd".
    Edit->ProcessCommand(ecSelRight, 0, nullptr);
    EXPECT_EQ(Reader(), "bcd") << "a new selection here takes it back";
    // The other editor's edit touches an offer that no longer stands.
    other->ProcessCommand(ecChar, 'Q', nullptr);
    // Losing the clipboard did not clear the other editor's selection: Q replaces the "uv" that
    // was still selected.
    EXPECT_EQ(LinesOf(*other), "Qwxyz");
    EXPECT_EQ(Reader(), "bcd");

    // Another program selects: ours is withdrawn, and our edits leave its text alone.
    Primary.SetAsText("from a terminal");
    // A changed selection claims the clipboard again, even from another program. The typing
    // further down changes only the text, and that must not claim it.
    Edit->ProcessCommand(ecSelRight, 0, nullptr);
    EXPECT_EQ(Reader(), "bcde") << "still our selection changing";
    Primary.SetAsText("from a terminal");
    Edit->ProcessCommand(ecChar, 'X', nullptr);
    EXPECT_EQ(Reader(), "from a terminal");
    Select(*Edit, Point(1, 1), Point(3, 1));
    // Typing X over "bcde" left "aXf", whose first two columns are now offered.
    EXPECT_EQ(Reader(), "aX");
}

TEST_F(PrimarySelectionTest, AnOfferOutlivesTheEditorThatMadeIt) {
    Select(*Edit, Point(2, 1), Point(3, 2));
    // Destroying the editor must turn its offer into plain text first, since the maker would
    // otherwise read an object that no longer exists. The clipboard keeps the offer itself alive.
    Edit.reset();
    const TTextOffer* offer = Primary.Offered();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->Live()) << "nothing reads the editor that is gone";
    EXPECT_EQ(Reader(), "bcdef\r\ngh");

    // An editor whose offer another program replaced leaves that program's text.
    Edit = MakeEditor("abcdef|ghij");
    Select(*Edit, Point(2, 1), Point(4, 1));
    Primary.SetAsText("theirs");
    // The destructor may fix only an offer that still stands, so here it has nothing to write.
    Edit.reset();
    EXPECT_EQ(Reader(), "theirs");
}

TEST_F(PrimarySelectionTest, AClipboardThatGoesFirstTakesTheOfferWithIt) {
    auto desktop = std::make_unique<TMemoryClipboard>();
    // Only a plain pointer is registered; the test keeps ownership and must register another
    // clipboard after destroying this one, before the editor offers again.
    SetPrimarySelection(desktop.get());
    Select(*Edit, Point(2, 1), Point(4, 1));
    EXPECT_EQ(desktop->GetAsText(), "bc");
    desktop.reset();
    SetPrimarySelection(&Primary);
    // The editor knows its offer is gone: changing the selection offers it anew, and an
    // edit has nothing to keep.
    Edit->ProcessCommand(ecSelRight, 0, nullptr);
    EXPECT_EQ(Reader(), "bcd");
    Primary.SetAsText("x");
    Edit->ProcessCommand(ecChar, 'Q', nullptr);
    // The Q replaces "bcd", the selection as Shift+Right left it.
    EXPECT_EQ(LinesOf(*Edit), "aQef|ghij");
    EXPECT_EQ(Reader(), "x");
}

} // namespace
