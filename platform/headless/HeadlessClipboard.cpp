/*
 * Puts a test's switches in front of the memory clipboard: queries are counted, and formats marked
 * to fail are turned away before the base class is asked.
 */
#include "platform/headless/HeadlessClipboard.h"

#include "platform/headless/HeadlessBackend.h"

bool THeadlessClipboard::HasFormat(unsigned Format) const {
    ++FormatQueries;
    return TMemoryClipboard::HasFormat(Format);
}

bool THeadlessClipboard::SetData(unsigned Format, const std::string& Block) {
    // A refused format returns early, so the base class still holds what it held.
    if (FailSetData.count(Format))
        return false;
    return TMemoryClipboard::SetData(Format, Block);
}

bool THeadlessClipboard::GetData(unsigned Format, std::string& Block) {
    if (FailGetData.count(Format))
        return false;
    return TMemoryClipboard::GetData(Format, Block);
}

void THeadlessClipboard::Reset() {
    Clear();
    FailSetData.clear();
    FailGetData.clear();
    FormatQueries = 0;
}

void THeadlessBackend::SetHasPrimarySelection(bool Value) {
    SetPrimarySelection(Value ? &Selection : nullptr);
}
