#include "platform/XML/ParserHold.h"

#include "platform/XML/Parsers.h"

#include <cstddef>
#include <mutex>

namespace ConfinedXML {
namespace {

// Nothing here has a destructor, because a host may drop its last hold while the process exits.
std::mutex g_mutex;
std::size_t g_holds = 0;
bool g_running = false;

} // namespace

ParserHold::ParserHold(Start start)
{
    const std::lock_guard lock(g_mutex);
    if (start == Start::now && !g_running) {
        parsers().start();
        g_running = true;
    }
    ++g_holds;
}

ParserHold::ParserHold(const ParserHold&) : ParserHold(Start::onFirstUse) {}

ParserHold::~ParserHold()
{
    const std::lock_guard lock(g_mutex);
    if (--g_holds == 0 && g_running) {
        parsers().stop();
        g_running = false;
    }
}

bool ParserHold::running()
{
    const std::lock_guard lock(g_mutex);
    return g_running;
}

} // namespace ConfinedXML
