// The main of a benchmark that draws through Qt: the offscreen platform unless one is
// chosen, and an application of the given kind around the run.
#pragma once

#include <QtCore/QtGlobal>
#include <benchmark/benchmark.h>

template <typename TQtApplication> int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQtApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
