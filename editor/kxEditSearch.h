// The editor's search engine; its matching arrives with search and replace.
#pragma once

#include "platform/Classes.h"

class TkxEditSearch : public TObject {
public:
    std::string ClassName() const override { return "TkxEditSearch"; }
};
