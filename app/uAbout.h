// The about box: icon, heading, author, trademark notice, thanks and a Close button.
#pragma once

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmAbout"; }

    TImage* imgIcon;
    TLabel* lblHeading;
    TLabel* lblAuthor;
    TLabel* lblTrademark;
    TLabel* lblThanks;
    TLabel* lblDescription;
    TButton* btnClose;

private:
    TLabel* AddLabel(const char* Name, const char* Caption, bool Wrap);
    // Places the texts by the room they take.
    void Arrange();
};
