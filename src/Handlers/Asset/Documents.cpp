#include "Handlers/AssetInfoHandler.h"

#include "Core/AdaptBuffer.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/GlobalUtils.h"
#include "Utilities/SchemaHelper.h"

#include <Vantrel/IMediaAssetDescription.h>

#include <string_view>
#include <vector>

namespace Vantrel {

namespace {

using Kiv::Utilities::StringHelper;
using Kiv::XML::DOMDocument_ptr;
using Kiv::XML::XMLManager;
using Kiv::XML::XMLSchemaDescriptors;
using Utilities::SchemaHelper;

constexpr const wchar_t* rootName = L"AssetInfo";
constexpr bool prettyPrint = true;

/// The tracks and the parts of compound tracks, in the order in which a document holds them.
std::vector<EssenceTrackInfo*> tracksAndParts(const AssetInfo& assetInfo)
{
    std::vector<EssenceTrackInfo*> all;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        all.push_back(track.get());
        if (const auto* compound = dynamic_cast<const CompoundTrackInfo*>(track.get()))
            all.insert(all.end(), {compound->m_pictureInfo.get(), compound->m_soundInfo.get()});
    }
    std::erase(all, nullptr);
    return all;
}

/// Adds to each picture the colour recommendation, which is derived by a rule and so unknown to the model.
class AssetInfoSerializerListener final : public Kiv::ISerializerListener {
public:
    explicit AssetInfoSerializerListener(const AssetInfo& assetInfo)
    {
        for (const EssenceTrackInfo* track : tracksAndParts(assetInfo)) {
            if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(track))
                m_colorRecs.push_back(PictureTrackInfoHandler::colorRec(*picture));
        }
    }

    void nodeAdded(Kiv::ISerializer& serializer, const wchar_t* name) override
    {
        if (std::wstring_view(name) == L"PictureExtensionBundle")
            serializer.appendNode(L"ColorRec", KIV_TEXT(m_colorRecs.at(m_bundlesSeen++)).c_str());
    }

private:
    std::vector<ColorRec> m_colorRecs;
    std::size_t m_bundlesSeen = 0;
};

void makeAbstract(PictureTrackInfo& track)
{
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_ABSTRACT;
    track.m_videoBitRate = track.m_maxBitRate = PictureTrackInfo::UNKNOWN_BITRATE;
    track.m_frameLayout = PictureTrackInfo::UNSET_FRAME_LAYOUT;
    track.m_storedWidth = track.m_sampledWidth = track.m_displayWidth = 0;
    track.m_storedHeight = track.m_sampledHeight = track.m_displayHeight = 0;
    track.m_displayAspectRatio = Core::RATIO_UNDEFINED;
    track.m_activeFormatDescriptor.reset();
    track.m_compressedData.emplace();
    track.m_pixelFormat.reset();
    track.m_cdciData.reset();
    track.m_rgbaData.reset();
    track.m_transferCharacteristic.reset();
    track.m_codingEquations.reset();
    track.m_colorPrimaries.reset();
}

void makeAbstract(SoundTrackInfo& track)
{
    track.m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_UNKNOWN;
    track.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_ABSTRACT;
    track.m_audioSamplingRate = 0;
    track.m_quantizationBits = 0;
    track.m_audioRefLevel.reset();
    track.m_waveData.reset();
    track.m_mpegAudioData.reset();
    track.m_aes3Data.reset();
}

void makeAbstract(DataTrackInfo& track)
{
    track.m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ABSTRACT;
    track.m_dataEssenceEncoding = DataTrackInfo::ASSETINFO_DATAESSENCEENCODING_ABSTRACT;
}

void makeAbstract(EssenceTrackInfo& track)
{
    track.m_framePreCharge.reset();
    track.m_sampleRate = 0;
    track.m_mediaFile.clear();
    if (auto* picture = dynamic_cast<PictureTrackInfo*>(&track))
        makeAbstract(*picture);
    else if (auto* sound = dynamic_cast<SoundTrackInfo*>(&track))
        makeAbstract(*sound);
    else if (auto* data = dynamic_cast<DataTrackInfo*>(&track))
        makeAbstract(*data);
}

/// A copy without what describes stored essence, of which a sequence of clips has no single one.
AssetInfo_ptr abstractionOf(const AssetInfo& sequence)
{
    AssetInfo_ptr copy = sequence.clone();
    copy->m_materialID.reset();
    copy->m_materialName.reset();
    copy->m_mediaContainer.reset();
    copy->m_mediaContainerGUID.reset();
    copy->m_taggedValues.clear();
    copy->m_sourceInfo.m_physicalSourceTracks.clear();
    for (EssenceTrackInfo* track : tracksAndParts(*copy))
        makeAbstract(*track);
    return copy;
}

DOMDocument_ptr transform(const unsigned char* data, std::size_t size, const char* stylesheetId,
                          const XMLSchemaDescriptors& resultSchemas)
{
    const unsigned char* stylesheet = nullptr;
    std::size_t stylesheetSize = 0;
    // A missing stylesheet stays empty, which fails the transform.
    Utilities::GlobalUtils::loadXPlatResource(stylesheetId, stylesheet, stylesheetSize);

    DOMDocument_ptr result = XMLManager::xsltTransform(data, size, stylesheet, stylesheetSize);
    XMLManager::validate(*result, resultSchemas);
    return result;
}

