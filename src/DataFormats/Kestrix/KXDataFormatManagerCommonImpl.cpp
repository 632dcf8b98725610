/*
 * Finds the transforms that can decode or encode a compressed track. The search has two stages.
 * First, under the singleton's lock, the track is turned into a query, by a preset for encoding or
 * by the derived class for decoding, and Kestrix answers with an operating point. Then, without
 * the lock, the operating point yields a codec profile and a provider, and the provider lists the
 * uncompressed formats it can pair with that profile. A stage that finds nothing gives an empty
 * result, while exceptions from the singleton or the presets pass through to the caller.
 */
#include "DataFormats/Kestrix/KXDataFormatManagerCommonImpl.h"

#include "DataFormats/Kestrix/KXDataFormatManagerSingleton.h"
#include "Kiv/Log.h"
#include "Utilities/Media/EncodingLabel.h"

namespace Vantrel::Processors {

namespace {

using namespace codecs;

NIBPtr<IKXNode> createCodecParameters(bool forEncode)
{
    if (forEncode)
        return kxnode(node_codec_encode);
    NIBPtr<IKXNode> parameters = kxnode(node_codec_decode);
    // Decoding is asked for without downscaling; the encoding node above needs no setting of its
    // own.
    kxnode_set<std::uint8_t>(parameters, cdec_downscaling_mode, downscaling_none);
    return parameters;
}

// Null has two causes: the operating point names no provider, which is logged here, or there is no
// master. A provider that is named but cannot be fetched throws instead. The profile serves only
// the log message.
ConstNIBPtr<IKXTransformProvider> providerOf(const IKXOperatingPoint& operatingPoint, bool forEncode,
                                             const ConstNIBPtr<IKXNode>& codecProfile)
{
    _uzoUID providerId{};
    if (operatingPoint.GetProviderID(forEncode, providerId) == UzoResult_OK)
        return KXDataFormatManagerSingleton::instance().queryProvider(providerId);

    VANTREL_LOG_ERROR(L"Failed to get codec provider (forEncode = " << (forEncode ? L"true" : L"false")
                                                                    << L") for the codec operating point: "
                                                                    << to_xml(codecProfile) << L".");
    return nullptr;
}

KXNodeList uncompressedFormatsOf(const IKXTransformProvider& provider, bool forEncode,
                                 const ConstNIBPtr<IKXNode>& codecProfile, const ConstNIBPtr<IKXNode>& codecParam)
{
    KXNodeList formats;
    // The question is put from the compressed side, which is the known one. It is the destination
    // when encoding and the source when decoding, and the answer lists formats for the opposite
    // end.
    const UzoResult result = forEncode ? provider.CheckDst(*codecProfile, codecParam.inArg(), formats)
                                       : provider.CheckSrc(*codecProfile, codecParam.inArg(), formats);
    if (result == UzoResult_OK)
        return formats;

    VANTREL_LOG_ERROR(L"Failed to query any capabilities from IKXTransformProvider for the codec operating point: \n"
                      L"Calling NIBPtr<codecs::IKXTransformProvider> -> "
                      << (forEncode ? L"CheckDst" : L"CheckSrc") << L"(codecProfile, codecParam, udfEnum.outArg ())\n"
                      << L"codecProfile:\n"
                      << to_xml(codecProfile) << L"\n\ncodecParam:\n"
                      << to_xml(codecParam) << L"\n\n.");
    // A new empty list is returned, so entries written before the failure are not passed on.
    return {};
}

KXTransformMappings mappingsOf(const IKXOperatingPoint& operatingPoint, bool forEncode)
{
    ConstNIBPtr<IKXNode> codecProfile;
    if (operatingPoint.GetCodecProfile(forEncode, codecProfile) != UzoResult_OK)
        return {};
    const ConstNIBPtr<IKXTransformProvider> provider = providerOf(operatingPoint, forEncode, codecProfile);
    if (!provider)
        return {};

    const ConstNIBPtr<IKXNode> codecParam = createCodecParameters(forEncode);
    KXTransformMappings mappings;
    // The provider, the parameters and the profile are shared, and only the format varies: three
    // formats give three mappings. The last two members swap with the direction, format then
    // profile for encoding, profile then format for decoding.
    for (const ConstNIBPtr<IKXNode>& format : uncompressedFormatsOf(*provider, forEncode, codecProfile, codecParam))
        mappings.push_back(
            {provider, codecParam, forEncode ? format : codecProfile, forEncode ? codecProfile : format});
    return mappings;
}

} // namespace

template <class TrackInfoType>
KXTransformMappings
KXDataFormatManagerCommonImpl<TrackInfoType>::createDFMCapabilities(const TrackInfoType& track, bool forEncode,
                                                                    std::wstring_view presetName) const
{
    // The lock is released when this call returns, so the provider is queried without holding up
    // other searches.
    const OperatingPoint_ptr operatingPoint = queryDFMOperatingPoint(track, forEncode, presetName);
    return operatingPoint ? mappingsOf(*operatingPoint, forEncode) : KXTransformMappings();
}

template <class TrackInfoType>
auto KXDataFormatManagerCommonImpl<TrackInfoType>::queryDFMOperatingPoint(const TrackInfoType& track, bool forEncode,
                                                                          std::wstring_view presetName) const
    -> OperatingPoint_ptr
{
    KXDataFormatManagerSingleton& kestrix = KXDataFormatManagerSingleton::instance();
    // The lock covers the check for a running Kestrix, the search and the preset table together.
    // The mutex is not recursive: an override called from here, such as
    // `initializeEncoderPresets`, must not start another search or it would block itself.
    const std::lock_guard lock(kestrix.dfmCS());
    if (kestrix.isNull())
        return nullptr;
    return forEncode ? queryDFMEncodeOperatingPoint(track, presetName) : queryDFMDecodeOperatingPoint(track);
}

template <class TrackInfoType>
auto KXDataFormatManagerCommonImpl<TrackInfoType>::queryDFMEncodeOperatingPoint(const TrackInfoType& track,
                                                                                std::wstring_view presetName) const
    -> OperatingPoint_ptr
{
    // Null if no group has the label's base, or if the group has no preset for this track. Kestrix
    // is then not asked.
    const auto preset = queryKXPreset(track, presetName);
    if (!preset)
        return nullptr;

    const NIBPtr<IKXNode> query = preset->createEncodeProfileQuery(track);
    OperatingPoint_ptr found;
    // Any result other than OK counts as not found. It is logged as information only, since a
    // track without an encoder is an ordinary outcome.
    if (KXDataFormatManagerSingleton::instance().forgeEncodeOP(preset->m_preset, *query, found) == UzoResult_OK)
        return found;

    VANTREL_LOG_INFO(L"Failed to retrieve KX-based encoder operating point"
                     << L"for the preset '" << preset->m_preset << L"' and query: " << to_xml(query) << L".");
    return nullptr;
}

template <class TrackInfoType>
auto KXDataFormatManagerCommonImpl<TrackInfoType>::queryDFMDecodeOperatingPoint(const TrackInfoType& track) const
    -> OperatingPoint_ptr
{
    // The derived class can veto the search with a null query, which ends it without a log entry.
    const NIBPtr<IKXNode> query = createDFMIdentifyQuery(track);
    if (!query)
        return nullptr;

    OperatingPoint_ptr found;
    if (KXDataFormatManagerSingleton::instance().identify(*query, found) == UzoResult_OK)
        return found;

    VANTREL_LOG_INFO(L"Failed to identify KX-based decoder operating point for the query: " << to_xml(query) << L".");
    return nullptr;
}

template <class TrackInfoType>
std::shared_ptr<const AbstractKXPreset<TrackInfoType>>
KXDataFormatManagerCommonImpl<TrackInfoType>::queryKXPreset(const TrackInfoType& track,
                                                            std::wstring_view presetName) const
{
    // Emptiness is the mark of a table not yet built, so an initialization that adds no presets is
    // repeated on the next search.
    if (m_presets.empty()) {
        // Built aside, so that a failure does not leave half a table for good.
        KXPresetMap<TrackInfoType> presets;
        initializeEncoderPresets(presets);
        m_presets = std::move(presets);
    }
    // Groups are keyed by the base of the label, so labels that share a base share a group, and
    // the track then selects the preset within it.
    const auto group = m_presets.find(Utilities::labelBase(presetName));
    return group == m_presets.end() ? nullptr : group->second.find(track);
}

// The member templates are defined only in this source file and the header declares these two
// instantiations extern. Another track type needs a line in both places.
template class KXDataFormatManagerCommonImpl<PictureTrackInfo>;
template class KXDataFormatManagerCommonImpl<SoundTrackInfo>;

} // namespace Vantrel::Processors
