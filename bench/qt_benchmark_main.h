#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// main() for benchmarks of widgets: a QApplication (offscreen unless told otherwise) around
// Google Benchmark's run.
inline int runWidgetBenchmarks(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
