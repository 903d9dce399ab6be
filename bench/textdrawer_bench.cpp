// ExtTextOut of full source lines through the text drawer, on the headless and the Qt device
// contexts, with plain QPainter::drawText of the same lines as the yardstick.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editor/uTextDrawer.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/headless/HeadlessDeviceContext.h"
#include "platform/qt/QtDeviceContext.h"

// Heap allocations, reported per drawn line as the "allocs" counter.
static long GAllocations = 0;

void* operator new(std::size_t Size) {
    // Counts requests from the whole program that reach operator new; direct malloc calls inside
    // libraries are not seen.
    ++GAllocations;
    // malloc(0) may return null, which here would look like a failure, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(Size ? Size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
    // Goes through the single-object form, so an array is counted once.
    return operator new(Size);
}
void operator delete(void* P) noexcept {
    // Memory comes from malloc above, so each replaced delete must end in free.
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

namespace {

// Measures on the Qt screen context or the headless one, as the benchmark asks.
class TBenchBackend : public IBackend {
public:
    // Read whenever a screen context is asked for, so a benchmark sets it before it builds its
    // font and drawer.
    bool UseQt = false;
    std::unique_ptr<IWindowPeer> CreateWindowPeer(TWinControl*, const TCreateParams&) override {
        return nullptr;
    }
    std::unique_ptr<IDeviceContext> CreateScreenDC() override {
        if (UseQt)
            return CreateQtScreenDC();
        return std::make_unique<THeadlessDeviceContext>();
    }
};

TBenchBackend GBackend;

std::vector<std::string> SourceLines() {
    const char* samples[] = {
        "    local int i, Count; // the loop over every actor in the level and its owner",
        "    for (i = 0; i < Count; i++) { if (Actors[i] != None) Actors[i].Destroy(); }",
        "defaultproperties { DrawType=DT_Mesh; bHidden=False; Texture=Texture'Engine.S_Actor' }",
        "    // a comment line with \x93quotes\x94 and an \x80 sign from the 8-bit code page      "
        " ",
    };
    std::vector<std::string> lines;
    for (const char* s : samples) {
        std::string line = s;
        // Pads or cuts to exactly 120 bytes, so the length of the first line holds for them all
        // when items are counted.
        line.resize(120, ' ');
        lines.push_back(line);
    }
    return lines;
}

std::unique_ptr<TFont> EditorFont() {
    auto font = std::make_unique<TFont>();
    font->SetName("Courier New");
    // In the Windows font convention a negative height is the character height without internal
    // leading, here 13 pixels.
    font->SetHeight(-13);
    font->SetPitch(fpFixed);
    return font;
}

void DrawLines(benchmark::State& State, IDeviceContext& DC, TjyTextDrawer& Drawer) {
    const auto lines = SourceLines();
    int cell = Drawer.GetCharWidth(), height = Drawer.GetCharHeight();
    Drawer.BeginDrawing(&DC);
    size_t n = 0;
    // Taken after the lines are built and drawing has begun, so that set-up is not counted as cost
    // per line.
    long allocations = GAllocations;
    for (auto _ : State) {
        const std::string& line = lines[n++ % lines.size()];
        TRect r = Rect(0, 0, cell * int(line.size()), height);
        Drawer.SetStyle(n % 2 ? TFontStyles{fsBold} : TFontStyles{});
        Drawer.ExtTextOut(0, 0, ETO_OPAQUE, &r, line.data(), int(line.size()));
    }
    State.counters["allocs"] = double(GAllocations - allocations) / double(State.iterations());
    Drawer.EndDrawing();
    // An item is one character, 120 per iteration.
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(lines[0].size()));
}

void BM_ExtTextOut_Headless(benchmark::State& State) {
    GBackend.UseQt = false;
    auto font = EditorFont();
    TjyTextDrawer drawer({fsBold}, font.get());
    THeadlessDeviceContext dc;
    // The argument runs the benchmark twice, without and with recording, which separates the cost
    // of keeping the record.
    dc.Recording = State.range(0) != 0;
    DrawLines(State, dc, drawer);
    dc.ClearRecord();
}
BENCHMARK(BM_ExtTextOut_Headless)->Arg(0)->Arg(1)->ArgName("recording");

void BM_ExtTextOut_Qt(benchmark::State& State) {
    GBackend.UseQt = true;
    auto font = EditorFont();
    TjyTextDrawer drawer({fsBold}, font.get());
    // Locals are destroyed in reverse order, so the context goes before the painter and the
    // painter before the image it paints on.
    QImage image(1400, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtDeviceContext dc(&painter);
    DrawLines(State, dc, drawer);
}
BENCHMARK(BM_ExtTextOut_Qt);

// The yardstick: Qt lays the same lines out itself (no fixed cells).
void BM_QPainterDrawText(benchmark::State& State) {
    const auto lines = SourceLines();
    // Converted before the timed loop, so only clearing, layout and drawing are measured.
    std::vector<QString> texts;
    for (const auto& l : lines)
        texts.push_back(QString::fromLatin1(l.data(), qsizetype(l.size())));
    QImage image(1400, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TLogFont lf = LogFontOf(*EditorFont());
    lf.lfWeight = FW_BOLD;
    painter.setFont(QFontFromLogFont(lf));
    painter.setPen(Qt::black);
    size_t n = 0;
    for (auto _ : State) {
        const QString& text = texts[n++ % texts.size()];
        // Clears the row as the opaque rectangle does in the drawer's benchmarks. The text point
        // is a baseline, hence 12 and not 0.
        painter.fillRect(QRect(0, 0, 1400, 16), Qt::white);
        painter.drawText(QPointF(0, 12), text);
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(lines[0].size()));
}
BENCHMARK(BM_QPainterDrawText);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already set in the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IBackend* previous = SetBackend(&GBackend);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while the benchmark backend is still installed; the former one returns afterwards.
    FinalizeFontsInfoManager();
    SetBackend(previous);
    return 0;
}
