// Labels and push buttons for the small windows (about box, print status).
#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/Events.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption on the form's background. Bold or other styles come from its Font.
class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* AOwner);
    std::string ClassName() const override { return "TLabel"; }

    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Where the caption stands across the label.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void TextChanged() override;

private:
    void FontChanged(TObject* Sender);
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    std::string ClassName() const override { return "TButton"; }

    // Enter clicks the default button of the form, Esc its cancel button.
    bool Default = false;
    bool Cancel = false;
    // Given to the parent form when clicked (mrNone: nothing).
    int ModalResult = 0;
    TNotifyEvent OnClick;

    // What a click does: the form takes ModalResult, then OnClick runs.
    virtual void Click();
    // The window's entry point for a click; exceptions go to the error box.
    void PerformClick();

protected:
    void TextChanged() override;

private:
    void FontChanged(TObject* Sender);
};
