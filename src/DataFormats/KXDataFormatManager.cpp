/*
 * Finds Kestrix transforms for pictures: decoders, encoders, filters and color model conversions.
 * Codec lookups go through m_impl, which owns the preset table, while filters and color
 * conversions run between uncompressed formats and ask the providers of the realm directly. On
 * both paths describe() pairs each transform with tracks for its uncompressed side. The create
 * methods pick a pair that matches exactly and build a mapping from it; the query methods return
 * the tracks alone. The realm comes from a separate Kestrix singleton, which initialize() and
 * release() control.
 */
#include "DataFormats/KXDataFormatManager.h"

#include "DataFormats/Kestrix/EncodeTarget.h"
#include "DataFormats/Kestrix/KXDataFormatManagerCommonImpl.h"
#include "DataFormats/Kestrix/KXDataFormatManagerSingleton.h"
#include "DataFormats/Kestrix/PictureNodes.h"
#include "DataFormats/Kestrix/PicturePresets.h"
#include "DataFormats/Kestrix/UncompressedPictureTracks.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"

#include <optional>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using Handler = PictureTrackInfoHandler;
using Capability = KXTransformCapability<PictureTrackInfo>;
using CapabilityList = std::vector<Capability>;
using MappingSide = ConstNIBPtr<IKXNode> KXTransformMapping::*;

// Codec lookups use this one and take the uncompressed format as the codec offers it; only the
// conversions between uncompressed pictures ask for aligned rows.
constexpr KXTransformConfig asOffered{.m_alignedRowBytes = false};
constexpr KXTransformConfig withPaddedRows{.m_alignedRowBytes = true};

// `uncompressedSide` selects the node to describe: the target of a decoder or conversion, the
// source of an encoder. A transform gives one capability for each track described, so it may
// appear several times in the result, or not at all.
CapabilityList describe(const KXTransformMappings& mappings, MappingSide uncompressedSide,
                        const PictureTrackInfo& track, const KXTransformConfig& config)
{
    CapabilityList capabilities;
    for (const KXTransformMapping& mapping : mappings) {
        for (PictureTrackInfo_ptr& described : queryTransformMappingCaps(*(mapping.*uncompressedSide), track, config))
            capabilities.push_back({mapping, std::move(described)});
    }
    return capabilities;
}

/// Every transform between uncompressed pictures that takes the source with these parameters.
KXTransformMappings createConversionMappings(const PictureTrackInfo& source, const ConstNIBPtr<IKXNode>& parameters)
{
    // A source that cannot be expressed as an uncompressed node has no conversions, and the empty
    // result ends as a null mapping, not as an exception.
    const ConstNIBPtr<IKXNode> sourceNode = createUncompressedVideoKXNode(source);
    if (!sourceNode)
        return {};
    const NIBPtr<IKXRealmSB> realm = KXDataFormatManagerSingleton::instance().queryStreamBasedRealm();
    std::vector<ConstNIBPtr<IKXTransformProvider>> providers;
    // Both ends of the search are uncompressed video, which keeps codecs out. The realm is tested
    // first because the enumeration is called through it; without a realm, or when the enumeration
    // fails, there is simply nothing to offer.
    if (!realm || realm->EnumerateProviders(nib_encType_uvideo, nib_encType_uvideo, providers) != UzoResult_OK)
        return {};

    KXTransformMappings mappings;
    for (const ConstNIBPtr<IKXTransformProvider>& provider : providers) {
        KXNodeList targets;
        // A provider that refuses this source is skipped, and the remaining ones are still asked.
        if (provider->CheckSrc(*sourceNode, parameters.inArg(), targets) != UzoResult_OK)
            continue;
        // One provider may offer several targets. Each becomes a mapping of its own, with the same
        // source node and parameters.
        for (const ConstNIBPtr<IKXNode>& target : targets)
            mappings.push_back({provider, parameters, sourceNode, target});
    }
    return mappings;
}

CapabilityList queryFilterCapabilities(const PictureTrackInfo& source)
{
    // Passes no parameters, unlike the color model conversion, which has to tell the provider the
    // conversion type.
    return describe(createConversionMappings(source, nullptr), &KXTransformMapping::target, source, withPaddedRows);
}

