// Counts heap allocations around the drawing and tab-expansion paths. This program alone
// replaces the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "editor/kxSupportProcs.h"
#include "editor/uTextDrawer.h"
#include "platform/Graphics.h"
#include "platform/headless/HeadlessDeviceContext.h"

namespace {

// Runs from program start and includes what the test framework allocates, so only differences
// between two readings mean anything.
long GAllocations = 0;

void* CountedAlloc(std::size_t Size) {
    ++GAllocations;
    // malloc may return null for size 0, but operator new has to return a real pointer, so at
    // least one byte is requested.
    if (void* p = std::malloc(Size ? Size : 1))
        return p;
    throw std::bad_alloc();
}

// Allocations made while it lives.
class TAllocationCount {
public:
    TAllocationCount() : FStart(GAllocations) {}
    long operator()() const { return GAllocations - FStart; }

private:
    long FStart;
};

} // namespace

// The new and delete forms are replaced together, because a block from malloc must end in free.
void* operator new(std::size_t Size) {
    return CountedAlloc(Size);
}
void* operator new[](std::size_t Size) {
    return CountedAlloc(Size);
}
void operator delete(void* P) noexcept {
    std::free(P);
}
void operator delete[](void* P) noexcept {
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
    std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    std::free(P);
}

TEST(SteadyState, ExtTextOutAllocatesNothing) {
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-16);
    TjyTextDrawer drawer({fsBold}, &font);
    THeadlessDeviceContext dc;
    // The recorded text would need memory of its own and blur the count.
    dc.Recording = false;
    const std::string line(160, 'x');
    TRect r = Rect(0, 0, 2000, 16);
    // Warms up before counting: font variants are made on first use and the advance array grows on
    // demand. Both styles of the loop and its greatest length, 160, are used once here.
    drawer.BeginDrawing(&dc);
    drawer.SetStyle({fsItalic});
    drawer.SetStyle({});
    drawer.ExtTextOut(0, 0, ETO_OPAQUE, &r, line.data(), int(line.size()));
    TAllocationCount count;
    for (int i = 0; i < 1000; ++i) {
        drawer.SetStyle(i % 2 ? TFontStyles{fsItalic} : TFontStyles{});
        drawer.SetForeColor(i % 3 ? clRed : clBlack);
        // Lengths run from 1 to 160, so the array made in the warm-up is always long enough.
        drawer.ExtTextOut(0, 16 * i, ETO_OPAQUE | ETO_CLIPPED, &r, line.data(), 1 + i % 160);
    }
    EXPECT_EQ(count(), 0);
    drawer.EndDrawing();
    // the check itself can see allocations
    TAllocationCount grown;
    // The 300 characters exceed the array left by the warm-up, so it has to grow; the temporary
    // string is the other allocation.
    drawer.ExtTextOut(0, 0, 0, nullptr, std::string(300, 'y').data(), 300);
    EXPECT_EQ(grown(), 2) << "the text and the larger advance array";
}

TEST(SteadyState, TabExpansionAllocatesAtMostOnce) {
    const std::string plain(200, 'a');
    std::string tabbed = "\tint x;\t// a comment long enough to live on the heap\t!";
    std::string buffer;
    {
        TAllocationCount count;
        ExpandTabsPow2(plain, 4, buffer);
        ExpandTabsAny(plain, 3, buffer);
        EXPECT_EQ(count(), 0) << "no tab: no copy";
    }
    {
        TAllocationCount count;
        ExpandTabsPow2(tabbed, 4, buffer);
        // Exactly one means that the buffer gets its full size before the text is written, not
        // piece by piece.
        EXPECT_EQ(count(), 1);
    }
    {
        TAllocationCount count;
        ExpandTabsAny(tabbed, 3, buffer);
        ExpandTabsPow2(tabbed, 4, buffer);
        EXPECT_EQ(count(), 0) << "the buffer is large enough now";
    }
    {
        TAllocationCount count;
        // Without a caller's buffer there is nothing to reuse, so the result costs one allocation
        // on each such call.
        std::string value = ExpandTabsAny(tabbed, 8);
        EXPECT_EQ(count(), 1);
    }
}
