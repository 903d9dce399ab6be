/*
 * Tests the path of a change notification, from an attribute's setter through its OnChange event
 * and the highlighter to the hooks added to it, and each stage on its own. Attributes are checked
 * first, then the chain that calls several handlers and deals with their exceptions, then the
 * highlighter that owns the attributes, and last the list of registered classes. Small recorder
 * structs are bound as handlers by address, so they must outlive the calls that reach them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "editor/kxHighlighter.h"
#include "highlighters/UnrealScriptParser.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/Graphics.h"

namespace {

// Counts change notifications and remembers the last sender.
struct TCounter {
    int Calls = 0;
    TObject* LastSender = nullptr;
    void Handle(TObject* Sender) {
        ++Calls;
        LastSender = Sender;
    }
    // Each call builds a new event, but events bound to the same object and method compare equal.
    // That is why a hook can be removed with a second call of Event().
    TNotifyEvent Event() { return TNotifyEvent::Bind<&TCounter::Handle>(this); }
};

// A highlighter whose attributes a test chooses.
class TTestHighlighter : public TUnrealScriptParser2 {
public:
    // The using declaration below makes AddAttribute callable from a test.
    TTestHighlighter() : TUnrealScriptParser2(nullptr) {}
    using TkxCustomHighLighter::AddAttribute;
};

// Joins the names in index order, so one string comparison checks both the order and the
// completeness of the list.
std::string Names(const TkxCustomHighLighter& H) {
    std::string s;
    for (int i = 0; i < H.AttributeCount(); ++i)
        s += (i ? "," : "") + H.Attribute(i)->Name();
    return s;
}

} // namespace

// ---- attributes ------------------------------------------------------------

TEST(HighLightAttributes, SettersNotifyOnlyWhenTheValueChanges) {
    TkxHighLightAttributes attr("Comment");
    EXPECT_EQ(attr.GetBackground(), clWindow);
    EXPECT_EQ(attr.GetForeground(), clWindowText);
    EXPECT_TRUE(attr.GetStyle().Empty());
    TCounter counter;
    attr.OnChange = counter.Event();

    // Each setter gets the value the attribute already has, which must not count as a change.
    attr.SetBackground(clWindow);
    attr.SetForeground(clWindowText);
    attr.SetStyle({});
    EXPECT_EQ(counter.Calls, 0);

    attr.SetBackground(clYellow);
    attr.SetForeground(clNavy);
    attr.SetStyle({fsItalic});
    EXPECT_EQ(counter.Calls, 3);
    EXPECT_EQ(counter.LastSender, &attr);
    attr.SetStyle({fsItalic});
    EXPECT_EQ(counter.Calls, 3);
}

TEST(HighLightAttributes, AssignCopiesNameAndValuesAndFiresOnceWhenTheyDiffer) {
    TkxHighLightAttributes source("Number");
    TCounter sourceCounter;
    source.OnChange = sourceCounter.Event();
    TkxHighLightAttributes dest("Symbol");
    TCounter counter;
    dest.OnChange = counter.Event();

    // The name changes from "Symbol" to "Number" here, yet no event fires: only colours and style
    // count as a difference.
    dest.Assign(&source); // same colours and style
    EXPECT_EQ(dest.Name(), "Number");
    EXPECT_EQ(counter.Calls, 0);

    source.SetForeground(clPurple);
    source.SetBackground(clAqua);
    source.SetStyle({fsBold, fsUnderline});
    // Three values differ, but the handler is called once for the whole copy, not once per value
    // as with the setters.
    dest.Assign(&source);
    EXPECT_EQ(counter.Calls, 1);
    EXPECT_EQ(dest.GetForeground(), clPurple);
    EXPECT_EQ(dest.GetBackground(), clAqua);
    EXPECT_EQ(dest.GetStyle(), (TFontStyles{fsBold, fsUnderline}));
    // The handler stays the destination's own.
    source.SetForeground(clRed);
    EXPECT_EQ(counter.Calls, 1);
    // Three setter calls before the copy and the red foreground after it make 4. Had Assign taken
    // over the source's handler, its own call would have been counted here too.
    EXPECT_EQ(sourceCounter.Calls, 4);
}

TEST(HighLightAttributes, AssignFromAnUnrelatedClassIsRejected) {
    TkxHighLightAttributes dest("Symbol");
    // Any class other than the attributes' own would do; the font merely has nothing Assign could
    // copy from.
    TFont font;
    EXPECT_THROW(dest.Assign(&font), EConvertError);
}

// Only the low four bits count: 16 & 15 = 0 gives no style and 17 & 15 = 1 gives bold.
TEST(HighLightAttributes, StyleBits) {
    struct {
        int Bits;
        TFontStyles Style;
    } cases[] = {
        {0, {}},
        {1, {fsBold}},
        {6, {fsItalic, fsUnderline}},
        {8, {fsStrikeOut}},
        {15, {fsBold, fsItalic, fsUnderline, fsStrikeOut}},
        {16, {}},
        {17, {fsBold}},
    };
    for (const auto& c : cases) {
        TkxHighLightAttributes attr("A");
        // Starts with styles that most cases do not contain, so bits that are merely added to the
        // old style would be noticed.
        attr.SetStyle({fsStrikeOut, fsItalic});
        attr.SetStyleBits(c.Bits);
        EXPECT_EQ(attr.GetStyle(), c.Style) << c.Bits;
        EXPECT_EQ(attr.GetStyleBits(), c.Bits & 15) << c.Bits;
    }
    // Bold first, then one setter call per added style.
    TkxHighLightAttributes attr("A");
    TCounter counter;
    attr.OnChange = counter.Event();
    // From an empty style each of the four steps is a real change, so a handler also sees the
    // three incomplete styles on the way to 15.
    attr.SetStyleBits(15);
    EXPECT_EQ(counter.Calls, 4);
}

// ---- handler chains ----------------------------------------------------------

namespace {

// Several recorders write their tags to one shared log, so the log shows the order of calls across
// handlers. The log belongs to the test.
struct TRecorder {
    std::string* Log;
    char Tag;
    void Handle(TObject* Sender) {
        (void)Sender;
        *Log += Tag;
    }
    // Logs before it throws, so the log proves that the failing handler was reached.
    void Fail(TObject*) {
        *Log += Tag;
        throw Exception("failed");
    }
    // Throws a class not derived from Exception and leaves the log alone, so it also works with a
    // null Log.
    void FailOther(TObject*) { throw std::runtime_error("other"); }
    TNotifyEvent Event() { return TNotifyEvent::Bind<&TRecorder::Handle>(this); }
    TNotifyEvent Failing() { return TNotifyEvent::Bind<&TRecorder::Fail>(this); }
};

// Exception handler for a chain. It collects the messages and answers through DoContinue whether
// the remaining handlers are called.
struct TChainErrors {
    bool Continue = true;
    bool Raise = false;
    std::string Seen;
    void Handle(TObject* Sender, Exception& E, bool& DoContinue) {
        (void)Sender;
        Seen += E.Message() + ";";
        // The chain must preset the flag to true, so a handler that leaves it alone lets the calls
        // go on.
        EXPECT_TRUE(DoContinue);
        if (Raise)
            throw Exception("in handler");
        DoContinue = Continue;
    }
    TkxChainExceptionEvent Event() {
        return TkxChainExceptionEvent::Bind<&TChainErrors::Handle>(this);
    }
};

// Returns the message of the chain error F throws, or a marker text when F returns normally.
// Exceptions of other classes pass through and fail the test.
std::string MessageOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const EkxMethodChain& E) {
        return E.Message();
    }
    return "(no EkxMethodChain)";
}

} // namespace

TEST(MethodChain, CallsInEntryOrderWithTheSenderAndRemovesEveryMatchingEntry) {
    TObject sender;
    TkxNotifyEventChain chain(&sender);
    chain.CallAll(); // nothing entered: nothing happens
    TCounter counter;
    std::string log;
    TRecorder a{&log, 'a'}, b{&log, 'b'};
    chain.Entry(a.Event());
    chain.Entry(counter.Event());
    chain.Entry(b.Event());
    // The same event may be entered twice and is then called twice, hence "aba".
    chain.Entry(a.Event());
    chain.CallAll();
    EXPECT_EQ(log, "aba");
    EXPECT_EQ(counter.LastSender, &sender);

    // Removes both entries of a. The counter and b remain, although b uses the same method as a:
    // the bound object is part of the comparison.
    chain.Remove(a.Event());
    EXPECT_EQ(chain.Count(), 2);
    log.clear();
    chain.CallAll();
    EXPECT_EQ(log, "b");
    chain.Remove(a.Event()); // nothing left to remove
    EXPECT_EQ(chain.Count(), 2);
}

TEST(MethodChain, AnUnassignedEventIsRejectedWithTheFixedTexts) {
    TkxNotifyEventChain chain(nullptr);
    std::string log;
    TRecorder a{&log, 'a'};
    chain.Entry(a.Event());
    // The two texts differ in the space before the colon, and the comparison is exact. After both
    // rejections the chain still holds its one entry.
    EXPECT_EQ(MessageOf([&] { chain.Entry(TNotifyEvent()); }),
              "TkxNotifyEventChain.Entry : the parameter `AEvent' must be specified.");
    EXPECT_EQ(MessageOf([&] { chain.Remove(TNotifyEvent()); }),
              "TkxNotifyEventChain.Remove: the parameter `AEvent' must be specified.");
    EXPECT_EQ(chain.Count(), 1);
}

TEST(MethodChain, AFailingHandlerStopsTheCallsWhenNoExceptionHandlerIsSet) {
    TkxNotifyEventChain chain(nullptr);
    std::string log;
    TRecorder a{&log, 'a'}, f{&log, 'f'}, b{&log, 'b'};
    chain.Entry(a.Event());
    chain.Entry(f.Failing());
    chain.Entry(b.Event());
    try {
        chain.CallAll();
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "failed");
    }
    // The exception leaves CallAll at once, so b, entered after the failing handler, is not
    // called.
    EXPECT_EQ(log, "af");
}

TEST(MethodChain, TheExceptionHandlerDecidesWhetherToGoOn) {
    std::string log;
    TRecorder a{&log, 'a'}, f{&log, 'f'}, b{&log, 'b'};
    // Each pass uses a new chain and error record; only the log is shared and therefore cleared.
    // With true the calls go on to b, with false they end after f, and in neither case does the
    // exception reach the caller.
    for (bool goOn : {true, false}) {
        TkxNotifyEventChain chain(nullptr);
        TChainErrors errors;
        errors.Continue = goOn;
        chain.SetExceptionHandler(errors.Event());
        chain.Entry(a.Event());
        chain.Entry(f.Failing());
        chain.Entry(b.Event());
        log.clear();
        chain.CallAll();
        EXPECT_EQ(log, goOn ? "afb" : "af");
        EXPECT_EQ(errors.Seen, "failed;");
    }
}

TEST(MethodChain, AnExceptionInTheExceptionHandlerBecomesAChainError) {
    TkxNotifyEventChain chain(nullptr);
    TChainErrors errors;
    // The handler now throws "in handler" itself. The caller gets the chain's fixed text instead
    // of that message or the original "failed".
    errors.Raise = true;
    chain.SetExceptionHandler(errors.Event());
    std::string log;
    TRecorder f{&log, 'f'};
    chain.Entry(f.Failing());
    EXPECT_EQ(MessageOf([&] { chain.CallAll(); }),
              "TkxNotifyEventChain.DoHandleException : MUST NOT occur any kind of exception in "
              "ExceptionHandler");
}

TEST(MethodChain, ExceptionsOfOtherClassesPassThrough) {
    TkxNotifyEventChain chain(nullptr);
    TChainErrors errors;
    chain.SetExceptionHandler(errors.Event());
    // A null log is enough, because FailOther does not write to it.
    TRecorder r{nullptr, 'x'};
    chain.Entry(TNotifyEvent::Bind<&TRecorder::FailOther>(&r));
    EXPECT_THROW(chain.CallAll(), std::runtime_error);
    // Still empty, so the exception handler was not asked: it gets Exception and its descendants,
    // not std::runtime_error.
    EXPECT_EQ(errors.Seen, "");
}

// ---- the highlighter ---------------------------------------------------------

TEST(CustomHighLighter, AttributesAreListedInNameOrder) {
    TUnrealScriptParser2 h(nullptr);
    EXPECT_EQ(Names(h), "Comment,Documentation,Identifier,Invalid symbol,Number,Reserved word,"
                        "Space,String,Symbol");
    // An index below 0 or equal to the count gives a null pointer instead of an exception.
    EXPECT_EQ(h.Attribute(-1), nullptr);
    EXPECT_EQ(h.Attribute(h.AttributeCount()), nullptr);
    EXPECT_EQ(h.Attribute(0), h.CommentAttri);
}

TEST(CustomHighLighter, NamesAreSortedWithoutLetterCaseAndNotListedTwice) {
    TTestHighlighter h;
    // In a comparison by character code 'a' (97) would follow 'C' (67). Being listed before
    // "Comment" shows that letter case is ignored.
    auto* lower = new TkxHighLightAttributes("alpha");
    auto* again = new TkxHighLightAttributes("COMMENT");
    h.AddAttribute(lower);
    h.AddAttribute(again); // owned and freed, but not listed
    // The nine attributes of the highlighter and "alpha"; "COMMENT" equals the listed "Comment"
    // and adds nothing.
    EXPECT_EQ(h.AttributeCount(), 10);
    EXPECT_EQ(h.Attribute(0), lower);
    EXPECT_EQ(h.Attribute(1), h.CommentAttri);
}

TEST(CustomHighLighter, AttributeChangesReachEveryHookWithTheHighlighterAsSender) {
    TUnrealScriptParser2 h(nullptr);
    TCounter first, second;
    h.AddChangeHook(first.Event());
    h.AddChangeHook(second.Event());
    h.KeyAttri->SetForeground(clBlue);
    h.KeyAttri->SetForeground(clBlue); // no change, no call
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 1);
    // The sender is the highlighter, not the attribute that changed, so a hook cannot tell from it
    // which attribute that was.
    EXPECT_EQ(first.LastSender, &h);
    h.RemoveChangeHook(first.Event());
    h.SymbolAttri->SetStyle({fsBold});
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 2);
}

TEST(CustomHighLighter, EveryAttributeOfBothHighlightersReachesTheHooks) {
    TUnrealScriptParser2 withComments(nullptr);
    TUnrealScriptParser withDirectives(nullptr);
    for (TkxCustomHighLighter* h : {static_cast<TkxCustomHighLighter*>(&withComments),
                                    static_cast<TkxCustomHighLighter*>(&withDirectives)}) {
        TCounter counter;
        h->AddChangeHook(counter.Event());
        for (int i = 0; i < h->AttributeCount(); ++i)
            h->Attribute(i)->SetStyle({fsUnderline});
        // One call per attribute shows that each is connected to the highlighter. One left
        // unconnected would make the count too small.
        EXPECT_EQ(counter.Calls, h->AttributeCount()) << h->LanguageName();
        EXPECT_EQ(counter.LastSender, h);
        // The counter ends with this pass while the highlighter lives on, so the hook must not
        // stay behind with a dangling address.
        h->RemoveChangeHook(counter.Event());
    }
}

TEST(CustomHighLighter, DestroyingItTellsThoseWhoAskedAndTheyMayUnhook) {
    struct TWatcher : TComponent {
        TkxCustomHighLighter* Attached = nullptr;
        TComponent* Gone = nullptr;
        TCounter Changes;
        TWatcher() : TComponent(nullptr) {}
        void Notification(TComponent* AComponent, TOperation Operation) override {
            // A component is told about others being removed as well, so both the operation and
            // the component are checked.
            if (Operation != opRemove || AComponent != Attached)
                return;
            Gone = AComponent;
            // The highlighter is still being destroyed at this point, and its hooks must still be
            // usable. Unhooking needs the pointer, so it is cleared afterwards.
            Attached->RemoveChangeHook(Changes.Event());
            Attached = nullptr;
        }
    } watcher;
    auto* h = new TUnrealScriptParser2(nullptr);
    watcher.Attached = h;
    h->AddChangeHook(watcher.Changes.Event());
    watcher.FreeNotification(h);
    delete h;
    // The pointer is only compared here; the object it named is gone.
    EXPECT_EQ(watcher.Gone, h);
    EXPECT_EQ(watcher.Attached, nullptr);
}

TEST(CustomHighLighter, FixedValuesOfTheBase) {
    TUnrealScriptParser2 h(nullptr);
    TkxCustomHighLighter& base = h;
    EXPECT_FALSE(base.SelectUserSetting(0));
    TStringList settings;
    // The list starts with an entry to show that the call empties it rather than merely adding
    // nothing.
    settings.Add("x");
    base.GetUserSettingNames(&settings);
    EXPECT_EQ(settings.Count(), 0);
    // The qualified name calls the base version even through a virtual method, so an override in
    // the derived class does not hide the value under test.
    EXPECT_TRUE(base.TkxCustomHighLighter::GetIdentChars().Contains('!'));
    EXPECT_TRUE(base.TkxCustomHighLighter::GetIdentChars().Contains(255));
    EXPECT_FALSE(base.TkxCustomHighLighter::GetIdentChars().Contains(' '));
    EXPECT_EQ(base.TkxCustomHighLighter::GetFeatureBits(), 2u);
}

TEST(HighlighterList, RegistersEachClassOnce) {
    // The unit registered itself at start-up, being linked into this program.
    EXPECT_GE(HighlighterList().IndexOf(TUnrealScriptParser2::Class()), 0);
    // Two more registrations on top of the one at start-up must still leave a single entry, which
    // the loop below counts.
    RegisterUnrealScriptParser2();
    RegisterUnrealScriptParser2();
    THighlighterList& list = HighlighterList();
    int found = 0;
    for (int i = 0; i < list.Count(); ++i)
        found += list.Items(i) == TUnrealScriptParser2::Class();
    EXPECT_EQ(found, 1);
    // Creates the object through the class reference in place of a constructor call. It has no
    // owner, so the test deletes it.
    TkxCustomHighLighter* h = TUnrealScriptParser2::Class()->Create(nullptr);
    EXPECT_EQ(h->LanguageName(), "UnrealScript2");
    delete h;
}
