/*
 * Reconciles a sound descriptor with the input tracks that are multiplexed into it. Tracks are
 * collected first by appendTrack(), and updateGenericSoundDescriptor() then compares them, with
 * the first track as the reference. A reference value is written only if all tracks agree on it;
 * otherwise a warning is logged and the descriptor keeps its own. The update may run more than
 * once: a flag set at its end keeps labels from being appended again and warnings from being
 * repeated.
 */
#include "Processors/Op1a/Customizers/SoundAnalyzerCustomizerImpl.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Op1a/MXFUtilities/MultiChannelAudio.h"
#include "Processors/Op1a/Customizers/ChannelStatusNormalization.h"
#include "Utilities/Media/AES3Utils.h"
#include "Utilities/Media/Labels.h"

#include <algorithm>
#include <array>

namespace Vantrel::Processors::Op1a {

using namespace Structural;
using namespace MXF::SDK::Types::Literals;
namespace Labels = Utilities::EssenceUtilities::Labels;

namespace {

/// "The channels are described by multichannel-audio labels" (ST 2067-2).
constexpr MXF::SDK::Types::UniversalLabel imfChannelAssignment = "060e2b34.0401010d.04020210.04010000"_ul;

/// FixedChannelStatusData is an array of blocks of one size. A channel without channel status (such as a silent one
/// beside channels that have it) has no block, and takes a zeroed one, which its mode says not to use.
const MXF::SDK::Types::DataStream& storedBlock(const MXF::SDK::Types::DataStream& block)
{
    // Both objects are static because the function returns a reference, which must stay valid
    // after the call.
    static const std::array<std::uint8_t, Utilities::Media::AES3_CHANNEL_STATUS_DATA_SIZE> zeroes{};
    static const MXF::SDK::Types::DataStream none(zeroes);
    // An ordinary block is returned by reference, so the result must not outlive the argument.
    return block.size() == 0 ? none : block;
}

} // namespace

SoundAnalyzerCustomizerImpl::SoundAnalyzerCustomizerImpl(const AnalyzerCustomizerImpl& customizer,
                                                         std::shared_ptr<const MultiChannelAudioInfo> labels)
    : m_customizer(customizer), m_labels(std::move(labels))
{
}

// The order of the calls is kept, and it becomes the order of the channel status entries in the
// descriptor.
void SoundAnalyzerCustomizerImpl::appendTrack(SoundTrackInfo_const_ptr track)
{
    m_tracks.push_back(std::move(track));
}

void SoundAnalyzerCustomizerImpl::updateGenericSoundDescriptor(GenericSoundEssenceDescriptor& descriptor)
{
    // The rules below read the first track without a test of their own, and front() on an empty
    // vector is undefined.
    KIV_ENFORCE(!m_tracks.empty(), InvalidState, L"No input track feeds the sound track.");
    updateAudioRefLevel(descriptor);
    updateSoundEssenceCompression(descriptor);
    // An absent flag is refused just like a false one, since only a value of true passes the
    // comparison.
    if (m_customizer.applyARDZDFConstraint()) {
        KIV_ENFORCE(
            descriptor.locked() == true, InvalidValue,
            L"GenericSoundEssenceDescriptor shall have Locked/Unlocked set to '1' (Locked) to be compliant with "
            L"ARD_ZDF_HDF/SDF specification.");
    }
    updateReferenceValues(descriptor);
    // The labels are optional, and are added on the first run only, because a later run would
    // append them again.
    if (m_labels && !m_customized)
        Vantrel::Op1a::MXFUtilities::appendMultiChannelAudioInformation(descriptor, m_tracks, *m_labels);

    // Two separate tests and no else, so a descriptor that is of both types receives both updates.
    if (auto* wave = dynamic_cast<WAVEAudioEssenceDescriptor*>(&descriptor))
        updateWAVEEssenceDescriptor(*wave);
    if (auto* aes3 = dynamic_cast<AES3AudioEssenceDescriptor*>(&descriptor))
        updateAES3EssenceDescriptor(*aes3);
    // Set last, so that the whole first run can still warn. A run that ends in an exception does
    // not count as done.
    m_customized = true;
}

void SoundAnalyzerCustomizerImpl::updateAudioRefLevel(GenericSoundEssenceDescriptor& descriptor) const
{
    // If the first track has no level, nothing is written or logged, even where other tracks have
    // one.
    const std::optional<std::int8_t>& level = m_tracks.front()->m_audioRefLevel;
    if (!level)
        return;
    // A track without a level counts as different: -18, -18 and none gives the warning, and the
    // level is not written.
    if (std::ranges::all_of(m_tracks, [&](const auto& track) { return track->m_audioRefLevel == level; }))
        descriptor.audioRefLevel(level);
    else
        warn(L"Not all tracks multiplexed into the outgoing sound track in the MXFTargetProcessor have the same value "
             L"of Audio Ref Level, therefore it won't be preserved.");
}

void SoundAnalyzerCustomizerImpl::updateSoundEssenceCompression(GenericSoundEssenceDescriptor& descriptor) const
{
    // Only the first track is consulted; the others are not compared with it.
    const SoundTrackInfo::SoundEssenceEncoding encoding = m_tracks.front()->m_soundEssenceEncoding;
    // Dolby E replaces whatever label is there, whereas the uncompressed label below only fills a
    // gap.
    if (encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E)
        descriptor.soundEssenceCompression(Labels::DOLBY_E_SOUND_ESSENCE_CODING);
    if (encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED &&
        !descriptor.soundEssenceCompression())
        descriptor.soundEssenceCompression(Labels::SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL);
}

void SoundAnalyzerCustomizerImpl::updateReferenceValues(GenericSoundEssenceDescriptor& descriptor) const
{
    // A value is given unless it is absent or, for the quantization, 0.
    const auto carryOver = [this](auto SoundTrackInfo::*field, auto& property, const wchar_t* name) {
        // The member pointer is applied to the track and not to the shared pointer, as the leading
        // asterisk binds more tightly than the .* operator.
        const auto& reference = *m_tracks.front().*field;
        if (!reference)
            return;
        bool agreed = true;
        for (const SoundTrackInfo_const_ptr& track : m_tracks) {
            // The loop goes on after a difference, so there is one warning for each deviating
            // track: 24, 16 and 16 bits give two.
            if (*track.*field == reference)
                continue;
            agreed = false;
            warn(KIV_TEXT(L"Not all tracks appended to output sound track in MXFTargetProcessor have the same value of "
                          << name << L" therefore it won't be preserved."));
        }
        // On disagreement the property is not cleared, so a value from the analysis remains.
        if (agreed)
            property(reference);
    };
    carryOver(&SoundTrackInfo::m_referenceImageEditRate, descriptor.referenceImageEditRate,
              L"Reference Image Edit Rate");
    carryOver(&SoundTrackInfo::m_referenceAudioAlignmentLevel, descriptor.referenceAudioAlignmentLevel,
              L"Reference Audio Alignment Level");
    carryOver(&SoundTrackInfo::m_quantizationBits, descriptor.quantizationBits, L"Quantization Bits");
}

void SoundAnalyzerCustomizerImpl::updateWAVEEssenceDescriptor(WAVEAudioEssenceDescriptor& descriptor) const
{
    // Without the IMF constraint the channel assignment is left as it was found.
    if (m_customizer.applyIMFConstraint())
        descriptor.channelAssignment(imfChannelAssignment);
}

void SoundAnalyzerCustomizerImpl::updateAES3EssenceDescriptor(AES3AudioEssenceDescriptor& descriptor) const
{
    // Silent when the first track has no data, even if others do; the warning below is for a first
    // track that has it and another that lacks it.
    if (!m_tracks.front()->m_aes3Data)
        return;
    if (!std::ranges::all_of(m_tracks, [](const auto& track) { return track->m_aes3Data.has_value(); })) {
        warn(L"Not preserving AES3 data in output MXF OP1a sound track as not all assigned channels have it.");
        return;
    }

    // Cleared so that the input's data replaces the entries of the analysis or of an earlier run
    // instead of adding to them. This follows the checks, so the early returns leave the
    // descriptor untouched.
    descriptor.channelStatusMode.clear();
    descriptor.fixedChannelStatusData.clear();
    for (const SoundTrackInfo_const_ptr& track : m_tracks) {
        // A copy of its own, so the blocks referred to below live through the loops. The
        // normalisation applies to HDF alone, not to SDF.
        const AES3Data data =
            m_customizer.applyARDZDFHDFConstraint() ? normalizeAES3ForHDF(*track) : *track->m_aes3Data;
        for (const std::uint8_t mode : data.m_channelStatusModeVector)
            descriptor.channelStatusMode.append(mode);
        // An empty block still adds an entry, so later blocks keep their position: if the first of
        // two channels has none, the second one's block stays second.
        for (const MXF::SDK::Types::DataStream& block : data.m_fixedChannelStatusDataVector)
            descriptor.fixedChannelStatusData.append(storedBlock(block));
    }
}

void SoundAnalyzerCustomizerImpl::warn(const std::wstring& message) const
{
    // Later runs meet the same tracks and would log the same messages again.
    if (!m_customized)
        VANTREL_LOG_WARN(message);
}

} // namespace Vantrel::Processors::Op1a
