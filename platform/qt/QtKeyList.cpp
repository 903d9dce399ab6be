/*
 * Builds a dialog that lists key bindings and narrows the list as the user types. The rows become
 * tree items once, when the dialog is made; each change of the filter text splits it into words
 * and only hides or shows those items. One function builds the dialog and hands it to its caller,
 * the other runs it until it is closed and then deletes it.
 */
#include "platform/qt/QtKeyList.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"

namespace {

// A row shows while every word of the filter is in one of its columns.
bool RowMatches(const QTreeWidgetItem* Row, const QStringList& Words) {
    // With no words the loop is skipped and the row matches, so clearing the filter brings back
    // the whole list.
    for (const QString& word : Words) {
        bool found = false;
        for (int column = 0; column < Row->columnCount() && !found; ++column)
            found = Row->text(column).contains(word, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

QDialog* CreateQtKeyListDialog(const std::string& Caption, const std::vector<TKeyListRow>& Rows) {
    auto* dialog = new QDialog(QApplication::activeWindow(),
                               Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QStringFromCodePage(Caption));
    auto* layout = new QVBoxLayout(dialog);
    auto* filter = new QLineEdit(dialog);
    filter->setObjectName("filter");
    filter->setPlaceholderText(QObject::tr("Type to filter"));
    filter->setClearButtonEnabled(true);
    auto* table = new QTreeWidget(dialog);
    table->setObjectName("keys");
    table->setRootIsDecorated(false);
    table->setHeaderLabels({QObject::tr("Keys"), QObject::tr("Command"), QObject::tr("Where")});
    for (const TKeyListRow& row : Rows)
        new QTreeWidgetItem(table, {QStringFromCodePage(row.Keys), QStringFromCodePage(row.Command),
                                    QStringFromCodePage(row.Where)});
    for (int column = 0; column < 3; ++column)
        table->resizeColumnToContents(column);
    QObject::connect(filter, &QLineEdit::textChanged, table, [table](const QString& Text) {
        // Typing "ctrl save" gives two words, so a row with Ctrl+S under Keys and Save under
        // Command stays shown.
        QStringList words = Text.split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            table->topLevelItem(i)->setHidden(!RowMatches(table->topLevelItem(i), words));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(filter);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog->resize(620, 480);
    filter->setFocus();
    return dialog;
}

void RunQtKeyList(const std::string& Caption, const std::vector<TKeyListRow>& Rows) {
    QDialog* dialog = CreateQtKeyListDialog(Caption, Rows);
    dialog->exec();
    // Closing only hides the dialog; undeleted, it would stay with the window it was parented to.
    delete dialog;
}
