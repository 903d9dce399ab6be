/*
 * Builds the print progress window and holds the two globals that link it to the main window's
 * print status handler. That handler creates the window when a job starts, updates its label page
 * by page and frees it at the end.
 */
#include "app/uPrintStatus.h"

TfrmPrintStatus* frmPrintStatus = nullptr;
bool PrintCancelled = false;

TfrmPrintStatus::TfrmPrintStatus(TComponent* AOwner) : TForm(AOwner) {
    SetName("frmPrintStatus");
    SetCaption("Printing");
    BorderStyle = bsDialog;
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
    SetColor(clBtnFace);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientSize(136, 77);

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetShape(bsFrame);
    Bevel1->SetBounds(6, 6, 123, 35);
    Bevel1->SetParent(this);

    lblStatus = new TLabel(this);
    lblStatus->SetName("lblStatus");
    // A fixed width, so that the centred page number does not move the label about.
    lblStatus->SetAutoSize(false);
    lblStatus->SetAlignment(taCenter);
    lblStatus->SetCaption("    ");
    // Spans 19 to 118 across and 18 to 31 down, inside the bevel's 6 to 129 and 6 to 41.
    lblStatus->SetBounds(19, 18, 99, 13);
    lblStatus->SetParent(this);

    btnCancel = new TButton(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetCaption("&Cancel");
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    btnCancel->OnClick = TNotifyEvent::Bind<&TfrmPrintStatus::btnCancelClick>(this);
    btnCancel->SetBounds(29, 47, 75, 25);
    btnCancel->SetParent(this);
}

// A window freed by its owner leaves no dangling reference behind.
TfrmPrintStatus::~TfrmPrintStatus() {
    // A global that already points elsewhere is left alone.
    if (frmPrintStatus == this)
        frmPrintStatus = nullptr;
}

void TfrmPrintStatus::btnCancelClick(TObject*) {
    // Closes nothing itself: the handler turns the flag into Abort at the next page, and clears it
    // when a job starts.
    PrintCancelled = true;
}
