/*
 * Keeps the items, the filter text and the indexes of the matching items in step. New items or a
 * new filter rebuild the indexes through FilterItems, bring the row into range, then raise the
 * version counters and tell the window, if there is one. Setting an equal value returns early and
 * refreshes nothing.
 */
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
    // Row 5 with three rows shown becomes 2. The empty case is split off because clamp needs an
    // upper bound not below the lower one.
    FRow = FShown.empty() ? -1 : std::clamp(FRow, 0, int(FShown.size()) - 1);
    ++FListVersion;
    Changed();
}

void TFilterList::ReplaceItems(size_t First, size_t Count, std::vector<std::string> With) {
    First = std::min(First, FItems.size());
    // First is limited before this unsigned subtraction, which could wrap otherwise: of ten items,
    // First 8 and Count 5 give Count 2.
    Count = std::min(Count, FItems.size() - First);
    auto from = FItems.begin() + long(First);
    if (Count == With.size() && std::equal(With.begin(), With.end(), from))
        return;
    if (Count == With.size()) {
        std::move(With.begin(), With.end(), from);
    } else {
        FItems.erase(from, from + long(Count));
        FItems.insert(FItems.begin() + long(First), std::make_move_iterator(With.begin()),
                      std::make_move_iterator(With.end()));
    }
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
    // Handlers get the item index, not the row: with items 2 and 5 shown, row 1 reports 5.
    OnPick(this, FShown[size_t(Row)]);
}
