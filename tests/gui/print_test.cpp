// Printing in the real window on offscreen Qt: Ctrl+P goes through Qt's print dialog to a PDF
// file, read back with pdftotext (poppler-utils); Cancel in the status window stops a job;
// the preview lays out the same pages; a printer error shows in the error box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "../unit/support/FileSizeLimit.h"
#include "app/uMain.h"
#include "app/uPrintStatus.h"
#include "editor/kxCustomEdit.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtWindows.h"
#include "support/GuiTest.h"

namespace {

const char* const CorpusFile = TARVO_CORPUS_DIR "/uc/InsultingPros_AcediaCore/sources/ClientRealm/"
                                                "ClientGlobal.uc";
// PDF coordinates count 72 points to the inch, and an inch is 25.4 mm.
constexpr double PointsPerMillimetre = 72.0 / 25.4;
// 20 mm come to about 56.7 points, the unit of the boxes ReadPdf returns.
constexpr double Margin = 20 * PointsPerMillimetre;

// A line of text on a PDF page as pdftotext finds it: its words joined by single spaces.
struct TPdfLine {
    double XMin, YMin, XMax;
    std::string Text;
};
struct TPdfPage {
    double Width, Height;
    std::vector<TPdfLine> Lines; // top to bottom
};

std::string Unescaped(QString S) {
    S.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    // The ampersand is decoded last: the escaped text "&amp;lt;" means "&lt;", and would end up as
    // "<" if "&amp;" were replaced first.
    S.replace("&#39;", "'").replace("&amp;", "&");
    return S.toStdString();
}

// The pages of a PDF file, from pdftotext's word boxes.
std::vector<TPdfPage> ReadPdf(const QString& File) {
    std::vector<TPdfPage> pages;
    QString tool = QStandardPaths::findExecutable("pdftotext");
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is needed; scripts/dev.sh test "
                                    "installs it";
    QProcess run;
    run.start(tool, {"-bbox-layout", File, "-"});
    // A missing tool, a timeout or a nonzero exit code records a failure and returns no pages, so
    // callers must check the page count before they index.
    if (tool.isEmpty() || !run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << File.toStdString();
        return pages;
    }
    QString html = QString::fromUtf8(run.readAllStandardOutput());
    static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    // The words of a line stand on separate lines of the output, so the dot has to match line
    // breaks too. The lazy group stops at the first closing tag; yMax is matched but not captured,
    // which makes the content group 4.
    static const QRegularExpression lineRe(
        R"re(<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</line>)re",
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(R"re(<word [^>]*>(.*?)</word>)re");
    QStringList chunks = html.split("<page ");
    // Chunk 0 is what precedes the first page. The split also swallows the tag's beginning, so it
    // is put back for pageRe to match.
    for (qsizetype i = 1; i < chunks.size(); ++i) {
        QString chunk = "<page " + chunks[i];
        QRegularExpressionMatch size = pageRe.match(chunk);
        TPdfPage page{size.captured(1).toDouble(), size.captured(2).toDouble(), {}};
        for (const QRegularExpressionMatch& l : lineRe.globalMatch(chunk)) {
            std::string text;
            for (const QRegularExpressionMatch& w : wordRe.globalMatch(l.captured(4)))
                text += (text.empty() ? "" : " ") + Unescaped(w.captured(1));
            page.Lines.push_back({l.captured(1).toDouble(), l.captured(2).toDouble(),
                                  l.captured(3).toDouble(), text});
        }
        // pdftotext groups lines by text block, not strictly by height. Sorting makes front() the
        // top line and back() the footer; being stable, it keeps the tool's order for boxes of
        // equal height.
        std::stable_sort(page.Lines.begin(), page.Lines.end(),
                         [](const TPdfLine& A, const TPdfLine& B) { return A.YMin < B.YMin; });
        pages.push_back(std::move(page));
    }
    return pages;
}

// A source line as pdftotext gives it back: blanks folded into single spaces.
std::string Folded(const std::string& Line) {
    // Extraction skips any run of blanks, so "  a   b" gives "a b" and a blank line gives an empty
    // string.
    std::istringstream words(Line);
    std::string word, result;
    while (words >> word)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

std::vector<std::string> SourceLines() {
    std::ifstream in(CorpusFile, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// This only prepares the answer, so it has to be called before PressCtrlP.
void AcceptPrintDialog() {
    WhenModalOf<QPrintDialog>([](QPrintDialog* D) { D->accept(); });
}

class QtPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Application->Title = "Tarvo";
        char name[] = "tarvo";
        char* argv[] = {name};
        SetCommandLine(1, argv);
        Form = Application->CreateForm<TfrmMain>();
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(Form)));
        Editor = QtWidgetOf(Form->Editor);
        Editor->setFocus();
        Pdf = Dir.filePath("job.pdf");
        QtPrinter()->setOutputFileName(Pdf);
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->Reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void PressCtrlP() { QTest::keyClick(Editor, Qt::Key_P, Qt::ControlModifier); }
    // Ctrl+P with the print dialog accepted; the text of the message box that follows it.
    std::string PrintAndReadTheBox() {
        std::string message;
        WhenModalOf<QPrintDialog>([&message](QPrintDialog* D) {
            WhenModalOf<QMessageBox>([&message](QMessageBox* Box) {
                message = Box->text().toStdString();
                Box->accept();
            });
            D->accept();
        });
        PressCtrlP();
        return message;
    }

    QTemporaryDir Dir;
    QString Pdf;
    // The fixture never deletes the form: TearDown has Application destroy its components.
    TfrmMain* Form = nullptr;
    QWidget* Editor = nullptr;
};

} // namespace

TEST_F(QtPrinting, CtrlPPrintsEveryPageWithItsFooterAndCutsLongLines) {
    if (!FileExists(CorpusFile))
        GTEST_SKIP() << "no corpus";
    Form->LoadDocument(CorpusFile);
    std::vector<std::string> source = SourceLines();
    ASSERT_EQ(Form->Editor->LineCount(), int(source.size()));
    std::string dateBefore = DateToStr(Now());
    AcceptPrintDialog();
    PressCtrlP();
    std::string dateAfter = DateToStr(Now());
    ASSERT_TRUE(QFile::exists(Pdf));
    EXPECT_EQ(frmPrintStatus, nullptr);

    std::vector<TPdfPage> pages = ReadPdf(Pdf);
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        ASSERT_FALSE(pages[p].Lines.empty());
        const TPdfLine& footer = pages[p].Lines.back();
        std::string start = "ClientGlobal.uc - Page " + std::to_string(p + 1) + " - ";
        EXPECT_TRUE(footer.Text.rfind(start + dateBefore + " @ ", 0) == 0 ||
                    footer.Text.rfind(start + dateAfter + " @ ", 0) == 0)
            << footer.Text;
        EXPECT_NEAR(footer.XMin, Margin, 1.0);
        EXPECT_NEAR(pages[p].Lines.front().YMin, Margin, 3.0);
    }