DataIO::QVBufferHolder derivedDocument(const AssetInfo& assetInfo, const char* stylesheetId,
                                       const XMLSchemaDescriptors& schemas)
{
    const DataIO::QVBufferHolder source = AssetInfoHandler::assetInfoXML(assetInfo);
    const DOMDocument_ptr document = transform(source.ptr(), source.size(), stylesheetId, schemas);
    const Kiv::DataIO::BufferHolder bytes = XMLManager::saveToBuffer(*document, prettyPrint);
    KIV_ENFORCE(!bytes.empty(), IOError, L"Could not serialize essence info XML document to memory.");
    return Core::adapt_buffer(bytes);
}

AssetInfo_ptr assetInfoOf(const xercesc::DOMDocument& document)
{
    const xercesc::DOMElement* root = Kiv::XML::XMLUtils::documentElement(document);
    if (!root)
        KIV_THROW(ParseError, L"Failed to load an AssetInfo from empty XML.");

    auto assetInfo = std::make_shared<AssetInfo>();
    assetInfo->load(*root);
    return assetInfo;
}

/// Throws `ParseError` where the host's description is no document of its schema: the failure of the document that the
/// transform makes would name an error at that one's lines, which the host never sees.
void refuseInvalidDescription(const unsigned char* data, std::size_t size)
{
    std::wstring failure;
    if (!XMLManager::loadFromMemory(data, size, SchemaHelper::mediaAssetDescriptionSchemaDescriptors(), &failure))
        KIV_THROW(ParseError, L"Errors occurred while validating XML. Check log for details. The media-asset "
                              L"description is not a document of MediaAssetDescription.xsd: "
                                  << failure);
}

std::wstring textOf(const unsigned char* data, std::size_t size)
{
    return data ? StringHelper::fromUTF8Lossy({reinterpret_cast<const char*>(data), size}) : std::wstring();
}

} // namespace

AssetInfo_ptr AssetInfoHandler::load(const unsigned char* data, std::size_t size)
{
    KIV_ENFORCE(data != nullptr || size == 0, InvalidValue,
                L"An asset-information document of " << size << L" bytes was given without its bytes.");
    std::wstring failure;
    const DOMDocument_ptr document =
        XMLManager::loadFromMemory(data, size, SchemaHelper::assetInfoSchemaDescriptors(), &failure);
    if (!document) {
        const std::string_view text = data ? std::string_view(reinterpret_cast<const char*>(data), size) : "";
        KIV_THROW(IOError, L"Failed to load AssetInfo from the following memory buffer: " << XMLManager::openingOf(text)
                                                                                          << L". " << failure);
    }
    return assetInfoOf(*document);
}

DataIO::QVBufferHolder AssetInfoHandler::assetInfoXML(const AssetInfo& assetInfo)
{
    const XMLSchemaDescriptors& schemas = SchemaHelper::assetInfoSchemaDescriptors();
    Kiv::XML::XercesXMLSerializer serializer(rootName, schemas);
    serializer.setListener(std::make_shared<AssetInfoSerializerListener>(assetInfo));
    assetInfo.store(serializer);
    XMLManager::validate(*serializer.document(), schemas);

    const Kiv::DataIO::BufferHolder bytes = XMLManager::saveToBuffer(*serializer.document(), prettyPrint);
    KIV_ENFORCE(!bytes.empty(), IOError, L"Could not serialize asset info XML document to memory.");
    return Core::adapt_buffer(bytes);
}

std::wstring AssetInfoHandler::assetInfoXMLString(const AssetInfo& assetInfo)
{
    const DataIO::QVBufferHolder bytes = assetInfoXML(assetInfo);
    return textOf(bytes.ptr(), bytes.size());
}

DataIO::QVBufferHolder AssetInfoHandler::essenceInfoXML(const AssetInfo& assetInfo)
{
    const bool isSequence = assetInfo.m_containerKind == AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET;
    const AssetInfo_const_ptr abstraction = isSequence ? abstractionOf(assetInfo) : nullptr;
    return derivedDocument(isSequence ? *abstraction : assetInfo, "IDR_ASSETINFO_TO_ESSENCEINFO_XSLT",
                           SchemaHelper::essenceInfoSchemaDescriptors());
}

DataIO::QVBufferHolder AssetInfoHandler::mediaAssetDescriptionXML(const AssetInfo& assetInfo)
{
    return derivedDocument(assetInfo, "IDR_ASSETINFO_TO_MEDIAASSETDESCRIPTION_XSLT",
                           SchemaHelper::mediaAssetDescriptionSchemaDescriptors());
}

AssetInfo_ptr AssetInfoHandler::loadMediaAssetDescription(const unsigned char* data, std::size_t size)
{
    // The bytes come from the host, which may hand over a length without the document.
    KIV_REQUIRE(data != nullptr || size == 0, InvalidValue,
                L"A media-asset description of " << size << L" bytes was given without its bytes.");
    const XMLSchemaDescriptors& schemas = SchemaHelper::assetInfoSchemaDescriptors();
    AssetInfo_ptr assetInfo;
    try {
        assetInfo = assetInfoOf(*transform(data, size, "IDR_MEDIAASSETDESCRIPTION_TO_ASSETINFO_XSLT", schemas));
    } catch (const Exceptions::ParseError&) {
        // Bytes that are no XML fail the transform itself, which reads them at the host's own lines.
        refuseInvalidDescription(data, size);
        throw;
    }

    // An asset that cannot be written again fails now, not in the middle of a job.
    Kiv::XML::XercesXMLSerializer trial(rootName, schemas);
    assetInfo->store(trial);
    return assetInfo;
}

AssetInfo_ptr AssetInfoHandler::mediaAssetDescriptionToAssetInfo(const IMediaAssetDescription& description)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    description.mediaAssetDescriptionXML(data, size);
    return loadMediaAssetDescription(data, size);
}

} // namespace Vantrel
