// A list to pick from with a filter field above it, docked beside the form's main control:
// typing in the field narrows the list to the items that hold the text (any letter case),
// and Enter or a click on an item picks it.
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"

// The item picked, as its index among all the items.
using TPickEvent = TMethod<TObject*, int>;

class TFilterList : public TWinControl {
public:
    explicit TFilterList(TComponent* AOwner);
    std::string ClassName() const override { return "TFilterList"; }

    const std::vector<std::string>& Items() const { return FItems; }
    // The filter and the row stay; the row is kept within the rows shown.
    void SetItems(std::vector<std::string> Value);
    // Count items from First on give way to With; as SetItems otherwise.
    void ReplaceItems(size_t First, size_t Count, std::vector<std::string> With);
    const std::string& Filter() const { return FFilter; }
    // The first row shown is selected.
    void SetFilter(const std::string& Value);
    // The indexes of the items shown, in order.
    const std::vector<int>& Shown() const { return FShown; }
    int SelectedRow() const { return FRow; }
    void SetSelectedRow(int Row);
    // The user takes the item of Row (the selected one for -1); nothing without one.
    void Pick(int Row = -1);
    // Shows or hides the list; the form's alignment gives the room to the others then.
    void SetShown(bool Value);
    // Counts the changes of items, filter and row, so the window shows each once.
    int Version() const { return FVersion; }
    // Counts the changes of what is shown, the row left out.
    int ListVersion() const { return FListVersion; }

    TPickEvent OnPick;

private:
    void Changed();
    std::vector<std::string> FItems;
    std::string FFilter;
    std::vector<int> FShown;
    int FRow = -1;
    int FVersion = 0;
    int FListVersion = 0;
};
