// The end-to-end cases in the offscreen Qt window, played as the keyboard's Qt events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/qt/QtWindows.h"
#include "support/E2eCase.h"
#include "support/KeyEvents.h"

namespace {

class TQtKeyboard : public TE2eKeyboard {
public:
    TQtKeyboard() {
        Application->OnException =
            TExceptionEvent::FromFunction([this](TObject*, const std::exception& E) {
                FProblems += std::string("error box: ") + E.what() + "\n";
            });
        // A prompt would wait for a user: close it and report it.
        QObject::connect(&FWatch, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                FProblems += "unexpected window: " + modal->windowTitle().toStdString() + "\n";
                modal->close();
            }
        });
        FWatch.start(20);
    }
    ~TQtKeyboard() override { Application->OnException = nullptr; }

    void Press(const TKeyStep& Key) override {
        ClickKey(Target(), UsKey(Key.Key, Key.Shift, Key.Keypad));
    }
    void Type(const std::string& Utf8) override {
        TypeText(Target(), QString::fromStdString(Utf8));
    }
    void Compose(const std::string& Utf8) override {
        CommitText(Target(), QString::fromStdString(Utf8));
    }
    std::string Problems() override { return FProblems; }

private:
    // Where the keyboard's events go: the focused widget, as on a desktop.
    QWidget* Target() {
        if (QWidget* focused = QApplication::focusWidget())
            return focused;
        auto* form = dynamic_cast<TfrmMain*>(Application->MainForm());
        return form ? QtWidgetOf(form->Editor) : nullptr;
    }
    QTimer FWatch;
    std::string FProblems;
};

class E2eQt : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override {
        Application->DestroyComponents();
        Application->Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_P(E2eQt, Case) {
    TE2eCase c = LoadCase(GetParam());
    TQtKeyboard keyboard;
    std::string failure = RunCase(c, keyboard);
    if (!failure.empty())
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eQt, ::testing::ValuesIn(CaseNames()),
                         [](const auto& Info) { return CaseTestName(Info.param); });
