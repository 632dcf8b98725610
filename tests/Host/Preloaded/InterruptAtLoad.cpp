// Loaded ahead of a program's own libraries, this stands for a Ctrl-C that is pressed while they load and start.

#include <csignal>

#include <unistd.h>

namespace {

[[gnu::constructor]] void interruptAsTheLibrariesStart()
{
    kill(getpid(), SIGINT);
}

} // namespace
