/*
 * Shows a filter list component as a text field above a list and keeps the two sides in step. User
 * input goes to the component through SetFilter, SetSelectedRow and Pick, each inside Guarded. The
 * component's state comes back through PropertiesChanged, which compares version numbers to redo
 * only what has changed. While it refills the list, a flag stops the list's own signals from being
 * taken for the user's selection.
 */
#include "platform/qt/QtFilterList.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/FilterList.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgetSupport.h"
#include "platform/qt/QtWindowPeer.h"

namespace {

// QObject is a base so that the peer can be installed as the field's event filter.
class TQtFilterListPeer : public TQtWindowPeer, public QObject {
public:
    explicit TQtFilterListPeer(TFilterList* List)
        : TQtWindowPeer(List, new QFrame(ContainerFor(List))), FList(List) {
        auto* layout = new QVBoxLayout(FWidget);
        layout->setContentsMargins(2, 2, 2, 2);
        FFilter = new QLineEdit(FWidget);
        FFilter->setObjectName("filter");
        FItems = new QListWidget(FWidget);
        FItems->setObjectName("items");
        layout->addWidget(FFilter);
        layout->addWidget(FItems);
        FFilter->installEventFilter(this);
        // Only typing sends textEdited, so the setText in PropertiesChanged does not call
        // SetFilter again.
        QObject::connect(FFilter, &QLineEdit::textEdited, FFilter, [this](const QString& Text) {
            Guarded([&] { FList->SetFilter(CodePageFromUtf8(Text.toUtf8().toStdString())); });
        });
        // This signal also comes from clearing, filling and setting the row in code, hence the
        // test of FFilling.
        QObject::connect(FItems, &QListWidget::currentRowChanged, FItems, [this](int Row) {
            if (!FFilling)
                Guarded([&] { FList->SetSelectedRow(Row); });
        });
        QObject::connect(FItems, &QListWidget::itemClicked, FItems, [this](QListWidgetItem* Item) {
            Guarded([&] { FList->Pick(FItems->row(Item)); });
        });
        QObject::connect(
            FItems, &QListWidget::itemActivated, FItems,
            [this](QListWidgetItem* Item) { Guarded([&] { FList->Pick(FItems->row(Item)); }); });
        PropertiesChanged();
        Place();
    }

    void PropertiesChanged() override {
        if (!FWidget)
            return;
        // A frame without a parent would appear as a window of its own, so it stays hidden.
        FWidget->setVisible(FList->Visible && FWidget->parentWidget());
        // Visibility is applied at every call; the texts and rows below only when the version
        // differs.
        if (FShownVersion == FList->Version())
            return;
        FShownVersion = FList->Version();
        QString filter = QStringFromCodePage(FList->Filter());
        // setText moves the cursor to the end, so a field that already holds the text is left
        // alone while the user types.
        if (FFilter->text() != filter)
            FFilter->setText(filter);
        FFilling = true;
        // When only the selection has changed, the items stay and just the current row moves.
        if (FListVersion != FList->ListVersion()) {
            FListVersion = FList->ListVersion();
            FItems->clear();
            for (int i : FList->Shown())
                FItems->addItem(QStringFromCodePage(FList->Items()[size_t(i)]));
        }
        // Must come before FFilling is cleared, because it sends currentRowChanged.
        FItems->setCurrentRow(FList->SelectedRow());
        FFilling = false;
    }

    void SetFocus() override {
        if (FFilter)
            FFilter->setFocus();
    }

protected:
    // Up and Down in the field move through the list; Enter picks.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FFilter || Event->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([&] { FList->Pick(); });
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The list moves its current row, and its signal then reports the new row to the
            // component; the focus stays in the field.
            QApplication::sendEvent(FItems, Event);
            return true;
        }
        return false;
    }

private:
    TFilterList* FList;
    QLineEdit* FFilter = nullptr;
    QListWidget* FItems = nullptr;
    int FShownVersion = -1;
    int FListVersion = -1;
    bool FFilling = false;
};

} // namespace

std::unique_ptr<IWindowPeer> CreateQtFilterListPeer(TFilterList* List) {
    return std::make_unique<TQtFilterListPeer>(List);
}
