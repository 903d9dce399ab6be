// The window of a filter list: a field named "filter" above a list named "items".
#pragma once

#include <memory>

#include "platform/Backend.h"

class TFilterList;

std::unique_ptr<IWindowPeer> CreateQtFilterListPeer(TFilterList* List);
