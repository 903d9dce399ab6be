// The clipboards of the test backend: memory clipboards that a test can tell to fail, and
// that count how often they are asked what they hold (what a desktop answers only after a
// round trip to its server).
#pragma once

#include <set>

#include "platform/Clipbrd.h"

class THeadlessClipboard : public TMemoryClipboard {
public:
    bool HasFormat(unsigned Format) const override;
    bool SetData(unsigned Format, const std::string& Block) override;
    bool GetData(unsigned Format, std::string& Block) override;

    // HasFormat calls since the last Reset.
    mutable int FormatQueries = 0;

    // Formats whose block cannot be put there, or cannot be read, as when the desktop has
    // no memory for it or another program's data is gone.
    std::set<unsigned> FailSetData;
    std::set<unsigned> FailGetData;
    // Back to an empty clipboard that fails nothing.
    void Reset();
};
