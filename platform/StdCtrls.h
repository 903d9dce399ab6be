// Labels and push buttons for the small windows (about box, print status).
#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/Events.h"

// The text a caption shows: "&&" is one ampersand, a single '&' marks the mnemonic and
// vanishes.
std::string ShownCaption(const std::string& Caption);
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption on the form's background. Bold or other styles come from its Font.
class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* AOwner);
    std::string ClassName() const override { return "TLabel"; }

    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // On (the default), the label has the size of its text: one line as wide and high as
    // it is drawn, or, wrapped at word breaks, the label's width and the height of its
    // lines. It follows the caption, the font, word wrap and every SetBounds, which then
    // sets the position (and a wrapped label's width) only.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Where the caption stands across the label.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void TextChanged() override;
    // Gives an auto-sized label the size of its text.
    virtual void AdjustBounds();

private:
    void FontChanged(TObject* Sender);
    void ShownStateChanged();
    bool FWordWrap = false;
    bool FAutoSize = true;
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
