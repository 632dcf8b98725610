/*
 * Opens the file as a media session, extracts its bit stream information once and derives both
 * seeds from that one XML text. The text is written out as it stands, then parsed back into a
 * model from which the asset information is made, so the second seed depends on the first. The
 * exit status is 0 when the steps ran through, 1 when one of them threw and 2 for a wrong number
 * of arguments.
 */
#include "fuzz/Support/FuzzInput.h"

#include "Handlers/AssetInfoHandler.h"
#include "Model/AssetInfo.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/IMediaAssetDescription.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MediaSession.h>
#include <Vantrel/MetadataExtractor.h>

#include <fstream>
#include <iostream>

// Writes the two descriptions of an OP1a file that hosts hand back, the media asset description and the asset
// information document, as seeds of the descriptions target: FILE DESCRIPTION ASSET-INFORMATION.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: description_seeds FILE DESCRIPTION ASSET-INFORMATION\n";
        return 2;
    }
    Fuzz::startLibrary();
    // The stream is a temporary, so the file is closed by the end of the statement.
    const auto write = [](const char* path, const unsigned char* data, std::size_t size) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    };
    try {
        Vantrel::JobDefinition job;
        Vantrel::FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        input.pushBackMediaFilePath(std::filesystem::absolute(argv[1]).wstring().c_str());
        const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);
        Vantrel::MetadataExtractor extractor;
        const unsigned char* xml = nullptr;
        std::size_t size = 0;
        const Vantrel::IMediaAssetDescription_ptr description =
            extractor.extractBitStreamInformation(*session, /*checkOnly=*/false);
        description->mediaAssetDescriptionXML(xml, size); // the description holds the text
        // Written before the conversion below, so DESCRIPTION can exist even when the program then
        // returns 1.
        write(argv[2], xml, size);
        const Vantrel::DataIO::QVBufferHolder assetInfo =
            Vantrel::AssetInfoHandler::assetInfoXML(*Vantrel::AssetInfoHandler::loadMediaAssetDescription(xml, size));
        write(argv[3], assetInfo.ptr(), assetInfo.size());
    } catch (...) {
        std::cerr << "no descriptions of " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
