// The print commands of the main window on the headless backend: the keys, the printer
// set-up dialog, the options of the job, the status window and its Cancel button.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "app/uPrintStatus.h"
#include "editor/kxCustomEdit.h"
#include "platform/Printers.h"
#include "platform/headless/HeadlessPrinter.h"
#include "support/MainWindowTest.h"
#include "support/TempDir.h"

namespace {

using TText = THeadlessPrinter::TText;
using TJob = THeadlessPrinter::TJob;

// Windows key codes for letters equal their upper-case characters and have no VK_ names in its
// headers.
constexpr uint16_t VK_P = 'P';

// Three pages at the main window's margins on A4 at 300 dpi (69 lines to a page).
std::string ThreePagesOfCode() {
    // 150 lines at 69 to a page fill two pages and leave 12 lines for the third. Tests that count
    // pages depend on this length.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "var int Count" + std::to_string(i) + "; // one line\r\n";
    return text;
}

// Keys are pressed in the editor's window: the status window takes the focus while a job
// runs, and leaves none behind.
class MainWindowPrintTest : public THeadlessMainWindowTest {
protected:
    // The printer is shared by all tests and outlives each of them, so its jobs, counters and
    // preset errors have to be reset around every test.
    THeadlessPrinter& P = THeadlessPrinter::Current();

    void SetUp() override {
        // The printer is reset before the window is built and again after it is gone, so neither
        // step works with another test's jobs.
        P.Reset();
        THeadlessMainWindowTest::SetUp();
    }
    void TearDown() override {
        THeadlessMainWindowTest::TearDown();
        P.Reset();
    }
    bool PressCtrlP() { return Press(VK_P, {ssCtrl}); }
    // Clicks Cancel in the status window at the first chance the job gives the windows.
    void CancelAtTheNextPage() {
        // The click is posted, not made at once, because the status window does not exist until
        // the job starts. Call this before pressing the print key. The ASSERT leaves only the
        // posted function, so the test itself runs on after a failure.
        Headless.Post([] {
            ASSERT_NE(frmPrintStatus, nullptr);
            frmPrintStatus->btnCancel->PerformClick();
        });
    }
    // Takes the last text drawn on the page, so it relies on the footer being drawn after the
    // lines. Pages count from 0 here, and a page that was not printed raises out_of_range; a page
    // without text gives an empty string.
    static std::string Footer(const TJob& Job, size_t Page) {
        const std::vector<TText>& texts = Job.Pages.at(Page).Texts;
        return texts.empty() ? "" : texts.back().Text;
    }
};

} // namespace

TEST_F(MainWindowPrintTest, CtrlPPrintsTheUntitledTextWithTheFooterAtTwentyMillimetres) {
    Form->Editor->SetText("class Untitled extends Actor;\r\n");
    // The dialog's answer, true for OK, must be set up before the key is pressed, since the dialog
    // opens during the key press.
    Dialogs.ExpectPrinterSetup(true);
    EXPECT_TRUE(PressCtrlP());
    ASSERT_EQ(P.Jobs.size(), 1u);
    const TJob& job = P.Jobs[0];
    EXPECT_EQ(job.Title, "Untitled");
    EXPECT_EQ(job.Copies, 1);
    EXPECT_TRUE(job.Ended);
    ASSERT_EQ(job.Pages.size(), 1u);
    const std::vector<TText>& texts = job.Pages[0].Texts;
    ASSERT_GE(texts.size(), 2u);
    // 20 mm is 236 pixels at 300 dpi; the font is 10 points, 42 pixels; with highlighting,
    // the keyword prints bold.
    EXPECT_EQ(texts[0].Text, "class");
    // 20 / 25.4 * 300 = 236.2 pixels for the margin, and 10 * 300 / 72 = 41.7, rounded to 42, for
    // the font. The negative height asks Windows for character height, not cell height.
    EXPECT_EQ(texts[0].X, 236);
    EXPECT_EQ(texts[0].Y, 236);
    EXPECT_EQ(texts[0].Font.lfHeight, -42);
    EXPECT_EQ(texts[0].Font.lfWeight, FW_BOLD);
    EXPECT_EQ(texts.back().X, 236);
    // An A4 page is 3508 pixels high at 300 dpi. The footer starts 43 pixels above the bottom
    // margin, at 3229.
    EXPECT_EQ(texts.back().Y, 3508 - 236 - 43);
    std::string footer = texts.back().Text;
    std::string expected = "Untitled - Page 1 - ";
    EXPECT_EQ(footer.substr(0, expected.size()), expected);
    EXPECT_NE(footer.find(" @ "), std::string::npos) << footer;
    EXPECT_EQ(frmPrintStatus, nullptr);
}