    // The line height, from the closest two lines of the first page.
    const TPdfPage& first = pages[0];
    double lineHeight = first.Height;
    for (size_t i = 1; i + 1 < first.Lines.size(); ++i) {
        double step = first.Lines[i].YMin - first.Lines[i - 1].YMin;
        if (step > 1)
            lineHeight = std::min(lineHeight, step);
    }
    // A page holds the lines that leave a line's room for the footer above the margin.
    int perPage = int(std::floor((first.Height - 2 * Margin) / lineHeight)) - 1;
    ASSERT_GT(perPage, 0);
    size_t expectedPages = (source.size() + size_t(perPage) - 1) / size_t(perPage);
    EXPECT_EQ(pages.size(), expectedPages) << "line height " << lineHeight;
    // The second page begins with the first line that did not fit on the first.
    size_t next = size_t(perPage);
    while (next < source.size() && Folded(source[next]).empty())
        ++next;
    ASSERT_LT(next, source.size());
    EXPECT_EQ(pages[1].Lines.front().Text, Folded(source[next]));

    // Line 100 runs far past the right margin: it is cut there, not wrapped.
    std::string longLine = Folded(source[99]);
    const TPdfLine* printed = nullptr;
    for (const TPdfPage& page : pages)
        for (const TPdfLine& line : page.Lines)
            if (line.Text.rfind("fatBadAdapterClass = (", 0) == 0)
                printed = &line;
    ASSERT_NE(printed, nullptr);
    EXPECT_LT(printed->Text.size(), longLine.size() / 2);
    EXPECT_EQ(longLine.rfind(printed->Text, 0), 0u) << printed->Text;
    // At most the cell that straddles the margin shows beyond it.
    EXPECT_LE(printed->XMax, first.Width - Margin + 7) << printed->Text;
}

