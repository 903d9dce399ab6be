// The clipboards of the test backend: memory clipboards that a test can tell to fail.
#pragma once

#include <set>

#include "platform/Clipbrd.h"

class THeadlessClipboard : public TMemoryClipboard {
public:
    bool SetData(unsigned Format, const std::string& Block) override;
    bool GetData(unsigned Format, std::string& Block) override;

    // Formats whose block cannot be put there, or cannot be read, as when the desktop has
    // no memory for it or another program's data is gone.
    std::set<unsigned> FailSetData;
    std::set<unsigned> FailGetData;
    // Back to an empty clipboard that fails nothing.
    void Reset();
};
