// Editor command codes and the keystroke table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Classes.h"

class TkxCustomEdit;

using TkxEditorCommand = uint16_t;

constexpr TkxEditorCommand ecNone = 0;
constexpr TkxEditorCommand ecUserFirst = 1001;

class TkxKeyStroke : public TPersistent {
public:
    std::string ClassName() const override { return "TkxKeyStroke"; }
    void Assign(TPersistent* Source) override;

    uint16_t Key = 0;
    TShiftState Shift;
    uint16_t Key2 = 0;
    TShiftState Shift2;
    TkxEditorCommand Command = ecNone;
};

// The ordered list of strokes; owns its items.
class TkxKeyStrokes : public TPersistent {
public:
    explicit TkxKeyStrokes(TkxCustomEdit* AOwner) : FOwner(AOwner) {}
    std::string ClassName() const override { return "TkxKeyStrokes"; }
    void Assign(TPersistent* Source) override;

    TkxKeyStroke* Add();
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TkxKeyStroke* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    TkxCustomEdit* Owner() const { return FOwner; }

private:
    TkxCustomEdit* FOwner;
    std::vector<std::unique_ptr<TkxKeyStroke>> FItems;
};
