/*
 * Keeps one file-wide hold on the parser, filled by initialize.
 */
#include "platform/IMF/Runtime.h"

#include "platform/XML/ParserHold.h"

#include <optional>

namespace IMF::SDK {
namespace {

std::optional<ConfinedXML::ParserHold> g_parser;

} // namespace

void initialize()
{
    // Emplacing again would drop the current hold first.
    if (!g_parser)
        g_parser.emplace(ConfinedXML::ParserHold::Start::onFirstUse);
}

void uninitialize()
{
    g_parser.reset();
}

std::wstring loggerName()
{
    return L"IMFSDK";
}

} // namespace IMF::SDK
