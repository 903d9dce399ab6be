/*
 * Provides the application's common dialogs through one shared service object. The file, input and
 * item-choice dialogs run modally and hand a result back only when the user accepts, so a
 * cancelled dialog leaves the caller's values alone. The find and replace window is modeless
 * instead: a peer creates it, loads it from the component and shows or hides it, while the window
 * writes edits into the component at once and reports its buttons through ButtonPressed. Texts are
 * converted between the code page and Unicode on the way in and out, and paths between the local
 * 8-bit encoding and Unicode.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Controls.h"
#include "platform/qt/QtKeyList.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindows.h"

namespace {

// Paths use the system's local 8-bit encoding, not the code page of the texts, so they have their
// own pair of conversions. Mixing the two would garble file names with accented letters wherever
// the encodings differ.
QString FromPath(const std::string& Path) {
    return QString::fromLocal8Bit(Path.data(), qsizetype(Path.size()));
}

std::string ToPath(const QString& Path) {
    return Path.toLocal8Bit().toStdString();
}

// Copies the component's settings into a Qt dialog, runs it and writes back nothing but FileName,
// and that only on acceptance. Open and save share this routine; Save selects the differences.
bool RunFileDialog(TOpenDialog& Dialog, bool Save) {
    QFileDialog dialog(QApplication::activeWindow(), QStringFromCodePage(Dialog.Title));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The option counts for opening only. AnyFile lets the user type a name that does not exist
    // yet, which saving a new file needs.
    bool mustExist = !Save && Dialog.Options.Contains(ofFileMustExist);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Without the option a save dialog does not ask before replacing a file.
    if (Save && !Dialog.Options.Contains(ofOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!Dialog.Filter.empty())
        dialog.setNameFilter(QtNameFilters(Dialog.Filter));
    // No default extension: a name typed without one is taken as typed.
    std::string ext = Dialog.DefaultExt;
    // Both ".txt" and "txt" give the suffix "txt"; one leading dot is removed.
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    dialog.setDefaultSuffix(FromPath(ext));
    if (!Dialog.InitialDir.empty())
        dialog.setDirectory(FromPath(Dialog.InitialDir));
    // The name is selected after the directory is set, so a relative name is taken within
    // InitialDir.
    if (!Dialog.FileName.empty())
        dialog.selectFile(FromPath(Dialog.FileName));
    // Wide and tall enough that the name, size, type and date columns all show.
    QRect screen = dialog.screen() ? dialog.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // At most 900 by 600, and never more than nine tenths of the screen. With 1280 by 800
    // available the limits are 1152 and 720, so the size is 900 by 600; with 800 by 600 available
    // it is 720 by 540.
    dialog.resize(std::min(900, screen.width() * 9 / 10), std::min(600, screen.height() * 9 / 10));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QStringList files = dialog.selectedFiles();
    // Guards the call of first() below, which needs a list with at least one entry.
    if (files.isEmpty())
        return false;
    Dialog.FileName = ToPath(files.first());
    return true;
}

std::string CodePageFromQString(const QString& Text) {
    return CodePageFromUtf8(Text.toUtf8().toStdString());
}

// The text to find, in the code page. A character the code page cannot hold stands nowhere
// in the document, so a text with one must match nothing: the character becomes a line
// break, which no line holds, where the substitute '?' would find question marks.
std::string FindTextFromQString(const QString& Text) {
    std::string text;
    // Walking whole code points rather than UTF-16 units makes a character outside the basic plane
    // one line break, not two.
    for (char32_t c : Text.toStdU32String()) {
        int b = CodePageFromUnicode(c);
        // A negative answer means that the code page has no such character. Other answers are byte
        // values, and those above 127 may become negative chars, which keeps their bits.
        text += b < 0 ? '\n' : char(b);
    }
    return text;
}

// The right and bottom edges lie one past the last pixel, so they are computed from the size. For
// left 10 and width 5 the result is 15, where QRect::right() would give 14.
TRect TRectFromQRect(const QRect& R) {
    return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

// The window of a find or replace dialog. What the user types and checks goes into the
// component at once, so that it always holds what the dialog shows.
class TQtFindWindow : public QDialog {
public:
    // Builds the widgets and connects them, but shows no component state yet; Load does that.
    // Widgets that only one of the two kinds has stay null in the other, and later code tests for
    // that.
    TQtFindWindow(TFindDialog& Dialog, QWidget* Parent)
        : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          FDialog(Dialog) {
        const bool replace = Dialog.IsReplaceDialog();
        setWindowTitle(replace ? "Replace" : "Find");
        setModal(false);
        auto* grid = new QGridLayout(this);
        // Ties the window to its layout's size hint: the user cannot resize it, and it shrinks
        // when Load hides a box.
        grid->setSizeConstraint(QLayout::SetFixedSize);

        FFindText = AddField(grid, 0, "Fi&nd what:", "findText");
        // textEdited is sent for the user's typing but not for setText, so Load can fill the field
        // without writing the text back into the component.
        connect(FFindText, &QLineEdit::textEdited, this,
                [this](const QString& Text) { FDialog.FindText = FindTextFromQString(Text); });
        // textChanged is sent for typing and for setText alike, so the buttons also follow a text
        // that Load puts in.
        connect(FFindText, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
        if (replace) {
            FReplaceText = AddField(grid, 1, "Re&place with:", "replaceText");
            connect(FReplaceText, &QLineEdit::textEdited, this, [this](const QString& Text) {
                // The cast relies on IsReplaceDialog: this field is created only when it answered
                // true.
                static_cast<TReplaceDialog&>(FDialog).ReplaceText = CodePageFromQString(Text);
            });
        }

        auto* boxes = new QVBoxLayout;
        FWholeWord = AddBox(boxes, "Match &whole word only", "wholeWord", frWholeWord);
        FMatchCase = AddBox(boxes, "Match &case", "matchCase", frMatchCase);
        if (replace)
            FSelectionOnly = AddBox(boxes, "&Selection only", "selectionOnly", frSelectionOnly);
        auto* lower = new QHBoxLayout;
        lower->addLayout(boxes);
        if (!replace)
            lower->addWidget(MakeDirection());
        // The lower part goes below the last text field, in row 1 for find and row 2 for replace,
        // and spans the label and field columns. The buttons take the third column beside it.
        grid->addLayout(lower, replace ? 2 : 1, 0, 1, 2);

        auto* buttons = new QVBoxLayout;
        FFindNext = AddButton(buttons, "&Find Next", "findNext", frFindNext);
        // Enter in a text field then presses Find Next.
        FFindNext->setDefault(true);
        if (replace) {
            FReplace = AddButton(buttons, "&Replace", "replace", frReplace);
            FReplaceAll = AddButton(buttons, "Replace &All", "replaceAll", frReplaceAll);
        }
        auto* cancel = new QPushButton("Cancel");
        cancel->setObjectName("cancel");
        // Rejecting a modeless dialog hides it without deleting it, so the peer can show the same
        // window again.
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        buttons->addStretch();
        grid->addLayout(buttons, 0, 2, 3, 1);
    }

    // The component's texts and options, shown.
    void Load() {
        const TFindOptions options = FDialog.Options;
        // A field that already holds the text keeps it as typed.
        if (FindTextFromQString(FFindText->text()) != FDialog.FindText)
            FFindText->setText(QStringFromCodePage(FDialog.FindText));
        // Exists in a replace dialog only, which is also what makes the cast valid.
        if (FReplaceText)
            FReplaceText->setText(
                QStringFromCodePage(static_cast<TReplaceDialog&>(FDialog).ReplaceText));
        LoadBox(FMatchCase, frMatchCase, frDisableMatchCase, options.Contains(frHideMatchCase));
        LoadBox(FWholeWord, frWholeWord, frDisableWholeWord, options.Contains(frHideWholeWord));
        if (FSelectionOnly)
            LoadBox(FSelectionOnly, frSelectionOnly, frDisableSelectionOnly, false);
        // MakeDirection sets FUp, FDown and FDirection together, so one test covers all three.
        // They are null in a replace dialog.
        if (FUp) {
            FDirection->setVisible(!options.Contains(frHideUpDown));
            FDirection->setEnabled(!options.Contains(frDisableUpDown));
            (options.Contains(frDown) ? FDown : FUp)->setChecked(true);
        }
        // Called explicitly because setText sends no textChanged when the text stays the same, as
        // when an empty field is loaded with an empty text.
        EnableButtons();
    }

private:
    QLineEdit* AddField(QGridLayout* Grid, int Row, const char* Caption, const char* Name) {
        auto* label = new QLabel(Caption);
        auto* edit = new QLineEdit;
        edit->setObjectName(Name);
        edit->setMinimumWidth(200);
        label->setBuddy(edit);
        Grid->addWidget(label, Row, 0);
        Grid->addWidget(edit, Row, 1);
        return edit;
    }

    QCheckBox* AddBox(QVBoxLayout* Layout, const char* Caption, const char* Name,
                      TFindOption Option) {
        auto* box = new QCheckBox(Caption);
        box->setObjectName(Name);
        // clicked follows the user's action and not setChecked, so LoadBox can set the box without
        // changing the component's options.
        connect(box, &QCheckBox::clicked, this, [this, Option](bool On) { SetOption(Option, On); });
        Layout->addWidget(box);
        return box;
    }

    // Both directions are kept in one option: frDown present means down, absent means up. The two
    // buttons exclude each other because they share the group box as parent.
    QGroupBox* MakeDirection() {
        FDirection = new QGroupBox("Direction");
        auto* layout = new QHBoxLayout(FDirection);
        FUp = new QRadioButton("&Up");
        FUp->setObjectName("up");
        FDown = new QRadioButton("&Down");
        FDown->setObjectName("down");
        connect(FUp, &QRadioButton::clicked, this, [this] { SetOption(frDown, false); });
        connect(FDown, &QRadioButton::clicked, this, [this] { SetOption(frDown, true); });
        layout->addWidget(FUp);
        layout->addWidget(FDown);
        return FDirection;
    }

    QPushButton* AddButton(QVBoxLayout* Layout, const char* Caption, const char* Name,
                           TFindOption Button) {
        auto* button = new QPushButton(Caption);
        button->setObjectName(Name);
        // The window only reports which button was pressed; it neither searches nor closes itself
        // here.
        connect(button, &QPushButton::clicked, this,
                [this, Button] { FDialog.ButtonPressed(Button); });
        Layout->addWidget(button);
        return button;
    }

    void SetOption(TFindOption Option, bool On) {
        if (On)
            FDialog.Options.Include(Option);
        else
            FDialog.Options.Exclude(Option);
    }

    // Hidden is a parameter because not every box has an option for hiding it: Selection only
    // passes false. A disabled box still shows whether its option is set.
    void LoadBox(QCheckBox* Box, TFindOption Option, TFindOption Disable, bool Hidden) {
        const TFindOptions options = FDialog.Options;
        Box->setChecked(options.Contains(Option));
        Box->setVisible(!Hidden);
        Box->setEnabled(!options.Contains(Disable));
    }

    // The buttons need something to find.
    void EnableButtons() {
        const bool any = !FFindText->text().isEmpty();
        // The two replace buttons are null in a find dialog, hence the test inside the loop.
        for (QPushButton* button : {FFindNext, FReplace, FReplaceAll})
            if (button)
                button->setEnabled(any);
    }

    // Held by reference and used by the signal handlers, so the component must outlive this
    // window.
    TFindDialog& FDialog;
    QLineEdit* FFindText = nullptr;
    QLineEdit* FReplaceText = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QCheckBox* FWholeWord = nullptr;
    QCheckBox* FSelectionOnly = nullptr;
    QGroupBox* FDirection = nullptr;
    QRadioButton* FUp = nullptr;
    QRadioButton* FDown = nullptr;
    QPushButton* FFindNext = nullptr;
    QPushButton* FReplace = nullptr;
    QPushButton* FReplaceAll = nullptr;
};

// The dialog's window stays with its owner's window, above it; Qt deletes it with that
// window, and the peer deletes it when the component goes first.
class TQtFindPeer : public IFindDialogPeer {
public:
    // The owner need not be a control, and a control need not have a widget yet; in both cases the
    // active window becomes the parent.
    explicit TQtFindPeer(TFindDialog& Dialog) {
        auto* owner = dynamic_cast<TWinControl*>(Dialog.Owner());
        QWidget* parent = owner ? QtWidgetOf(owner) : nullptr;
        FWindow = new TQtFindWindow(Dialog, parent ? parent : QApplication::activeWindow());
    }
    // If Qt has already deleted the window with its parent, the pointer is null and the delete
    // does nothing.
    ~TQtFindPeer() override { delete FWindow.data(); }

    void Show() override {
        if (!FWindow)
            return;
        // Loading comes before showing, so the window appears with the component's present texts
        // and options.
        FWindow->Load();
        FWindow->show();
        FWindow->raise();
        FWindow->activateWindow();
        // The field is found by the object name given in the window's constructor, so the two
        // names must stay the same. Selecting the text lets the next typing replace it.
        FWindow->findChild<QLineEdit*>("findText")->selectAll();
        FWindow->findChild<QLineEdit*>("findText")->setFocus();
    }
    void Close() override {
        if (FWindow)
            FWindow->hide();
    }
    bool Showing() const override { return FWindow && FWindow->isVisible(); }
    void Refresh() override {
        if (FWindow)
            FWindow->Load();
    }
    // Moves the window away from a rectangle given in the control's client coordinates. Everything
    // is first brought to screen coordinates, which the frame and the available area already use;
    // PlaceClearOf then works out the position.
    void KeepClearOf(TWinControl* Control, const TRect& ClientRect) override {
        QWidget* client = QtClientWidgetOf(Control);
        if (!FWindow || !client || !FWindow->screen())
            return;
        QPoint origin = client->mapToGlobal(QPoint(ClientRect.Left, ClientRect.Top));
        TRect avoid{origin.x(), origin.y(), origin.x() + ClientRect.Width(),
                    origin.y() + ClientRect.Height()};
        // The frame is measured with its title bar and borders, and move() below also positions
        // the frame, so the two agree.
        TRect frame = TRectFromQRect(FWindow->frameGeometry());
        TRect placed =
            PlaceClearOf(frame, avoid, TRectFromQRect(FWindow->screen()->availableGeometry()));
        if (placed != frame)
            FWindow->move(placed.Left, placed.Top);
    }

    QDialog* Window() const { return FWindow; }

private:
    // Becomes null by itself when Qt deletes the window along with its parent, so the methods test
    // it before use.
    QPointer<TQtFindWindow> FWindow;
};

// Value is both the initial text and the result; it changes only when the user accepts.
bool RunInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
    QDialog dialog(QApplication::activeWindow(),
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(QStringFromMessage(Caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* prompt = new QLabel(QStringFromMessage(Prompt));
    auto* edit = new QLineEdit(QStringFromCodePage(Value));
    edit->setMinimumWidth(220);
    edit->selectAll();
    prompt->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The button box only sends signals. Without these two connections neither button would end
    // exec().
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = CodePageFromQString(edit->text());
    return true;
}

// The list dialog: a filter field above the list, the field focused; typing narrows the list,
// Up and Down in the field move through it, Enter or a click on an item picks it.
class TQtItemChooser : public QDialog {
public:
    TQtItemChooser(const std::string& Caption, const std::vector<std::string>& Items)
        : QDialog(QApplication::activeWindow()), FItems(Items) {
        setWindowTitle(QStringFromMessage(Caption));
        setObjectName("chooser");
        auto* layout = new QVBoxLayout(this);
        FFilter = new QLineEdit;
        FFilter->setObjectName("filter");
        FList = new QListWidget;
        FList->setObjectName("items");
        FList->setMinimumSize(420, 300);
        layout->addWidget(FFilter);
        layout->addWidget(FList);
        // Lets eventFilter see the field's keys before the field itself handles them.
        FFilter->installEventFilter(this);
        connect(FFilter, &QLineEdit::textChanged, this, [this] { Refill(); });
        connect(FList, &QListWidget::itemActivated, this, [this] { accept(); });
        connect(FList, &QListWidget::itemClicked, this, [this] { accept(); });
        // The first fill already selects a row if there is one, so Enter can pick without any
        // typing.
        Refill();
        FFilter->setFocus();
    }
    // The item picked, -1 for none.
    int Picked() const {
        // A list row is a position in FShown, not in the caller's items. If FShown holds 2, 5 and
        // 7, row 1 gives item 5; no current row gives -1.
        int row = FList->currentRow();
        return row >= 0 && row < int(FShown.size()) ? FShown[size_t(row)] : -1;
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == FFilter && Event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Accepts even when no item is left in the list; RunChooseItem then sees -1 and
                // answers false.
                accept();
                return true;
            }
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                key == Qt::Key_PageDown) {
                // The list handles the movement itself while the focus stays in the field, so the
                // user can go on typing.
                QApplication::sendEvent(FList, Event);
                return true;
            }
        }
        return QDialog::eventFilter(Watched, Event);
    }

private:
    // Rebuilds FShown and the visible rows together. They must keep the same order and length,
    // because Picked uses the row as an index into FShown.
    void Refill() {
        FShown = FilterItems(FItems, CodePageFromQString(FFilter->text()));
        FList->clear();
        for (int i : FShown)
            FList->addItem(QStringFromCodePage(FItems[size_t(i)]));
        // The first match becomes current, so typing and Enter picks it; with no match there is no
        // current row.
        FList->setCurrentRow(FShown.empty() ? -1 : 0);
    }

    // Refers to the caller's vector, which must live, unchanged, as long as the dialog.
    const std::vector<std::string>& FItems;
    std::vector<int> FShown;
    QLineEdit* FFilter;
    QListWidget* FList;
};

bool RunChooseItem(const std::string& Caption, const std::vector<std::string>& Items, int& Index) {
    TQtItemChooser dialog(Caption, Items);
    // Both conditions are needed: the dialog can be accepted with an empty list, and Index must
    // then keep its value.
    if (dialog.exec() != QDialog::Accepted || dialog.Picked() < 0)
        return false;
    Index = dialog.Picked();
    return true;
}

// Holds no state of its own, so the one instance can serve every caller; the methods pass their
// arguments on to the routines above or in other files.
class TQtDialogService : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override { return RunFileDialog(Dialog, false); }
    bool ExecuteSave(TSaveDialog& Dialog) override { return RunFileDialog(Dialog, true); }
    std::unique_ptr<IFindDialogPeer> CreateFindPeer(TFindDialog& Dialog) override {
        return std::make_unique<TQtFindPeer>(Dialog);
    }
    bool InputQuery(const std::string& Caption, const std::string& Prompt,
                    std::string& Value) override {
        return RunInputQuery(Caption, Prompt, Value);
    }
    void ShowKeyList(const std::string& Caption, const std::vector<TKeyListRow>& Rows) override {
        RunQtKeyList(Caption, Rows);
    }
    // The component is not consulted; the answer is that of the Qt printer setup.
    bool ExecutePrinterSetup(TPrinterSetupDialog&) override { return RunQtPrinterSetup(); }
    // The print dialog is not used; it answers as cancelled, as without a service.
    bool ExecutePrint(TPrintDialog&) override { return false; }
    bool ChooseItem(const std::string& Caption, const std::vector<std::string>& Items,
                    int& Index) override {
        return RunChooseItem(Caption, Items, Index);
    }
};

} // namespace

QString QtNameFilters(const std::string& Filter) {
    QStringList parts = QStringFromCodePage(Filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A last part without a partner is used as a whole filter: "Text|*.txt|*.c" gives "Text
        // (*.txt);;*.c".
        if (i + 1 >= parts.size()) {
            filters << description;
            break;
        }
        // Empty patterns are skipped, so "*.txt;" gives "*.txt" without a trailing blank.
        QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
}

// A dialog without a peer also ends in nullptr, because the cast of a null pointer is null.
QDialog* QtFindWindowOf(const TFindDialog& Dialog) {
    auto* peer = dynamic_cast<TQtFindPeer*>(Dialog.Peer());
    return peer ? peer->Window() : nullptr;
}

// Created at the first call and kept until the program ends; the caller must not delete it.
IDialogService* QtDialogService() {
    static TQtDialogService service;
    return &service;
}
