// SPDX-License-Identifier: MIT
// The start shared by the in-process benchmarks: Google Benchmark's flags,
// and the toolkit on its offscreen platform unless another is asked for.
#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// False when the command line holds flags that Google Benchmark does not know.
inline bool StartBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}
