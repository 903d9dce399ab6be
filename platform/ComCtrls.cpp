/*
 * Holds the panel texts of a status bar and tells the peer, if there is one, when they change. A
 * short message is the text of panel 0 with a timer that clears it. The bar's height follows its
 * font, from construction on.
 */
#include "platform/ComCtrls.h"

#include <optional>

#include "platform/Backend.h"
#include "platform/ExtCtrls.h"

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), FPanels(1) {
    Align = alBottom;
    FMessageTimer = new TTimer(this);
    FMessageTimer->SetEnabled(false);
    FMessageTimer->OnTimer = TNotifyEvent::Bind<&TStatusBar::MessageTimeUp>(this);
    Font()->OnChange = TNotifyEvent::Bind<&TStatusBar::FontChanged>(this);
    AdjustHeight();
}

void TStatusBar::SetPanelCount(int Value) {
    // One panel is always left, because messages are written to panel 0.
    size_t count = size_t(std::max(Value, 1));
    if (count == FPanels.size())
        return;
    FPanels.resize(count);
    if (Peer())
        Peer()->PropertiesChanged();
}

void TStatusBar::SetPanelText(int Index, const std::string& Text) {
    std::string& text = FPanels.at(size_t(Index));
    if (text == Text)
        return;
    text = Text;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TStatusBar::ShowMessage(const std::string& Text, int Ms) {
    // Stopped first, so a new message gets its full time and an empty one leaves no timer running.
    FMessageTimer->SetEnabled(false);
    SetPanelText(0, Text);
    if (Text.empty())
        return;
    FMessageTimer->SetInterval(std::max(Ms, 1));
    FMessageTimer->SetEnabled(true);
}

void TStatusBar::MessageTimeUp(TObject*) {
    // Stopped here so that the timer fires once per message.
    FMessageTimer->SetEnabled(false);
    SetPanelText(0, "");
}

void TStatusBar::FontChanged(TObject*) {
    if (Peer())
        Peer()->PropertiesChanged();
    AdjustHeight();
}

void TStatusBar::AdjustHeight() {
    std::optional<TRect> line =
        Backend() ? Backend()->CalcTextRect(*Font(), "Ln 1, Col 1", 0) : std::nullopt;
    // Without a measured line the height is 16 + 8 = 24.
    int height = (line ? line->Height() : 16) + 8;
    if (height != GetHeight())
        SetBounds(GetLeft(), GetTop(), GetWidth(), height);
}
