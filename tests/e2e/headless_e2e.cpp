// The end-to-end cases on the headless backend, played on its keyboard.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "support/E2eCase.h"
#include "support/HeadlessTest.h"

namespace {

class THeadlessKeyboard : public TE2eKeyboard {
public:
    explicit THeadlessKeyboard(THeadlessBackend& Backend) : FBackend(Backend) {}

    void Press(const TKeyStep& Key) override {
        if (THeadlessWindow* window = Focused(Key.Token))
            window->PressKey(Key.Key, Key.Shift);
    }
    void Type(const std::string& Utf8) override {
        if (THeadlessWindow* window = Focused(Utf8))
            window->TypeText(CodePageFromUtf8(Utf8));
    }
    void Compose(const std::string& Utf8) override {
        if (THeadlessWindow* window = Focused(Utf8))
            window->CommitComposition(CodePageFromUtf8(Utf8));
    }
    std::string Problems() override {
        std::string problems = FProblems + FBackend.ExpectAllAnswered();
        for (const std::string& box : FBackend.ErrorBoxes)
            problems += "error box: " + box + "\n";
        return problems;
    }

private:
    THeadlessWindow* Focused(const std::string& What) {
        THeadlessWindow* window = THeadlessBackend::FocusedWindow();
        if (!window)
            FProblems += "no window has the focus for " + What + "\n";
        return window;
    }
    THeadlessBackend& FBackend;
    std::string FProblems;
};

class E2eHeadless : public THeadlessTest, public ::testing::WithParamInterface<std::string> {};

} // namespace

TEST_P(E2eHeadless, Case) {
    TE2eCase c = LoadCase(GetParam());
    THeadlessKeyboard keyboard(Headless);
    std::string failure = RunCase(c, keyboard);
    if (!failure.empty())
        ADD_FAILURE() << failure;
    // Whatever the case left unanswered is in its report already.
    Headless.ResetScript();
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eHeadless, ::testing::ValuesIn(CaseNames()),
                         [](const auto& Info) { return CaseTestName(Info.param); });
