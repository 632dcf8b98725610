#include "Kiv/XML/XMLManager.h"
#include "platform/IMF/XML/Reader.h"
#include "platform/XML/ParserHold.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using ConfinedXML::ParserHold;
using namespace TestSupport;

// A rewrap reads and writes no XML, so the start-up applies the built-in settings without the parser, which costs a
// start some tens of millions of instructions. The first document of any reader, on any thread, starts it; it then runs
// until the library stops.
TEST(StartUp, StartsTheXMLParserWithTheFirstDocumentAndStopsItWithTheLibrary)
{
    const TempDirectory folder;
    const std::string file = folder.file("volume.xml");
    writeFile(file, "<VolumeIndex/>");
    const std::wstring path(file.begin(), file.end());
    const auto readers = {
        +[](const std::wstring&) { EXPECT_NE(Kiv::XML::XMLManager::createDocument(), nullptr); },
        +[](const std::wstring& path) { EXPECT_NO_THROW(IMF::SDK::XML::Document(path, L"VolumeIndex")); },
        +[](const std::wstring& path) { // jobs on several threads at once, each the first
            std::vector<std::thread> jobs;
            for (int job = 0; job < 4; ++job)
                jobs.emplace_back([&path, job] {
                    if (job % 2)
                        EXPECT_NE(Kiv::XML::XMLManager::createDocument(), nullptr);
                    else
                        EXPECT_NO_THROW(IMF::SDK::XML::Document(path, L"VolumeIndex"));
                });
            for (std::thread& job : jobs)
                job.join();
        },
    };
    for (const auto read : readers) {
        stopLibrary();
        ASSERT_FALSE(ParserHold::running());
        startLibrary();
        EXPECT_FALSE(ParserHold::running());

        read(path);
        EXPECT_TRUE(ParserHold::running());
        stopLibrary();
        EXPECT_FALSE(ParserHold::running());
    }
    startLibrary();
}

} // namespace
