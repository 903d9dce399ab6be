#include "app/uAbout.h"

namespace {

constexpr int BoxWidth = 305;
constexpr int BoxHeight = 220;
constexpr int Margin = 12;

} // namespace

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) {
    SetName("frmAbout");
    SetCaption("About Tarvo");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetColor(clBtnFace);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientSize(BoxWidth, BoxHeight);

    imgIcon = new TImage(this);
    imgIcon->SetName("imgIcon");
    // No picture file: the image shows the program's icon.
    imgIcon->SetBounds(Margin, Margin, 32, 32);
    imgIcon->SetParent(this);

    lblHeading = AddLabel("lblHeading", "About Tarvo...", Margin + 8, 16, false);
    lblHeading->SetBounds(Margin + 32 + 10, Margin + 8, BoxWidth - 2 * Margin - 42, 16);
    lblHeading->Font()->SetStyle({fsBold});
    lblAuthor =
        AddLabel("lblAuthor", "Written by the Tarvo developers, tarvo@example.org", 54, 14, false);
    lblTrademark = AddLabel("lblTrademark",
                            "UnrealScript is a trademark of Epic Games, Inc. Tarvo is not "
                            "affiliated with or endorsed by its owner.",
                            72, 28, true);
    lblThanks =
        AddLabel("lblThanks", "Thanks to everyone who tried the early builds.", 106, 14, false);
    lblDescription = AddLabel("lblDescription",
                              "Tarvo is a quick tool for editing UnrealScript files, and the "
                              "forerunner of a larger development environment for them.",
                              126, 42, true);

    btnClose = new TButton(this);
    btnClose->SetName("btnClose");
    btnClose->SetCaption("Close");
    btnClose->Default = true;
    btnClose->Cancel = true;
    btnClose->ModalResult = mrOk;
    btnClose->SetBounds(BoxWidth - Margin - 75, BoxHeight - Margin - 25, 75, 25);
    btnClose->SetParent(this);
    SetActiveControl(btnClose);
}

TLabel* TfrmAbout::AddLabel(const char* Name, const char* Caption, int Top, int Height, bool Wrap) {
    auto* label = new TLabel(this);
    label->SetName(Name);
    label->SetCaption(Caption);
    label->SetWordWrap(Wrap);
    label->SetBounds(Margin, Top, BoxWidth - 2 * Margin, Height);
    label->SetParent(this);
    return label;
}
