// The print status window: the page being printed and a Cancel button, shown above all
// other windows while a job runs.
#pragma once

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmPrintStatus : public TForm {
public:
    explicit TfrmPrintStatus(TComponent* AOwner);
    ~TfrmPrintStatus() override;
    std::string ClassName() const override { return "TfrmPrintStatus"; }

    TBevel* Bevel1;
    TLabel* lblStatus;
    TButton* btnCancel;

    void btnCancelClick(TObject* Sender);
};

// The status window of the job running now, or nullptr.
extern TfrmPrintStatus* frmPrintStatus;
// Set by Cancel; the job sees it before its next page.
extern bool PrintCancelled;
