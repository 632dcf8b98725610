// Starts the library and shuts it down again, and does nothing else: the benchmark measures the CPU time that every
// job pays for this on top of its work.

#include "CommandLine.h"
#include "ConsoleHost.h"

using namespace Example;

namespace {

constexpr const char* usage = R"(usage: startup [--settings FILE]

Starts the library and shuts it down.
)";

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        const Library library(CommandLine(argc, argv, {"--settings"}));
        return Completed;
    });
}
