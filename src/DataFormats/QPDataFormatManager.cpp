/*
 * Turns picture tracks into pairs of Pellion formats, and lists the uncompressed tracks that
 * Pellion can decode to or encode from. Both kinds of request take the same path: the compressed
 * track is looked up in an enumerator, then the format found drives a walk over its uncompressed
 * formats, and each suitable one becomes a copy of the given track with the values of that format.
 * Capability queries return these copies without duplicates, while the mappings keep the one offer
 * that matches the wanted track exactly and is closest to the codec.
 */
#include "DataFormats/QPDataFormatManager.h"

#include "DataFormats/Pellion/PictureFormats.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/ZuvoVCIDUtils.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"

#include <optional>
#include <set>
#include <vector>

namespace Vantrel::Processors {

namespace {

using Handler = PictureTrackInfoHandler;
using Pellion::Direction;
using Pellion::IDataFormat;
using Pellion::IDataFormatEnumerator;
using Pellion::QPResult;
using Pellion::QPSUCCEEDED;
using Format_ptr = UzoPtr<IDataFormat>;

// Holds the results of one successful mapping. The pointers are set once in the constructor, so
// the getters give the same objects for as long as the mapping lives.
class QPDataFormatMapping final : public IQPDataFormatMapping {
public:
    QPDataFormatMapping(Format_ptr compressed, Format_ptr uncompressed, PictureTrackInfo_ptr filledTarget)
        : m_compressedDataFormat(std::move(compressed)), m_uncompressedDataFormat(std::move(uncompressed)),
          m_filledTargetTrackInfo(std::move(filledTarget))
    {
    }