TEST_F(MainWindowPrintTest, TheTitleIsTheFileNameWithoutItsFolder) {
    TTempDir dir;
    std::string path = dir.File("Actor.uc");
    // Binary mode keeps the line break as written. The temporary stream is closed at the end of
    // this statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << "class Actor;\r\n";
    Form->LoadDocument(path);
    Dialogs.ExpectPrinterSetup(true);
    PressCtrlP();
    ASSERT_EQ(P.Jobs.size(), 1u);
    EXPECT_EQ(P.Jobs[0].Title, "Actor.uc");
    // A result of 0 from rfind with start 0 means that the footer begins with this text.
    EXPECT_EQ(Footer(P.Jobs[0], 0).rfind("Actor.uc - Page 1 - ", 0), 0u) << Footer(P.Jobs[0], 0);
}

TEST_F(MainWindowPrintTest, ACancelledSetupDialogPrintsNothingAndChangesNothing) {
    Form->Editor->SetText("class A;\r\n");
    // -20 differs from the height that printing sets, so a font changed despite the cancelled
    // dialog would show.
    Form->Editor->Font()->SetHeight(-20);
    Dialogs.ExpectPrinterSetup(false);
    EXPECT_TRUE(PressCtrlP());
    EXPECT_EQ(Dialogs.PrinterSetups, 1);
    EXPECT_TRUE(P.Jobs.empty());
    EXPECT_EQ(Form->Editor->Font()->GetHeight(), -20);
    EXPECT_EQ(frmPrintStatus, nullptr);
}

TEST_F(MainWindowPrintTest, PrintingLeavesTheEditorsFontAtTenPoints) {
    Form->Editor->SetText("class A;\r\n");
    Form->Editor->Font()->SetHeight(-20);
    int tallLines = Form->Editor->LineHeight();
    Dialogs.ExpectPrinterSetup(true);
    PressCtrlP();
    EXPECT_EQ(Form->Editor->Font()->GetSize(), 10);
    // At 96 dpi, 10 points are 10 * 96 / 72 = 13.3 pixels, hence -13 in place of the -20 set
    // above.
    EXPECT_EQ(Form->Editor->Font()->GetHeight(), -13);
    EXPECT_LT(Form->Editor->LineHeight(), tallLines) << "the display is measured anew";
}

TEST_F(MainWindowPrintTest, CancelStopsTheJobBeforeItsNextPageAndTheNextJobPrintsWhole) {
    Form->Editor->SetText(ThreePagesOfCode());
    Dialogs.ExpectPrinterSetup(true);
    CancelAtTheNextPage();
    PressCtrlP();
    ASSERT_EQ(P.Jobs.size(), 1u);
    EXPECT_TRUE(P.Jobs[0].Aborted);
    // The click arrives when page 1 is done, so that page is kept and page 2 is not started.
    EXPECT_EQ(P.Jobs[0].Pages.size(), 1u);
    EXPECT_EQ(frmPrintStatus, nullptr);

    // The second job has no click posted; a cancel state carried over from the first would cut it
    // short.
    Dialogs.ExpectPrinterSetup(true);
    PressCtrlP();
    ASSERT_EQ(P.Jobs.size(), 2u);
    EXPECT_TRUE(P.Jobs[1].Ended);
    ASSERT_EQ(P.Jobs[1].Pages.size(), 3u);
    EXPECT_EQ(Footer(P.Jobs[1], 2).rfind("Untitled - Page 3 - ", 0), 0u);
}

