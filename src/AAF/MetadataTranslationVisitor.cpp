/*
 * Fills the descriptor of a track's media from the track model. Each override first hands the
 * descriptor to the delegating base and then writes its own properties; as the classes are visited
 * from the root down, a more derived class can replace what a more general one wrote. The track is
 * only read. A figure that the track holds as an optional is written only if it has a value, and
 * the property otherwise keeps what it had. The free functions for sound write their part without
 * needing a visitor.
 */
#include "AAF/MetadataTranslationVisitor.h"

#include "Handlers/BoundsBoxConversion.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/AAF/Descriptors/PictureUtils.h"
#include "platform/AAF/PathUtils.h"
#include "platform/AAF/Types/Exceptions.h"

namespace Vantrel::AAF {

namespace Structural = MXF::SDK::Metadata::Structural;
using MXF::SDK::Templates::Rational32;
using Structural::Visitors::DelegateDescriptorVisitor;

namespace {

// Hands over numerator and denominator separately, so that a rate such as 30000/1001 passes
// without a detour through floating point.
Rational32 rateOf(const MXF::SDK::Templates::Rational<int>& rate)
{
    return {rate.numerator(), rate.denominator()};
}

// An empty value leaves the property untouched instead of clearing it, so what the descriptor
// already states survives. `Value` is deduced from both arguments and must be the same type in
// each; a rate, which has to be converted first, cannot go through here.
template <class Value, class Coder>
void setIfPresent(MXF::SDK::Metadata::Property<Value, Coder>& property, const std::optional<Value>& value)
{
    if (value)
        property(*value);
}

// Throws `InvalidType` rather than dropping the upper bits: 4294967295 passes, 4294967296 does
// not, where a cast alone would turn it into 0.
std::uint32_t fitting32Bits(std::uint64_t value)
{
    if (value > UINT32_MAX)
        KIV_THROW(InvalidType, L"Type size exceeded when converting from unsigned value.");
    return static_cast<std::uint32_t>(value);
}

// Casts to a reference, so a track of another kind ends in `std::bad_cast` and not in a null to
// test for. The picture visits thus depend on the descriptor's class fitting the kind of the
// track.
const PictureTrackInfo& pictureOf(const EssenceTrackInfo& track)
{
    return dynamic_cast<const PictureTrackInfo&>(track);
}

// Throws `std::bad_cast` for a track that is not sound, as `pictureOf` does for one that is not a
// picture.
const SoundTrackInfo& soundOf(const EssenceTrackInfo& track)
{
    return dynamic_cast<const SoundTrackInfo&>(track);
}

} // namespace

void translateReferenceLevels(const SoundTrackInfo& sound, Structural::GenericSoundEssenceDescriptor& descriptor)
{
    setIfPresent(descriptor.audioRefLevel, sound.m_audioRefLevel);
    // Tested here and not by `setIfPresent`, because the rate must first become a `Rational32`.
    if (sound.m_referenceImageEditRate)
        descriptor.referenceImageEditRate(rateOf(*sound.m_referenceImageEditRate));
    setIfPresent(descriptor.referenceAudioAlignmentLevel, sound.m_referenceAudioAlignmentLevel);
}

void translateWaveData(const SoundTrackInfo& sound, Structural::WAVEAudioEssenceDescriptor& descriptor)
{
    // The two figures come as a pair: without wave data neither is touched, and the descriptor
    // keeps its own.
    if (const auto& wave = sound.m_waveData) {
        descriptor.blockAlign(wave->m_blockAlign);
        descriptor.avgBps(wave->m_avgBytesPerSecond);
    }
}

void translateChannelStatus(const SoundTrackInfo& sound, Structural::AES3AudioEssenceDescriptor& descriptor)
{
    // Replaced, not appended to: an atom file's header is written more than once.
    if (const auto& aes3 = sound.m_aes3Data) {
        // Both lists come from the same AES3 data, so the modes and the fixed status bytes in the
        // descriptor stay in step.
        descriptor.channelStatusMode.assign(aes3->m_channelStatusModeVector);
        descriptor.fixedChannelStatusData.assign(aes3->m_fixedChannelStatusDataVector);
    }
}

void MetadataTranslationVisitor::visit(Structural::FileDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    // For sound this rate may not be the last word: the visit of the sound class, which comes
    // later, can replace it with the audio sampling rate.
    descriptor.sampleRate(rateOf(m_track.m_sampleRate));
    // A track without a media file gets no locator, but its sample rate is already written by
    // then.
    if (m_track.m_mediaFile.empty())
        return;
    // A path that cannot be expressed as a URL costs only the locator: the failure is logged and
    // the translation goes on. Exceptions outside the `BaseException` family still reach the
    // caller.
    try {
        Moravel14::Zuvo::Generic::Descriptors::addLocator(
            descriptor, Moravel14::Zuvo::Generic::PathUtils::convertToURL(m_track.m_mediaFile));
    } catch (const Moravel14::Zuvo::Generic::Exceptions::BaseException&) {
        VANTREL_LOG_WARN(L"Can't convert given MediaFile (" << m_track.m_mediaFile
                                                            << L") to URL. Not adding Network Locator.");
    }
}

// Must run after the visit of `FileDescriptor`, whose sample rate it corrects. With sound of
// 48000/1 beside pictures of 25/1, that visit writes 25/1 and this one replaces it with 48000/1;
// if the two rates agree part for part, the value written before stands.
void MetadataTranslationVisitor::visit(Structural::GenericSoundEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const SoundTrackInfo& sound = soundOf(m_track);
    descriptor.audioSamplingRate(rateOf(sound.m_audioSamplingRate));
    descriptor.channelCount(sound.m_channelsCount);
    descriptor.quantizationBits(sound.m_quantizationBits);
    translateReferenceLevels(sound, descriptor);
    // A file of sound counts in samples, whatever the rate of the pictures beside it.
    if (sound.m_audioSamplingRate.numerator() != sound.m_sampleRate.numerator() ||
        sound.m_audioSamplingRate.denominator() != sound.m_sampleRate.denominator())
        descriptor.sampleRate(rateOf(sound.m_audioSamplingRate));
}

void MetadataTranslationVisitor::visit(Structural::WAVEAudioEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    translateWaveData(soundOf(m_track), descriptor);
}

void MetadataTranslationVisitor::visit(Structural::AES3AudioEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    translateChannelStatus(soundOf(m_track), descriptor);
}

void MetadataTranslationVisitor::visit(Structural::MPEGAudioDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    // Two things may be missing, the MPEG data as a whole and the bit rate in it; the second is
    // looked at only once the first is there.
    if (const auto& mpeg = soundOf(m_track).m_mpegAudioData; mpeg && mpeg->m_mpegAudioBitrate)
        descriptor.mpegAudioBitRate(*mpeg->m_mpegAudioBitrate);
}

void MetadataTranslationVisitor::visit(Structural::GenericPictureEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& picture = pictureOf(m_track);
    descriptor.aspectRatio(
        Rational32(picture.m_displayAspectRatio.numerator(), picture.m_displayAspectRatio.denominator()));
    using Moravel14::Zuvo::Generic::Descriptors::toStored;
    // A box is converted in two steps, from the model's form to the layer's bounds box and from
    // there to the stored form. A box that the track lacks is not written as an empty one, so the
    // descriptor's own remains.
    if (picture.m_sourceBox)
        descriptor.zuvoSourceBox(toStored(to_MoravelBoundsBox(*picture.m_sourceBox)));
    if (picture.m_validBox)
        descriptor.zuvoValidBox(toStored(to_MoravelBoundsBox(*picture.m_validBox)));
    if (picture.m_essenceBox)
        descriptor.zuvoEssenceBox(toStored(to_MoravelBoundsBox(*picture.m_essenceBox)));

    // The display, sampled and stored rectangles are plain numbers in the track and are written
    // whatever they hold, zeros included. They must therefore be filled in before the visit, or
    // they overwrite good values in the descriptor.
    descriptor.displayHeight(picture.m_displayHeight);
    descriptor.displayWidth(picture.m_displayWidth);
    descriptor.displayXOffset(picture.m_displayXOffset);
    descriptor.displayYOffset(picture.m_displayYOffset);
    setIfPresent(descriptor.fieldDominance, picture.m_fieldDominance);
    descriptor.frameLayout(picture.m_frameLayout);
    descriptor.sampledHeight(picture.m_sampledHeight);
    descriptor.sampledWidth(picture.m_sampledWidth);
    descriptor.sampledXOffset(picture.m_sampledXOffset);
    descriptor.sampledYOffset(picture.m_sampledYOffset);
    setIfPresent(descriptor.signalStandard, picture.m_signalStandard);
    descriptor.storedHeight(picture.m_storedHeight);
    descriptor.storedWidth(picture.m_storedWidth);
    setIfPresent(descriptor.activeWidth, picture.m_activeWidth);
    setIfPresent(descriptor.activeHeight, picture.m_activeHeight);
    setIfPresent(descriptor.activeXOffset, picture.m_activeXOffset);
    setIfPresent(descriptor.activeYOffset, picture.m_activeYOffset);
    setIfPresent(descriptor.activeFormatDescriptor, picture.m_activeFormatDescriptor);
    descriptor.alternativeCenterCuts.assign(picture.m_alternativeCenterCuts);
    setIfPresent(descriptor.captureGamma, picture.m_transferCharacteristic);
    setIfPresent(descriptor.codingEquations, picture.m_codingEquations);
    setIfPresent(descriptor.colorPrimaries, picture.m_colorPrimaries);
    // The line map goes out as exactly two entries, in the track's order.
    descriptor.videoLineMap.assign({picture.m_videoLineMap[0], picture.m_videoLineMap[1]});
    setIfPresent(descriptor.alphaTransparency, picture.m_alphaTransparency);
    setIfPresent(descriptor.zuvoAlphaPremultiplied, picture.m_alphaPremultiplied);

    // The bit rates of AVC belong to its sub-descriptor, so they are written to each one linked,
    // and a descriptor without any is passed over. A rate beyond 32 bits throws here, after the
    // properties above have been written.
    for (Structural::AVCSubDescriptor* avc : descriptor.linkedSubDescriptors.ofClass<Structural::AVCSubDescriptor>()) {
        avc->avcAverageBitrate(fitting32Bits(picture.m_videoBitRate));
        avc->avcMaximumBitrate(fitting32Bits(picture.m_maxBitRate));
    }
}

void MetadataTranslationVisitor::visit(Structural::CDCIEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& picture = pictureOf(m_track);
    // Depth and subsampling depend on the compressed data, the siting and reference levels on the
    // CDCI data; either group may be there without the other.
    if (const auto& compressed = picture.m_compressedData) {
        descriptor.componentDepth(compressed->m_componentDepth);
        descriptor.horizontalSubsampling(compressed->m_horizontalSubSampling);
        descriptor.verticalSubsampling(compressed->m_verticalSubsampling);
    }
    if (const auto& cdci = picture.m_cdciData) {
        setIfPresent(descriptor.colorSiting, cdci->m_colorSiting);
        setIfPresent(descriptor.blackRefLevel, cdci->m_blackRefLevel);
        setIfPresent(descriptor.whiteRefLevel, cdci->m_whiteRefLevel);
        setIfPresent(descriptor.colorRange, cdci->m_colorRange);
    }
}

void MetadataTranslationVisitor::visit(Structural::MPEG2VideoDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    descriptor.bitRate(static_cast<std::uint32_t>(pictureOf(m_track).m_videoBitRate));
}

void MetadataTranslationVisitor::visit(Structural::RGBAEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& picture = pictureOf(m_track);
    if (const auto& compressed = picture.m_compressedData) {
        const auto depth = static_cast<std::uint8_t>(compressed->m_componentDepth);
        // One depth serves the three components: a depth of 10 gives R, G and B of 10 bits each,
        // at positions 0 to 2. Without compressed data the depth is unknown, and the descriptor's
        // layout is left alone.
        MXF::SDK::Types::RGBALayout layout;
        layout.set(0, 'R', depth);
        layout.set(1, 'G', depth);
        layout.set(2, 'B', depth);
        descriptor.pixelLayout(layout);
    }
    if (const auto& rgba = picture.m_rgbaData) {
        setIfPresent(descriptor.componentMinRef, rgba->m_componentMinRef);
        setIfPresent(descriptor.componentMaxRef, rgba->m_componentMaxRef);
        setIfPresent(descriptor.alphaMinRef, rgba->m_alphaMinRef);
        setIfPresent(descriptor.alphaMaxRef, rgba->m_alphaMaxRef);
    }
}

} // namespace Vantrel::AAF