CapabilityList queryColorModelConversionCapabilities(const PictureTrackInfo& source)
{
    // Without a pixel format the color rec stays NotSet, and the test below then offers no
    // conversion. The same happens for any color rec other than Rec601 and Rec709.
    const ColorRec colorRec = source.m_pixelFormat ? Handler::identifyColorRec(source) : ColorRec::NotSet;
    if (colorRec != ColorRec::Rec601 && colorRec != ColorRec::Rec709)
        return {};

    // The conversion type follows from the source alone: a Rec601 source asks for the 601
    // conversion, a Rec709 source for the 709 one. The target is compared only later, against the
    // capabilities found here.
    const NIBPtr<IKXNode> parameters = kxnode(node_color_conversion_v1);
    kxnode_set<kxfourcc_t>(parameters, ccv1_conversion_type,
                           colorRec == ColorRec::Rec601 ? color_conversion_601 : color_conversion_709);
    return describe(createConversionMappings(source, parameters), &KXTransformMapping::target, source, withPaddedRows);
}

/// What is merely close does not count: the chain has to add a conversion for it.
std::optional<Capability> findExactMatch(const CapabilityList& capabilities, const PictureTrackInfo& reference)
{
    // Among several capabilities at distance 0 the first one wins, so the order in which providers
    // and their targets are listed matters.
    for (const Capability& capability : capabilities) {
        if (Handler::computeUncompressedDistance(*capability.m_trackInfo, reference) == 0)
            return capability;
    }
    return std::nullopt;
}

/// The capability that produces `target`, with its track completed from the source.
std::optional<Capability> chooseTarget(const CapabilityList& capabilities, const PictureTrackInfo& source,
                                       const PictureTrackInfo& target)
{
    std::optional<Capability> chosen = findExactMatch(capabilities, target);
    if (chosen) {
        // Both steps come after the match, so they cannot influence which capability is chosen.
        // They work on the capability's own track, which the callers then put into the mapping in
        // place of the requested target.
        Handler::transformColorLevels(source, *chosen->m_trackInfo);
        Handler::fix(*chosen->m_trackInfo, /*checkOnly=*/false);
    }
    return chosen;
}

KXPictureMapping_ptr createConversionMapping(const CapabilityList& capabilities, const PictureTrackInfo& source,
                                             const PictureTrackInfo& target)
{
    std::optional<Capability> chosen = chooseTarget(capabilities, source, target);
    if (!chosen)
        return nullptr;
    // The chosen track may have padded rows, which the offered format has not.
    chosen->m_mapping.target = recreateDFNodeWithNewRowBytes(*chosen->m_mapping.target, *chosen->m_trackInfo);
    // Built only after the target node has been replaced, so that the node and the track in the
    // mapping agree on the row size.
    return makeDataFormatMapping(chosen->m_mapping, chosen->m_trackInfo);
}

// `operation` is the name of the calling method. Only successful lookups are logged, by the
// callers that deal with codecs.
void logFoundMapping(const wchar_t* operation, const KXTransformMapping& mapping)
{
    VANTREL_LOG_INFO(L"KXDataFormatManager::" << operation << L", found mapping:\nSource DataFormat:\n"
                                              << to_xml(mapping.source) << L"Target DataFormat:\n"
                                              << to_xml(mapping.target));
}

} // namespace

/// The part of the manager that deals with codecs, and so owns the preset table.
class KXDataFormatManagerImpl final : public KXDataFormatManagerCommonImpl<PictureTrackInfo> {
public:
    CapabilityList queryDecodeCapabilities(const PictureTrackInfo& source) const
    {
        return describe(createDFMCapabilities(source, /*forEncode=*/false, {}), &KXTransformMapping::target, source,
                        asOffered);
    }

    CapabilityList queryEncodeCapabilities(const PictureTrackInfo& target, std::wstring_view label) const
    {
        return describe(createDFMCapabilities(target, /*forEncode=*/true, label), &KXTransformMapping::source, target,
                        asOffered);
    }

private:
    void initializeEncoderPresets(KXPresetMap<PictureTrackInfo>& presets) const override
    {
        initializePicturePresets(presets);
    }

    NIBPtr<IKXNode> createDFMIdentifyQuery(const PictureTrackInfo& track) const override
    {
        return createPictureIdentifyQuery(track);
    }
};

KXDataFormatManager::KXDataFormatManager() : m_impl(std::make_unique<KXDataFormatManagerImpl>()) {}

// Has to stand below the definition of KXDataFormatManagerImpl, since destroying m_impl needs the
// complete type.
KXDataFormatManager::~KXDataFormatManager() = default;

KXDataFormatManager& KXDataFormatManager::instance()
{
    // Constructed on the first call, which C++ makes thread-safe for a local static, and then kept
    // until the program ends.
    static KXDataFormatManager manager;
    return manager;
}

