// The status bar: a row of text panels along the bottom of a form.
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"

class TTimer;

// Panel 0 takes the room the others leave and shows the bar's short messages; the others
// keep the widths of the longest texts they showed, so that the row does not jump while
// the texts change.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    std::string ClassName() const override { return "TStatusBar"; }

    int PanelCount() const { return int(FPanels.size()); }
    void SetPanelCount(int Value);
    const std::string& PanelText(int Index) const { return FPanels.at(size_t(Index)); }
    // Shown at once; a text that did not change costs nothing.
    void SetPanelText(int Index, const std::string& Text);

    // Shows Text in panel 0 for Ms milliseconds; a later message replaces it at once.
    void ShowMessage(const std::string& Text, int Ms = DefaultMessageTime);
    const std::string& MessageText() const { return PanelText(0); }
    static constexpr int DefaultMessageTime = 5000;

private:
    void MessageTimeUp(TObject* Sender);
    void FontChanged(TObject* Sender);
    // One line of the font and a little room above and below it.
    void AdjustHeight();
    std::vector<std::string> FPanels;
    TTimer* FMessageTimer;
};