TEST_F(MainWindowPrintTest, EachJobShowsAStatusWindowOfItsOwnUntilItsEnd) {
    Form->Editor->SetText(ThreePagesOfCode());
    // The values are copied while the job runs, because the status window is freed before
    // PressCtrlP returns.
    struct TSeen {
        bool Exists = false;
        bool Showing = false;
        bool OnTop = false;
        std::string Caption;
        std::string Status;
    };
    std::vector<TSeen> seen;
    auto look = [&seen] {
        TSeen s;
        if (frmPrintStatus) {
            s.Exists = true;
            s.Showing = frmPrintStatus->Showing();
            s.OnTop = frmPrintStatus->FormStyle == fsStayOnTop;
            s.Caption = frmPrintStatus->Caption();
            s.Status = frmPrintStatus->lblStatus->Caption();
        }
        seen.push_back(s);
    };
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE("job " + std::to_string(job + 1));
        Dialogs.ExpectPrinterSetup(true);
        // The windows' messages run when page 1 is done, before page 2 is reported.
        Headless.Post(look);
        PressCtrlP();
        // Exactly one more entry for each job shows that the posted function ran during that job;
        // it also guards the back() below.
        ASSERT_EQ(seen.size(), size_t(job + 1));
        const TSeen& s = seen.back();
        EXPECT_TRUE(s.Exists);
        EXPECT_TRUE(s.Showing);
        EXPECT_TRUE(s.OnTop);
        EXPECT_EQ(s.Caption, "Printing");
        EXPECT_EQ(s.Status, "Page number: 1");
        // Closed and freed at the end of its job.
        EXPECT_EQ(frmPrintStatus, nullptr);
        // The window must leave the application's component list as well as clear its global
        // pointer.
        EXPECT_EQ(Application->FindComponent("frmPrintStatus"), nullptr);
        EXPECT_EQ(P.Jobs.at(size_t(job)).Pages.size(), 3u);
    }
}

TEST_F(MainWindowPrintTest, PrintSelectionPrintsTheSelectionOnlyAndNothingWithoutOne) {
    Form->Editor->SetText("first line\r\nsecond line\r\n");
    // Without a selection the item is disabled: its key is taken and does nothing.
    EXPECT_TRUE(Press(VK_P, {ssShift, ssCtrl}));
    EXPECT_TRUE(P.Jobs.empty());

    Form->Editor->SetSelectionStart(Point(7, 1));
    Form->Editor->SetSelectionEnd(Point(7, 2));
    // The selection was set directly on the editor, so the menus need this refresh before the item
    // is enabled and its key prints.
    Form->UpdateCaptionAndMenus();
    Dialogs.ExpectPrinterSetup(true);
    Press(VK_P, {ssShift, ssCtrl});
    ASSERT_EQ(P.Jobs.size(), 1u);
    const std::vector<TText>& texts = P.Jobs[0].Pages.at(0).Texts;
    std::string printed;
    // The limit of 3000 leaves out the footer, which is drawn at 3229, near the foot of the page.
    for (const TText& t : texts)
        if (t.Y < 3000)
            printed += std::to_string(t.X) + ":" + t.Text + " ";
    // Column 7 of the first line is 6 cells of 21 pixels in.
    EXPECT_EQ(printed, "362:line 236:second ");
}

TEST_F(MainWindowPrintTest, PrintPreviewLaysOutTheJobOfPrintWithoutTheSetupDialog) {
    Form->Editor->SetText(ThreePagesOfCode());
    Form->PrintPreview1->Click();
    EXPECT_EQ(P.Previews, 1);
    EXPECT_EQ(Dialogs.PrinterSetups, 0);
    ASSERT_EQ(P.Jobs.size(), 1u);
    EXPECT_TRUE(P.Jobs[0].Preview);
    EXPECT_EQ(P.Jobs[0].Title, "Untitled");
    EXPECT_EQ(P.Jobs[0].Pages.size(), 3u);
    EXPECT_EQ(Footer(P.Jobs[0], 1).rfind("Untitled - Page 2 - ", 0), 0u);
    // The preview sets the editor's font to 10 points just as printing does.
    EXPECT_EQ(Form->Editor->Font()->GetSize(), 10);
    EXPECT_EQ(frmPrintStatus, nullptr);
}

TEST_F(MainWindowPrintTest, APrinterErrorShowsInTheErrorBoxAndClosesTheStatusWindow) {
    Form->Editor->SetText(ThreePagesOfCode());
    // The error has to be in place before the key is pressed, since the whole job runs within the
    // key press.
    P.NewPageError = "The printer is out of paper.";
    Dialogs.ExpectPrinterSetup(true);
    EXPECT_TRUE(PressCtrlP());
    // Comparing the whole list also checks that the error is shown once only.
    EXPECT_EQ(Headless.ErrorBoxes, std::vector<std::string>{"The printer is out of paper."});
    EXPECT_EQ(frmPrintStatus, nullptr);
    // The failed job must not leave the printer in its printing state.
    EXPECT_FALSE(Printer()->Printing());
}