void KXDataFormatManager::initialize()
{
    // Acts on the Kestrix singleton and changes no member of this manager. The filter and color
    // conversion lookups get their realm from that same singleton.
    KXDataFormatManagerSingleton::instance().initializeSingleton();
}

void KXDataFormatManager::release()
{
    KXDataFormatManagerSingleton::instance().releaseSingleton();
}

KXPictureMapping_ptr KXDataFormatManager::createDecodeMapping(const PictureTrackInfo& source,
                                                              const PictureTrackInfo& target) const
{
    // The mapping gets the chosen track rather than the caller's target: the two match at distance
    // 0, but the chosen one has also been completed from the source.
    const std::optional<Capability> chosen = chooseTarget(m_impl->queryDecodeCapabilities(source), source, target);
    if (!chosen)
        return nullptr;
    logFoundMapping(L"createDecodeMapping", chosen->m_mapping);
    return makeDataFormatMapping(chosen->m_mapping, chosen->m_trackInfo);
}

KXPictureMapping_ptr KXDataFormatManager::createEncodeMapping(const PictureTrackInfo& source,
                                                              const PictureTrackInfo& target,
                                                              std::wstring_view targetLabel) const
{
    // The target is completed first, because the encoder is looked up by the filled track together
    // with the label. The source then has to match the encoder's uncompressed side, and the
    // mapping carries the filled track.
    const PictureTrackInfo_ptr filled = fillEncodeTarget(source, target, targetLabel);
    const std::optional<Capability> chosen =
        findExactMatch(m_impl->queryEncodeCapabilities(*filled, targetLabel), source);
    if (!chosen)
        return nullptr;
    logFoundMapping(L"createEncodeMapping", chosen->m_mapping);
    return makeDataFormatMapping(chosen->m_mapping, filled);
}

KXPictureMapping_ptr KXDataFormatManager::createFilterMapping(const PictureTrackInfo& source,
                                                              const PictureTrackInfo& target) const
{
    // The source alone determines the candidates; the target only selects among them. The result
    // is null when none matches it exactly.
    return createConversionMapping(queryFilterCapabilities(source), source, target);
}

KXPictureMapping_ptr KXDataFormatManager::createColorModelConversionMapping(const PictureTrackInfo& source,
                                                                            const PictureTrackInfo& target) const
{
    return createConversionMapping(queryColorModelConversionCapabilities(source), source, target);
}

auto KXDataFormatManager::queryDecodeTargetCapabilities(const PictureTrackInfo& source) const -> Capabilities
{
    return tracksOf(m_impl->queryDecodeCapabilities(source));
}

auto KXDataFormatManager::queryEncodeSourceCapabilities(const PictureTrackInfo& target,
                                                        std::wstring_view targetLabel) const -> Capabilities
{
    // The target is used as given here, whereas createEncodeMapping first fills it from a source,
    // which this query does not have.
    return tracksOf(m_impl->queryEncodeCapabilities(target, targetLabel));
}

auto KXDataFormatManager::queryFilterTargetCapabilities(const PictureTrackInfo& source) const -> Capabilities
{
    return tracksOf(queryFilterCapabilities(source));
}

auto KXDataFormatManager::queryColorModelConversionTargetCapabilities(const PictureTrackInfo& source) const
    -> Capabilities
{
    return tracksOf(queryColorModelConversionCapabilities(source));
}

PictureTrackInfo_ptr KXDataFormatManager::queryNativeCompressedTrackInfo(const PictureTrackInfo& track) const
{
    // An encoder is found only by a label, so the decoders alone tell what Kestrix knows.
    if (m_impl->queryDecodeCapabilities(track).empty())
        return nullptr;

    // Works on a clone, so the caller's track stays as it is.
    PictureTrackInfo_ptr native = track.clone();
    // Reduces the track to its displayed picture: one stored as 1920x1088 with a display size of
    // 1920x1080 gets 1920x1080 as its stored and sampled size too.
    native->m_storedWidth = native->m_sampledWidth = track.m_displayWidth;
    native->m_storedHeight = native->m_sampledHeight = track.m_displayHeight;
    // With all sizes equal, an offset left over from the larger picture would push the sampled or
    // displayed area past the stored one.
    native->m_sampledXOffset = native->m_sampledYOffset = 0;
    native->m_displayXOffset = native->m_displayYOffset = 0;
    return native;
}

} // namespace Vantrel::Processors
