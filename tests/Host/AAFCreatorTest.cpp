/*
 * Describes a generated DV50 clip through the library, builds an AAF file from the XML of that
 * description, and has two outside tools judge the result. mediainfo must recognise the format,
 * and a Python script must find the expected mobs by their class IDs, so no reader of the
 * library's own can hide a mistake of its writer.
 */
#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/AAFCreator.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/UserProductInfo.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace TestSupport;
using namespace Vantrel;

/// The mobs of an AAF file, by an independent reader: the class ID of each, and its name.
constexpr const char* listMobs = R"(
import olefile, struct, sys
f = olefile.OleFileIO(sys.argv[1])
for entry in f.listdir(storages=True, streams=False):
    if len(entry) == 3 and entry[:2] == ['Header-2', 'Content-3b03'] and entry[2].startswith('Mobs-1901{'):
        print(f.getclsid(entry))
)";

TEST(HostAAFCreator, MakesTheAAFOfAClipThatTheLibraryDescribed)
{
    HostJob job(op1aClip({.coding = ClipCoding::DV50, .frames = 25, .channels = 2}));
    MetadataExtractor extractor;
    extractor.setEventNotifier(&job, job.hangInterval);
    const IMediaAssetDescription_ptr description = extractor.extractBitStreamInformation(job.session(), false);
    // The call below fills in both. `xml` is a bare pointer that this test does not free, and
    // `description` stays in scope while the creator uses it.
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    description->mediaAssetDescriptionXML(xml, size);
    AAF::AAFCreator creator(xml, size, ProductInfo(testProduct()));
    const DataIO::QVBufferHolder aaf = creator.createAAF();

    const TempDirectory folder;
    const std::string path = folder.file("clip.aaf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tools open the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(aaf.ptr()), aaf.size());
    EXPECT_EQ(outputOf("mediainfo --Inform='General;%Format%' " + shellQuoted(path)), "AAF\n");
    // The master mob, a file mob for the picture and one for the sound, and the physical source.
    const std::string mobs = outputOf("/usr/bin/python3 -c " + shellQuoted(listMobs) + " " + shellQuoted(path));
    const auto count = [&](const std::string& classID) {
        std::size_t found = 0;
        for (std::size_t at = mobs.find(classID); at != std::string::npos; at = mobs.find(classID, at + 1))
            ++found;
        return found;
    };
    // The line break in the searched text ties the match to the end of a printed ID. File mobs and
    // the physical source share one class, hence 3, and the two sound channels add one mob, not
    // two.
    EXPECT_EQ(count("0D010101-0101-3600-060E-2B3402060101\n"), 1u) << mobs;
    EXPECT_EQ(count("0D010101-0101-3700-060E-2B3402060101\n"), 3u) << mobs;
}

} // namespace
