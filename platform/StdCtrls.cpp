#include "platform/StdCtrls.h"

#include "platform/Forms.h"

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner) {
    Font()->OnChange = TNotifyEvent::Bind<&TLabel::FontChanged>(this);
}

void TLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TLabel::TextChanged() {
    if (Peer())
        Peer()->PropertiesChanged();
}

void TLabel::FontChanged(TObject*) {
    if (Peer())
        Peer()->PropertiesChanged();
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    Font()->OnChange = TNotifyEvent::Bind<&TButton::FontChanged>(this);
}

void TButton::Click() {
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
