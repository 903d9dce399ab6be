// The about box in a real Qt window: every text shown whole in the face this machine has.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/uAbout.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"

namespace {

class QtAbout : public ::testing::Test {
protected:
    // Destroying the components comes first. Qt frees objects given to deleteLater only when their
    // deferred delete event is delivered, so pending ones are delivered here, before the next test
    // starts.
    void TearDown() override {
        Application->DestroyComponents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(QtAbout, EveryTextIsShownWhole) {
    auto* about = new TfrmAbout(Application);
    about->Show();
    auto* window = qobject_cast<QMainWindow*>(QtWidgetOf(about));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The rectangle starts at (0, 0). Each part's geometry() is relative to its own parent, so
    // comparing the two holds for parts that sit directly in the central widget.
    QRect client = window->centralWidget()->rect();
    EXPECT_GE(client.width(), 305);
    EXPECT_GE(client.height(), 220);

    std::vector<QWidget*> parts = {QtWidgetOf(about->imgIcon), QtWidgetOf(about->btnClose)};
    for (TLabel* label : {about->lblHeading, about->lblAuthor, about->lblTrademark,
                          about->lblThanks, about->lblDescription}) {
        // The cast gives null for a widget that is no QLabel, and the assertion ends the test
        // before the pointer is used.
        auto* widget = qobject_cast<QLabel*>(QtWidgetOf(label));
        ASSERT_NE(widget, nullptr) << label->Name();
        // The room the label's own layout needs, at its width when it wraps.
        QSize needed = widget->wordWrap()
                           ? QSize(widget->width(), widget->heightForWidth(widget->width()))
                           : widget->sizeHint();
        EXPECT_GE(widget->width(), needed.width()) << label->Name();
        EXPECT_GE(widget->height(), needed.height()) << label->Name();
        EXPECT_FALSE(widget->text().isEmpty()) << label->Name();
        parts.push_back(widget);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        QString name = parts[i]->metaObject()->className();
        EXPECT_TRUE(client.contains(parts[i]->geometry())) << i << " " << name.toStdString();
        // Starting at i + 1 compares each pair once and no part with itself: the icon, the button
        // and the five labels make 7 parts and 21 pairs.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry())) << i << ", " << j;
    }
    EXPECT_TRUE(qobject_cast<QPushButton*>(QtWidgetOf(about->btnClose))->isDefault());
}
