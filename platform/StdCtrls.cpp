/*
 * Labels and buttons pass changes of caption and font on to their window peer, when there is one.
 * A label also measures its text through the backend and resizes itself, so its bounds may change
 * after any such change. A button's click enters at PerformClick, which checks Enabled and catches
 * exceptions around Click.
 */
#include "platform/StdCtrls.h"

#include <algorithm>
#include <optional>

#include "platform/Backend.h"
#include "platform/Forms.h"

std::string ShownCaption(const std::string& Caption) {
    std::string text;
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            // Skips the second ampersand of a pair: "R&&D &Go" shows as "R&D Go". A lone one at
            // the end vanishes too.
            if (i + 1 < Caption.size() && Caption[i + 1] == '&')
                text += Caption[++i];
            continue;
        }
        text += Caption[i];
    }
    return text;
}

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) {
    Font()->OnChange = TNotifyEvent::Bind<&TLabel::FontChanged>(this);
}

void TLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    ShownStateChanged();
}

void TLabel::SetAutoSize(bool Value) {
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || !Backend())
        return;
    // An empty caption keeps the height of one line.
    std::string text = ShownCaption(Caption());
    if (text.empty())
        text = " ";
    // Zero asks for unwrapped text, so a wrapped label of no width passes 1 instead.
    int wrapWidth = FWordWrap ? std::max(GetWidth(), 1) : 0;
    std::optional<TRect> extent = Backend()->CalcTextRect(*Font(), text, wrapWidth);
    if (!extent)
        return;
    int width = FWordWrap ? GetWidth() : extent->Width();
    // Calls the base SetBounds, since the label's own would come back here. A wrapped label keeps
    // its width and changes height alone.
    if (width != GetWidth() || extent->Height() != GetHeight())
        TWinControl::SetBounds(GetLeft(), GetTop(), width, extent->Height());
}

void TLabel::ShownStateChanged() {
    if (Peer())
        Peer()->PropertiesChanged();
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    ShownStateChanged();
}

void TLabel::TextChanged() {
    ShownStateChanged();
}

void TLabel::FontChanged(TObject*) {
    ShownStateChanged();
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    Font()->OnChange = TNotifyEvent::Bind<&TButton::FontChanged>(this);
}

void TButton::Click() {
    // The form gets the result before OnClick runs, so a handler can still replace it, for
    // instance to keep a dialog open.
    if (ModalResult != 0)
        if (auto* form = dynamic_cast<TForm*>(TopLevel()))
            form->SetModalResult(ModalResult);
    OnClick(this);
}

void TButton::PerformClick() {
    try {
        if (Enabled)
            Click();
    } catch (...) {
        HandleEntryPointException();
    }
}

void TButton::TextChanged() {
    if (Peer())
        Peer()->PropertiesChanged();
}

void TButton::FontChanged(TObject*) {
    if (Peer())
        Peer()->PropertiesChanged();
}