TEST_F(QtPrinting, CancelInTheStatusWindowStopsTheJobAndLeavesNoFile) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "    local int Value" + std::to_string(i) + "; // a line of the job\r\n";
    Form->Editor->SetText(text);
    std::string status;
    bool onTop = false, centred = false;
    // The status window's Cancel is clicked as soon as the job lets the windows run.
    PollUntil(
        [&] {
            // The list holds hidden windows too, hence the test for visibility. Returning false
            // lets the polling go on until the status window is up.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->windowTitle() != "Printing")
                    continue;
                // The window's properties are noted before the click, since the window is gone
                // once the job has ended.
                onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                if (QLabel* label = w->findChild<QLabel*>()) {
                    status = label->text().toStdString();
                    centred = label->alignment().testFlag(Qt::AlignHCenter);
                }
                if (QPushButton* cancel = w->findChild<QPushButton*>()) {
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    return true;
                }
            }
            return false;
        },
        5);
    AcceptPrintDialog();
    PressCtrlP();
    // Had the status window never appeared, status would still be empty and this check would fail.
    EXPECT_EQ(status.rfind("Page number: ", 0), 0u) << status;
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(centred);
    EXPECT_EQ(frmPrintStatus, nullptr);
    EXPECT_FALSE(QFile::exists(Pdf)) << "a cancelled job leaves no file";
}

TEST_F(QtPrinting, ThePreviewShowsThePagesThatPrintWrites) {
    if (!FileExists(CorpusFile))
        GTEST_SKIP() << "no corpus";
    Form->LoadDocument(CorpusFile);
    AcceptPrintDialog();
    PressCtrlP();
    size_t printed = ReadPdf(Pdf).size();
    ASSERT_GE(printed, 2u);

    int previewed = -1;
    WhenModalOf<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog* D) {
        if (auto* view = D->findChild<QPrintPreviewWidget*>())
            previewed = view->pageCount();
        D->reject();
    });
    Form->PrintPreview1->Click();
    EXPECT_EQ(previewed, int(printed));
    EXPECT_EQ(frmPrintStatus, nullptr);
}

TEST_F(QtPrinting, APrinterErrorShowsInTheErrorBox) {
    Form->Editor->SetText("class A;\r\n");
    QtPrinter()->setOutputFileName(Dir.filePath("no such folder/job.pdf"));
    std::string message = PrintAndReadTheBox();
    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
    EXPECT_EQ(frmPrintStatus, nullptr);
}

namespace {

// A folder on a file system of its own, a few dozen kilobytes large, so that a job fills it.
// It needs the superuser; Mounted is false where it cannot be had.
class TSmallDisk {
public:
    explicit TSmallDisk(const QString& Folder) : FFolder(Folder.toStdString()) {
        QDir().mkpath(Folder);
        FMounted = ::mount("tmpfs", FFolder.c_str(), "tmpfs", 0, "size=48k") == 0;
    }
    ~TSmallDisk() {
        if (FMounted)
            ::umount(FFolder.c_str());
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool Mounted() const { return FMounted; }

private:
    std::string FFolder;
    bool FMounted = false;
};

} // namespace

TEST_F(QtPrinting, APdfOnAFullDiskNamesTheCauseAndLeavesNoFile) {
    // A file system too small for the job when the superuser can make one; otherwise a
    // limit on the size of the files this process writes, which fails the same writes.
    TSmallDisk disk(Dir.filePath("small"));
    std::optional<TFileSizeLimit> limit;
    std::string cause = std::strerror(ENOSPC);
    if (!disk.Mounted()) {
        limit.emplace(48 * 1024);
        cause = std::strerror(EFBIG);
    }
    QString pdf = Dir.filePath("small/job.pdf");
    QtPrinter()->setOutputFileName(pdf);
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "    local int Value" + std::to_string(i) + "; // a line of the job\r\n";
    Form->Editor->SetText(text);
    std::string message = PrintAndReadTheBox();
    limit.reset();
    EXPECT_EQ(message,
              "The PDF file \"" + pdf.toStdString() + "\" cannot be written. " + cause + ".");
    EXPECT_FALSE(QFile::exists(pdf)) << "the part written goes";
    EXPECT_EQ(frmPrintStatus, nullptr);
}
