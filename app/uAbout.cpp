#include "app/uAbout.h"

#include <algorithm>
#include <string>

#include "platform/Version.h"

namespace {

// The least client size; the box grows when its texts need more room.
constexpr int BoxWidth = 305;
constexpr int BoxHeight = 220;
constexpr int Margin = 12;
constexpr int Gap = 6;
constexpr int IconSize = 32;
// Comes to 12 + 32 + 10 = 54, clear of the icon's right edge at 44.
constexpr int HeadingLeft = Margin + IconSize + 10;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

} // namespace

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) {
    SetName("frmAbout");
    SetCaption("About Tarvo");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetColor(clBtnFace);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);

    imgIcon = new TImage(this);
    imgIcon->SetName("imgIcon");
    // No picture file: the image shows the program's icon.
    imgIcon->SetBounds(Margin, Margin, IconSize, IconSize);
    imgIcon->SetParent(this);

    lblHeading = AddLabel("lblHeading", "About Tarvo...", false);
    lblHeading->Font()->SetStyle({fsBold});
    // The version the build states; the program has no address of its own to give.
    std::string version = std::string("Version ") + ProgramVersion() + ", by the Tarvo developers";
    lblAuthor = AddLabel("lblAuthor", version.c_str(), false);
    lblTrademark = AddLabel("lblTrademark",
                            "UnrealScript is a trademark of Epic Games, Inc. Tarvo is not "
                            "affiliated with or endorsed by its owner.",
                            true);
    lblThanks = AddLabel("lblThanks", "Thanks to everyone who tried the early builds.", false);
    lblDescription = AddLabel("lblDescription",
                              "Tarvo is a quick tool for editing UnrealScript files, and the "
                              "forerunner of a larger development environment for them.",
                              true);

    btnClose = new TButton(this);
    btnClose->SetName("btnClose");
    btnClose->SetCaption("Close");
    btnClose->Default = true;
    btnClose->Cancel = true;
    btnClose->ModalResult = mrOk;
    btnClose->SetParent(this);
    SetActiveControl(btnClose);

    Arrange();
}

TLabel* TfrmAbout::AddLabel(const char* Name, const char* Caption, bool Wrap) {
    auto* label = new TLabel(this);
    label->SetName(Name);
    label->SetWordWrap(Wrap);
    label->SetCaption(Caption);
    label->SetParent(this);
    return label;
}

void TfrmAbout::Arrange() {
    // The box is as wide as its widest single line needs.
    int width = std::max(BoxWidth, HeadingLeft + lblHeading->GetWidth() + Margin);
    for (TLabel* line : {lblAuthor, lblThanks})
        width = std::max(width, 2 * Margin + line->GetWidth());

    // The heading beside the icon, then the texts one below the other.
    int headingTop = std::max(Margin, Margin + (IconSize - lblHeading->GetHeight()) / 2);
    // A heading 13 high is centred on the icon at 12 + (32 - 13) / 2 = 21; one taller than the
    // icon starts at the margin.
    lblHeading->SetBounds(HeadingLeft, headingTop, 0, 0);
    int top = std::max(Margin + IconSize, lblHeading->GetTop() + lblHeading->GetHeight()) + Gap;
    for (TLabel* label : {lblAuthor, lblTrademark, lblThanks, lblDescription}) {
        // The bounds come before the height is read, since a wrapping label's height depends on
        // its width.
        label->SetBounds(Margin, top, width - 2 * Margin, 0);
        top += label->GetHeight() + Gap;
    }

    // The button at the bottom right, below the last text.
    int height = std::max(BoxHeight, top + ButtonHeight + Margin);
    // At the least size of 305 by 220 the button stands at (218, 183).
    btnClose->SetBounds(width - Margin - ButtonWidth, height - Margin - ButtonHeight, ButtonWidth,
                        ButtonHeight);
    SetClientSize(width, height);
}
