#include "Kiv/XML/XMLManager.h"
#include "platform/IMF/XML/Reader.h"
#include "platform/XML/ParserHold.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

using ConfinedXML::ParserHold;
using namespace TestSupport;

// A rewrap reads and writes no XML, so the start-up applies the built-in settings without the parser, which costs a
// start some tens of millions of instructions. The first document of any reader starts it; it then runs until the
// library stops.
TEST(StartUp, StartsTheXMLParserWithTheFirstDocumentAndStopsItWithTheLibrary)
{
    const TempDirectory folder;
    const std::string file = folder.file("volume.xml");
    writeFile(file, "<VolumeIndex/>");
    const std::wstring path(file.begin(), file.end());
    const auto readers = {
        +[](const std::wstring&) { EXPECT_NE(Kiv::XML::XMLManager::createDocument(), nullptr); },
        +[](const std::wstring& path) { EXPECT_NO_THROW(IMF::SDK::XML::Document(path, L"VolumeIndex")); },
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
