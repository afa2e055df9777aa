#include <benchmark/benchmark.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // With DISPLAY unset the framework connects to display :0 anyway, which
    // may be another program's X server, and the run dies when that server
    // goes away. Nothing here needs a display: a name that never resolves
    // keeps the run to itself. A display that is named is used as given.
   #if defined(__linux__)
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        setenv ("DISPLAY", ":kestrum-benchmarks-have-no-display", 1);
   #endif

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
