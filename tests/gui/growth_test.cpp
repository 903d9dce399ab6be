// Memory over repeated use of the real window: the Go To dialog, a message box, the Find
// dialog, the menus and opening a file, each many times over; the heap in use after hundreds of
// rounds is what it was after a few. Run on offscreen Qt and, where it can be had, on an X server,
// where dialogs have the desktop's button icons.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>

#include "platform/qt/QtDialogs.h"
#include "support/GuiTest.h"
#include "support/MainWindowTest.h"

namespace {

// Bytes the C heap has handed out and not had back, once the objects waiting to be freed
// have gone.
size_t HeapInUse() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The heap's growth per round over Rounds rounds, after rounds that fill the caches meant
// to be filled once (fonts, the style's icons).
double GrowthPerRound(const std::function<void()>& Round, int Rounds = 300) {
    for (int i = 0; i < 30; ++i)
        Round();
    size_t before = HeapInUse();
    for (int i = 0; i < Rounds; ++i)
        Round();
    return (double(HeapInUse()) - double(before)) / Rounds;
}

// A dialog left open for a moment grew the heap by about 4 kB every time; what is left
// over here is the allocator's own bookkeeping.
constexpr double MostPerRound = 1024;

// A modal widget of type T is painted, as the user sees it, then closed by Close.
template <typename T>
void ShownAndClosed(const std::function<void()>& Open, const std::function<void(T*)>& Close) {
    bool seen = false;
    WhenModalOf<T>([&seen, Close](T* W) {
        seen = true;
        (void)W->grab();
        Close(W);
    });
    Open();
    ASSERT_TRUE(seen);
}

} // namespace

class QtGrowth : public QtMainWindowTest {};

TEST_F(QtGrowth, RepeatedDialogsMenusAndOpensLeaveNothingBehind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("Grow.uc").toStdString();
    std::ofstream(file, std::ios::binary) << "class Grow;\r\n\tvar int X;\r\n";
    const struct {
        const char* What;
        std::function<void()> Round;
    } rounds[] = {
        {"the Go To dialog by its key",
         [&] {
             ShownAndClosed<QDialog>(
                 [&] { QTest::keyClick(Editor, Qt::Key_G, Qt::ControlModifier); },
                 [](QDialog* D) { D->reject(); });
         }},
        {"a message box",
         [&] {
             ShownAndClosed<QMessageBox>(
                 [&] { Application->MessageBox("Growth?", "Tarvo", MB_OKCANCEL); },
                 [](QMessageBox* B) { B->reject(); });
         }},
        {"the Find dialog by its key",
         [&] {
             QTest::keyClick(Editor, Qt::Key_F, Qt::ControlModifier);
             QDialog* find = QtFindWindowOf(*Form->FindDialog);
             ASSERT_TRUE(find && find->isVisible());
             (void)find->grab();
             find->close();
             Editor->setFocus();
         }},
        {"a menu of the menu bar",
         [&] {
             QMenu* menu = Window->menuBar()->actions().first()->menu();
             menu->popup(Window->mapToGlobal(QPoint(0, 0)));
             QCoreApplication::processEvents();
             (void)menu->grab();
             menu->hide();
         }},
        {"opening a file", [&] { Form->LoadDocument(file); }},
    };
    for (const auto& r : rounds)
        EXPECT_LT(GrowthPerRound(r.Round), MostPerRound) << r.What << ": bytes per round";
}
