// File > Export as HTML in the real window on offscreen Qt: the menu's action, Qt's save
// dialog and message box, and the page on disk.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "support/GuiTest.h"
#include "support/MainWindowTest.h"

namespace {

// Adds to the main window fixture a search for the export action, a reader for the written page
// and a temporary folder, which QTemporaryDir removes when the fixture is destroyed.
class QtHtmlExport : public QtMainWindowTest {
protected:
    // The menu bar's action of the item.
    QAction* ExportAction() {
        // Matches the full text with its ampersand and returns null if no menu has it, which the
        // test checks before using the action.
        for (QAction* top : Window->menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (a->text() == "Export as &HTML...")
                        return a;
        return nullptr;
    }
    static std::string Read(const QString& Path) {
        // Binary mode keeps the bytes as written, so UTF-8 sequences can be searched for directly.
        std::ifstream file(Path.toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(QtHtmlExport, TheMenuItemWritesThePageNamedInTheSaveDialog) {
    ASSERT_TRUE(Dir.isValid());
    QAction* action = ExportAction();
    ASSERT_NE(action, nullptr);
    // The editor's text is in Windows-1252, where E9 is an e with acute and 80 the euro sign. The
    // page must hold them as UTF-8, C3 A9 and E2 82 AC, with & and < > escaped.
    Form->Editor->SetText("class A; // caf\xE9 \x80 & <b>\r\n");
    // Read after SetText, so the comparison at the end concerns the exports alone.
    bool modified = Form->Editor->GetModified();
    const struct {
        QMessageBox::StandardButton Button;
        bool Written;
        bool Numbered;
    } cases[] = {
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, true, false},
        {QMessageBox::Cancel, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Button));
        // Each case has its own file name, so a page from an earlier case cannot be mistaken for
        // this one's.
        QString path = Dir.filePath(QString("page%1.html").arg(int(c.Button)));
        QString title, proposed, filters, question, caption;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // Both callbacks are registered before the trigger, which does not return until the file
        // dialog and then the question have been answered.
        WhenModalOf<QFileDialog>([&](QFileDialog* Dialog) {
            title = Dialog->windowTitle();
            filters = Dialog->nameFilters().join(";;");
            mode = Dialog->acceptMode();
            QStringList chosen = Dialog->selectedFiles();
            proposed = chosen.isEmpty() ? "" : QFileInfo(chosen[0]).fileName();
            Dialog->selectFile(path);
            // QFileDialog declares accept as protected, so it is called through the base class,
            // where it is public.
            static_cast<QDialog*>(Dialog)->accept();
        });
        WhenModalOf<QMessageBox>([&](QMessageBox* Box) {
            question = Box->text();
            caption = Box->windowTitle();
            Box->button(c.Button)->click();
        });
        action->trigger();
        EXPECT_EQ(title.toStdString(), "Export as HTML");
        EXPECT_EQ(filters.toStdString(), "HTML Files (*.html *.htm);;All Files (*)");
        EXPECT_EQ(mode, QFileDialog::AcceptSave);
        EXPECT_EQ(proposed.toStdString(), "Untitled.html");
        EXPECT_EQ(question.toStdString(), "Include line numbers?");
        EXPECT_EQ(caption.toStdString(), "Export as HTML");
        // Cancel at the question must leave no file, even though a name has been chosen by then.
        ASSERT_EQ(QFileInfo::exists(path), c.Written);
        if (!c.Written)
            continue;
        std::string page = Read(path);
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(page.find("// caf\xC3\xA9 \xE2\x82\xAC &amp; &lt;b&gt;"), std::string::npos)
            << page;
        // Compares both ways: the numbered first line must be there for Yes and absent for No.
        EXPECT_EQ(page.find("class=\"ln\">1 </span>") != std::string::npos, c.Numbered) << page;
        // The page is checked with xmllint only where that program can be run.
        if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
            std::string lint = "xmllint --html --noout '" + path.toStdString() + "' 2>&1";
            std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(lint.c_str(), "r"), ::pclose);
            char buffer[512];
            size_t n = pipe ? std::fread(buffer, 1, sizeof buffer, pipe.get()) : 0;
            // xmllint prints nothing when it has no complaint; 2>&1 brings its messages into the
            // pipe.
            EXPECT_EQ(std::string(buffer, n), "") << "libxml2 finds the page valid";
        }
    }
    EXPECT_EQ(Form->Editor->GetModified(), modified) << "the document is left as it was";
}
