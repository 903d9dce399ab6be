/*
 * Checks two small platform types: a notify event, which equals another only when both object and
 * method match, and a menu shortcut, which is built from key and shift state, turned into text and
 * split again.
 */
#include <gtest/gtest.h>

#include "platform/Events.h"
#include "platform/Types.h"

namespace {

struct TListener {
    int A = 0;
    int B = 0;
    void OnA(TObject*) { ++A; }
    void OnB(TObject*) { ++B; }
};

} // namespace

TEST(Events, EqualOnlyForSameObjectAndMethod) {
    TListener x, y;
    auto xa = TNotifyEvent::Bind<&TListener::OnA>(&x);
    EXPECT_EQ(xa, TNotifyEvent::Bind<&TListener::OnA>(&x));
    EXPECT_NE(xa, TNotifyEvent::Bind<&TListener::OnB>(&x));
    EXPECT_NE(xa, TNotifyEvent::Bind<&TListener::OnA>(&y));
    EXPECT_NE(xa, TNotifyEvent());
    xa(nullptr);
    EXPECT_EQ(x.A, 1);
    EXPECT_EQ(x.B, 0);
}

TEST(ShortCuts, StoredValuesOfTheMenuTable) {
    // The stored number is the key code plus one bit per modifier: 16384 for Ctrl, 8192 for Shift,
    // 32768 for Alt. Shift+Ctrl+P is 8192 + 16384 + 80 = 24656.
    struct {
        uint16_t Key;
        TShiftState Shift;
        TShortCut Stored;
        const char* Text;
    } cases[] = {
        {'N', {ssCtrl}, 16462, "Ctrl+N"}, {'P', {ssShift, ssCtrl}, 24656, "Shift+Ctrl+P"},
        {VK_F3, {}, 114, "F3"},           {VK_F1, {}, 112, "F1"},
        {'A', {ssCtrl}, 16449, "Ctrl+A"}, {'Z', {ssAlt}, 32858, "Alt+Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCut(c.Key, c.Shift), c.Stored) << c.Text;
        EXPECT_EQ(ShortCutToText(c.Stored), c.Text);
        uint16_t key;
        TShiftState shift;
        ShortCutToKey(c.Stored, key, shift);
        EXPECT_EQ(key, c.Key);
        EXPECT_EQ(shift, c.Shift);
    }
}
