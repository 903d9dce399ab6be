// Copying the whole 50 MB sample to the desktop's clipboard (Qt's, on the offscreen
// platform), against a plain copy of the same bytes measured in the same run; and what a
// reader then pays for the text as Unicode text and for the block beside it.
//
// Counters of BM_CopyWholeText: memcpy_ms, one copy of the document's bytes into fresh
// memory; copy_over_memcpy, the copy's time over it.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "editor/kxCustomEdit.h"
#include "highlighters/UnrealScriptParser2.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/qt/QtClipboard.h"
#include "support/SampleSource.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

const char* const BlockMime = "application/x-qt-windows-mime;value=\"kxEdit Control Block Type\"";

struct TCopyEditor {
    // The headless backend measures the font; the clipboard is the desktop's.
    THeadlessBackend Backend;
    TQtClipboard Desktop{QClipboard::Clipboard};
    TUnrealScriptParser2 Parser{nullptr};
    TkxCustomEdit Edit{nullptr};
    TCopyEditor() {
        SetClipboard(&Desktop);
        Edit.SetHighLighter(&Parser);
        Edit.Lines()->LoadFromFile(Sample().Name());
        Edit.SetMaxUndo(0);
        Edit.SelectAll();
    }
};

TCopyEditor& Editor() {
    static TCopyEditor* editor = new TCopyEditor;
    return *editor;
}

// The yardstick: the document's bytes copied once into fresh memory.
double PlainCopySeconds(const std::string& Source) {
    auto start = TClock::now();
    std::unique_ptr<char[]> copy(new char[Source.size()]);
    std::memcpy(copy.get(), Source.data(), Source.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
    return SecondsSince(start);
}

void BM_CopyWholeText(benchmark::State& State) {
    TCopyEditor& e = Editor();
    const std::string source = e.Edit.GetSelText();
    double copy = 0, plain = 0;
    for (auto _ : State) {
        // The last copy goes first, as it goes when the user copies again.
        QGuiApplication::clipboard()->clear();
        plain += PlainCopySeconds(source);
        auto start = TClock::now();
        e.Edit.CopyToClipboard();
        double seconds = SecondsSince(start);
        State.SetIterationTime(seconds);
        copy += seconds;
    }
    double n = double(State.iterations());
    State.SetBytesProcessed(State.iterations() * int64_t(source.size()));
    State.counters["memcpy_ms"] = plain / n * 1e3;
    State.counters["copy_over_memcpy"] = copy / plain;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText() || !data->hasFormat(BlockMime))
        State.SkipWithError("the clipboard does not hold the text and its block");
}
BENCHMARK(BM_CopyWholeText)->UseManualTime()->Unit(benchmark::kMillisecond);

// What another program's paste costs this process: the text as UTF-8, or the block.
void BM_ReadCopiedText(benchmark::State& State) {
    TCopyEditor& e = Editor();
    e.Edit.CopyToClipboard();
    bool block = State.range(0) != 0;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    size_t size = 0;
    for (auto _ : State)
        size = size_t(data->data(block ? BlockMime : "text/plain").size());
    if (size < size_t(Sample().Bytes()) / 2)
        State.SkipWithError("the text is not all there");
    State.SetLabel(block ? "block" : "text/plain");
}
BENCHMARK(BM_ReadCopiedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
