#include "platform/FilterList.h"

#include <algorithm>

#include "platform/Dialogs.h"

TFilterList::TFilterList(TComponent* AOwner) : TWinControl(AOwner) {
    Align = alRight;
    SetBounds(0, 0, 300, 200);
}

void TFilterList::Changed() {
    ++FVersion;
    if (Peer())
        Peer()->PropertiesChanged();
}

void TFilterList::SetShown(bool Value) {
    if (Value == Visible)
        return;
    Visible = Value;
    Changed();
}

void TFilterList::SetItems(std::vector<std::string> Value) {
    if (Value == FItems)
        return;
    FItems = std::move(Value);
    FShown = FilterItems(FItems, FFilter);
    FRow = FShown.empty() ? -1 : std::clamp(FRow, 0, int(FShown.size()) - 1);
    ++FListVersion;
    Changed();
}

void TFilterList::SetFilter(const std::string& Value) {
    if (Value == FFilter)
        return;
    FFilter = Value;
    FShown = FilterItems(FItems, FFilter);
    FRow = FShown.empty() ? -1 : 0;
    ++FListVersion;
    Changed();
}

void TFilterList::SetSelectedRow(int Row) {
    if (FShown.empty())
        Row = -1;
    else
        Row = std::clamp(Row, 0, int(FShown.size()) - 1);
    if (Row == FRow)
        return;
    FRow = Row;
    Changed();
}

void TFilterList::Pick(int Row) {
    if (Row < 0)
        Row = FRow;
    if (Row < 0 || Row >= int(FShown.size()))
        return;
    SetSelectedRow(Row);
    OnPick(this, FShown[size_t(Row)]);
}