    Format_ptr compressedDataFormat() const override { return m_compressedDataFormat; }
    Format_ptr uncompressedDataFormat() const override { return m_uncompressedDataFormat; }
    PictureTrackInfo_ptr filledTargetTrackInfo() const override { return m_filledTargetTrackInfo; }

private:
    const Format_ptr m_compressedDataFormat;
    const Format_ptr m_uncompressedDataFormat;
    const PictureTrackInfo_ptr m_filledTargetTrackInfo;
};

void requireCompressed(const PictureTrackInfo& track, const wchar_t* role)
{
    if (!Handler::isCompressed(track))
        KIV_THROW(InvalidValue, role << L" picture track info is expected to be compressed");
}

void requireUncompressed(const PictureTrackInfo& track, const wchar_t* role)
{
    if (Handler::isCompressed(track))
        KIV_THROW(InvalidValue, role << L" picture track info is expected to be uncompressed");
}

// Gives a new enumerator that is never null: a failing result and a null pointer both throw
// `InvalidState`, so the callers use it without a check.
UzoPtr<IDataFormatEnumerator> createEnumerator()
{
    UzoPtr<IDataFormatEnumerator> enumerator;
    if (const UzoResult result =
            Utilities::uzoComponentFactory()->CreateComponent(Pellion::VornCompID_DataFormatEnumerator, nullptr,
                                                              IDataFormatEnumerator::iid, enumerator.outArgUntyped())) {
        KIV_THROW(InvalidState,
                  L"Failed to query Pellion's IDataFormatEnumerator interface object. UzoResult returned: " << result
                                                                                                            << L".");
    }
    if (!enumerator)
        KIV_THROW(InvalidState, L"Couldn't query Pellion's IDataFormatEnumerator interface object.");
    return enumerator;
}

// A standard outside the list becomes `kSignal_None`, which does not stop the search: the
// enumerator still gets it together with the vcid.
Pellion::SignalStandard signalStandardOf(const PictureTrackInfo& track)
{
    switch (Handler::signalStandard(track)) {
    case SignalStandard::kSS_525_60_I: return Pellion::kSignal_480i;
    case SignalStandard::kSS_525_60_P: return Pellion::kSignal_480p;
    case SignalStandard::kSS_625_50_I: return Pellion::kSignal_576i;
    case SignalStandard::kSS_625_50_P: return Pellion::kSignal_576p;
    case SignalStandard::kSS_1080_I: return Pellion::kSignal_1080i;
    case SignalStandard::kSS_1080_P: return Pellion::kSignal_1080p;
    case SignalStandard::kSS_720_P: return Pellion::kSignal_720p;
    default: return Pellion::kSignal_None;
    }
}

// Tries the vcid stored in the track first. Another is computed only if the stored one is 0 or
// finds nothing.
Format_ptr queryCompressedDF(const PictureTrackInfo& track)
{
    // Created outside the `try`, so a failure to get the enumerator still throws instead of
    // passing for an unknown format.
    const UzoPtr<IDataFormatEnumerator> enumerator = createEnumerator();
    try {
        Format_ptr format;
        const auto find = [&, signal = signalStandardOf(track)](std::uint32_t vcid) {
            return vcid != 0 && QPSUCCEEDED(enumerator->FindCompressedFormat(vcid, signal, format));
        };
        return find(track.m_vcid) || find(Utilities::Media::ZuvoVCIDUtils::computeVCID(track)) ? format : nullptr;
    } catch (const Exceptions::BaseException&) {
        // A track outside the numbering is none of Pellion's, and the search for a chain must go on to Kestrix.
        return nullptr;
    }
}

bool hasBottomFieldFirst(const PictureTrackInfo& track)
{
    // Standard-definition DV has, whatever its descriptor says.
    if (Handler::isDV(track) &&
        track.m_pictureEssenceEncoding != PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100)
        return true;
    // A 2 in either field swaps the order, and two swaps cancel out: topness 1 with dominance 2
    // gives true, topness 2 with dominance 2 gives false.
    return (track.m_sampledTopness == 2) != (track.m_fieldDominance == 2);
}

/// Pellion knows no field dominance. Its encoders take the first field first, and its decoders have one topness for
/// each format, so the dominance has to say which field the stream really begins with.
void settleFieldDominance(PictureTrackInfo& candidate, const PictureTrackInfo& original, Direction direction)
{
    if (candidate.m_frameLayout != MXF::SDK::Metadata::Structural::FRAME_LAYOUT_SEPARATE_FIELDS &&
        candidate.m_frameLayout != MXF::SDK::Metadata::Structural::FRAME_LAYOUT_MIXED_FIELDS)
        return;
    // When encoding this is false, and the dominance becomes 1. When decoding, an original that
    // begins with the bottom field gives dominance 2 to a candidate of topness 1, but dominance 1
    // to a candidate of topness 2, which begins with that field anyway.
    const bool secondFieldFirst =
        direction == Direction::Decode && hasBottomFieldFirst(original) != (candidate.m_sampledTopness == 2);
    candidate.m_fieldDominance = secondFieldFirst ? 2 : 1;
}

/// An uncompressed format of a codec, and the track that describes it.
struct Offer {
    Format_ptr format;
    PictureTrackInfo_ptr track;
};

// A default object is empty and complete, so a walk that could not start reads as "no match" and
// not as a failure.
struct Offers {
    std::vector<Offer> usable;
    bool complete = true; ///< False when Pellion failed before the end of its list.
};

/// The uncompressed side of `compressed`, each format as a copy of `original`.
Offers enumerateOffers(const IDataFormat& compressed, Direction direction, const PictureTrackInfo& original)
{
    // The walk hands this one object to each step, which puts the next format into it. An offer
    // that is kept therefore needs a clone.
    const auto format = Jovix::Uzo::createComponent<IDataFormat>(*Utilities::uzoComponentFactory(),
                                                                 Pellion::VornCompID_UncompressedDataFormat);
    const UzoPtr<IDataFormatEnumerator> enumerator = createEnumerator();
    PictureTrackInfo coded;
    if (!format || !queryCDFData(coded, compressed) || !QPSUCCEEDED(format->Reset()))
        return {};

    const bool decodes = direction == Direction::Decode;
    Offers offers;
    while (true) {
        const QPResult result = decodes ? enumerator->GetNextDestinationFormat(compressed, *format)
                                        : enumerator->GetNextSourceFormat(compressed, *format);
        if (!QPSUCCEEDED(result)) {
            // The end of the list also arrives as a result that is not a success, so it is told
            // apart from a real failure here.
            offers.complete = result == Pellion::QPError_End_Of_Iteration;
            return offers;
        }
        // Decoding may accept a conversion of the color space, depending on the original track.
        // Encoding takes only formats that share the color space of the compressed one.
        const bool colorsSuit = decodes ? colorspaceConversionAllowed(original, compressed, *format)
                                        : haveSameColorSpace(compressed, *format);
        // A new clone for each step keeps the values of a rejected format out of the next
        // candidate.
        const PictureTrackInfo_ptr candidate = original.clone();
        if (colorsSuit && fillUncompressedPictureTrackInfoCore(*candidate, *format, compressed, coded)) {
            // Has to follow the fill, because it reads the frame layout and topness of the
            // finished candidate.
            settleFieldDominance(*candidate, original, direction);
            offers.usable.push_back({format->Clone(), candidate});
        }
    }
}

/// Counts the conversions that a codec is spared with this format.
int closenessToCodec(const IDataFormat& uncompressed, const IDataFormat& compressed)
{
    const bool sameRaster =
        readParameter(uncompressed, Pellion::kRasterGeometryType) == Pellion::kRaster_FromCompressed;
    // Gives 0, 1 or 2: a format with the codec's raster but another color space counts 1.
    return int{sameRaster} + int{haveSameColorSpace(uncompressed, compressed)};
}

/// Of the formats that match `wanted` exactly, the first that is closest to the codec.
std::optional<Offer> chooseOffer(const IDataFormat& compressed, Direction direction, const PictureTrackInfo& source,
                                 const PictureTrackInfo& wanted)
{
    // `source` is only the template for the candidates; what they are compared with is `wanted`.
    const Offers offers = enumerateOffers(compressed, direction, source);
    // A walk that broke off may have missed the closest match, so no mapping is made from it. The
    // capability query, in contrast, reports what was found up to then.
    if (!offers.complete)
        KIV_THROW(InvalidState, (direction == Direction::Decode ? L"Destination" : L"Source")
                                    << L" UDF enumeration failed");

    std::optional<Offer> best;
    for (const Offer& offer : offers.usable) {
        // The strict comparison keeps the earlier format on a tie: three matching offers of
        // closeness 1, 2 and 2 give the second.
        if (Handler::computeUncompressedDistance(*offer.track, wanted) == 0 &&
            (!best || closenessToCodec(*offer.format, compressed) > closenessToCodec(*best->format, compressed)))
            best = offer;
    }
    return best;
}

QPDataFormatManager::Capabilities queryCapabilities(const PictureTrackInfo& compressedTrack, Direction direction)
{
    const Format_ptr compressed = queryCompressedDF(compressedTrack);
    if (!compressed)
        return {};

    const Offers offers = enumerateOffers(*compressed, direction, compressedTrack);
    QPDataFormatManager::Capabilities capabilities;
    std::set<std::uint64_t> fingerprints;
    for (const Offer& offer : offers.usable) {
        // Different formats can lead to the same track. Only the first with a given fingerprint is
        // listed, and the order of the walk is kept.
        if (fingerprints.insert(Handler::computeCRC(*offer.track)).second)
            capabilities.push_back(offer.track);
    }
    return capabilities;
}

} // namespace

QPDataFormatManager& QPDataFormatManager::instance()
{
    // Built on the first call; the language guarantees a single construction even if several
    // threads arrive at once.
    static QPDataFormatManager manager;
    return manager;
}

// The candidates are copies of the compressed source, and the target serves only for comparison.
// The filled track is the matching candidate itself, not the caller's target.
QPPictureMapping_ptr QPDataFormatManager::createDecodeMapping(const PictureTrackInfo& source,
                                                              const PictureTrackInfo& target) const
{
    requireCompressed(source, L"Source");
    requireUncompressed(target, L"Desired target");

    const Format_ptr compressed = queryCompressedDF(source);
    const auto offer = compressed ? chooseOffer(*compressed, Direction::Decode, source, target) : std::nullopt;
    if (!offer)
        return nullptr;

    // Done after the choice, so that neither this reset nor `fix` can influence the comparison
    // with the target.
    offer->track->m_framePreCharge = 0;
    Handler::fix(*offer->track, /*checkOnly=*/false);
    return std::make_unique<QPDataFormatMapping>(compressed, offer->format, offer->track);
}

// The source is both the template of the candidates and the track they have to match. The filled
// track describes the compressed side here, whereas for decoding it describes the uncompressed
// one.
QPPictureMapping_ptr QPDataFormatManager::createEncodeMapping(const PictureTrackInfo& source,
                                                              const PictureTrackInfo& target) const
{
    requireCompressed(target, L"Target");
    requireUncompressed(source, L"Source");

    const Format_ptr compressed = queryCompressedDF(target);
    const auto offer = compressed ? chooseOffer(*compressed, Direction::Encode, source, source) : std::nullopt;
    if (!offer)
        return nullptr;

    const PictureTrackInfo_ptr filled = source.clone();
    filled->m_pictureEssenceEncoding = target.m_pictureEssenceEncoding;
    // The walk has already read this data from the same format, as there would be no offer without
    // it.
    queryCDFData(*filled, *compressed);
    // Comes after the data of the compressed format is filled in, since the rectangles copied from
    // the source were made for the source's raster.
    clampRectangles(*filled);
    Handler::fix(*filled, /*checkOnly=*/false);
    return std::make_unique<QPDataFormatMapping>(compressed, offer->format, filled);
}

auto QPDataFormatManager::queryDecodeTargetCapabilities(const PictureTrackInfo& source) const -> Capabilities
{
    requireCompressed(source, L"Source");
    return queryCapabilities(source, Direction::Decode);
}

auto QPDataFormatManager::queryEncodeSourceCapabilities(const PictureTrackInfo& target) const -> Capabilities
{
    requireCompressed(target, L"Target");
    return queryCapabilities(target, Direction::Encode);
}

// Unlike the other queries, this does not demand a compressed track. A format that is found but
// whose data cannot be read throws `OperationNotAllowed` instead of giving null.
PictureTrackInfo_ptr QPDataFormatManager::queryNativeCompressedTrackInfo(const PictureTrackInfo& track) const
{
    const Format_ptr compressed = queryCompressedDF(track);
    if (!compressed)
        return nullptr;

    PictureTrackInfo_ptr native = track.clone();
    if (!queryCDFData(*native, *compressed))
        KIV_THROW(OperationNotAllowed, L"Filling picture track info from CDF failed.");
    clampRectangles(*native);
    return native;
}

// Any GOP length but 0 counts as long: 15 gives true, 0 gives false. An uncompressed format throws
// before the length is read.
bool QPDataFormatManager::isLongGOP(const IDataFormat& compressedFormat)
{
    if (readParameter(compressedFormat, Pellion::kIsCompressed) != 1)
        KIV_THROW(InvalidValue, L"Compressed DataFormat expected");
    return readParameter(compressedFormat, Pellion::kGOPLength) != 0;
}

} // namespace Vantrel::Processors
