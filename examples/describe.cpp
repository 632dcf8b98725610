// Prints what a piece of media holds, as XML.

#include "ConsoleHost.h"

#include <Vantrel/IOFactory.h>
#include <Vantrel/MetadataExtractor.h>

#include <iostream>

using namespace Example;

namespace {

constexpr const char* usage = R"(usage: describe [--from KIND] [--settings FILE] [--wait MS] INPUT...

KIND is op1a (the default), opatom, sequence, imf or wave. INPUT is an OP1a or Wave file; for opatom, the clip's
AAF and every one of its atom files; for sequence, the composition's AAF and, if its clips are not where it says, a
map of where they lie; for imf, the package's composition and then its asset map.
)";

ExitStatus describe(const CommandLine& commandLine)
{
    // Declared first so that it is destroyed last, after the session, the extractor and the
    // description made below.
    const Library library(commandLine);

    Vantrel::JobDefinition job;
    commandLine.setUpInput(job);
    const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);

    ConsoleNotifier notifier;
    Vantrel::MetadataExtractor extractor;
    extractor.setEventNotifier(&notifier, commandLine.hangInterval());
    // Held in a variable up to the write below, since essenceInfoXML hands back a bare pointer and
    // a size, and nothing here copies the text.
    const Vantrel::IEssenceInfo_ptr essenceInfo = extractor.extract(*session, /*checkOnly=*/false);

    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    essenceInfo->essenceInfoXML(xml, size);
    // The flush comes before the test, so output that fails only when the buffer is emptied, as on
    // a full disk, also gives Failed.
    return std::cout.write(reinterpret_cast<const char*>(xml), size).flush() ? Completed : Failed;
}

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] { return describe(CommandLine(argc, argv, {"--from", "--settings", "--wait"})); });
}
