/*
 * Checks and completes a picture descriptor for the ARD/ZDF and RDD 9 deliveries. The signal
 * standard is taken from the input track where that tells one, and otherwise the value found in
 * the stream is merely checked. The profile rules then require certain properties to be zero and,
 * for RDD 9, hold the MPEG-2 coding parameters to their limits. A value that breaks a rule is
 * refused, while an absent signal standard or MPEG-2 parameter passes these checks.
 */
#include "Processors/Op1a/Customizers/PictureDescriptorRules.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <initializer_list>

namespace Vantrel::Processors::Op1a {

using namespace Structural;

namespace {

// The signal standards of a descriptor (ST 377-1)
constexpr std::uint8_t signalBT601 = 1;
constexpr std::uint8_t signalST274 = 4;
constexpr std::uint8_t signalST296 = 5;

// MPEG-2 profile and level indications
constexpr std::uint8_t mainProfileAtHighLevel = 0x44;
constexpr std::uint8_t mainProfileAtHigh1440Level = 0x46;
constexpr std::uint8_t profile422AtHighLevel = 0x82;

// An absent value is accepted, so callers that need the property to exist must check that
// themselves.
bool isAbsentOrOneOf(std::optional<std::uint8_t> value, std::initializer_list<std::uint8_t> allowed)
{
    return !value || std::find(allowed.begin(), allowed.end(), *value) != allowed.end();
}

[[noreturn]] void refuseInputSignal(const wchar_t* specification)
{
    KIV_THROW(InvalidFormat, L"SignalStandard of original input media is not compliant with the "
                                 << specification << L" specification.");
}

/// For an input whose signal tells nothing.
void checkFoundSignal(std::optional<std::uint8_t> found, std::initializer_list<std::uint8_t> allowed,
                      const wchar_t* specification)
{
    // The value can be dereferenced here, since an absent one has already passed the test.
    if (!isAbsentOrOneOf(found, allowed))
        refuseBitstreamValue(std::to_wstring(*found), L"property SignalStandard", specification);
}

void checkMaxGOPForRDD9(const MPEG2VideoDescriptor& descriptor, const Rational32& editRate)
{
    // The limit is 15 pictures at 29.97 and 12 at every other rate, so a GOP of 15 is refused at
    // 25.
    const std::uint16_t longestGOP = editRate == Core::RATE_2997 ? 15 : 12;
    // An absent property counts as 0 and so passes.
    if (const std::uint16_t size = descriptor.maxGOP().value_or(0); size > longestGOP)
        refuseBitstreamValue(std::to_wstring(size), L"property 'MaxGOP'", Specification::rdd9);
}

void checkBPictureCountForRDD9(const MPEG2VideoDescriptor& descriptor)
{
    constexpr std::uint16_t mostBPictures = 2;
    // Two B pictures pass and three are refused; an absent count is taken as 0.
    if (const std::uint16_t count = descriptor.bPictureCount().value_or(0); count > mostBPictures)
        refuseBitstreamValue(std::to_wstring(count), L"property 'bPictureCount'", Specification::rdd9);
}

void checkProfileAndLevelForRDD9(const MPEG2VideoDescriptor& descriptor)
{
    const std::optional<std::uint8_t> found = descriptor.profileAndLevel();
    // The value is reported in hexadecimal, to match the way these indications are written. The
    // plus sign makes it a number, not a character, in the stream.
    if (!isAbsentOrOneOf(found, {mainProfileAtHighLevel, mainProfileAtHigh1440Level, profile422AtHighLevel}))
        refuseBitstreamValue(KIV_TEXT(L"0x" << std::hex << +*found), L"property 'ProfileAndLevel'",
                             Specification::rdd9);
}

} // namespace

void PictureDescriptorRules::setDescriptorSignalStandardForHDFAndRDD9()
{
    constexpr const wchar_t* specification = L"ARD_ZDF_HDF or SMPTE RDD 9:2013";
    // The signal is derived from the input track, whereas the value found below comes from the
    // descriptor.
    const SignalStandard signal = PictureTrackInfoHandler::signalStandard(m_track);
    const std::optional<std::uint8_t> found = m_descriptor.signalStandard();
    // There are three outcomes: an SD input is refused, an HD input determines the code, and an
    // input that is neither leaves only the found value to be checked.
    if (isSDSignal(signal)) {
        refuseInputSignal(specification);
    } else if (isHDSignal(signal)) {
        // A 720p signal gives 5 and every other HD signal gives 4.
        const std::uint8_t code = signal == SignalStandard::kSS_720_P ? signalST296 : signalST274;
        // The code is passed both as the input's value and as the required one, because the signal
        // leaves no choice.
        m_properties.setDescriptorOptionalProperty(m_descriptor.signalStandard, L"SignalStandard", code, found, code);
    } else {
        checkFoundSignal(found, {signalST274, signalST296}, specification);
    }
}

void PictureDescriptorRules::setDescriptorSignalStandardForSDF()
{
    const SignalStandard signal = PictureTrackInfoHandler::signalStandard(m_track);
    const std::optional<std::uint8_t> found = m_descriptor.signalStandard();
    // Must be tested before the general SD test below, which would otherwise refuse these two
    // signals as well.
    if (signal == SignalStandard::kSS_625_50_I || signal == SignalStandard::kSS_625_50_P) {
        m_properties.setDescriptorOptionalProperty(m_descriptor.signalStandard, L"SignalStandard", signalBT601, found,
                                                   signalBT601);
    } else if (isSDSignal(signal) || isHDSignal(signal)) {
        refuseInputSignal(Specification::sdf);
    } else {
        // Nothing is written for an unknown signal, so an absent standard stays absent.
        checkFoundSignal(found, {signalBT601}, Specification::sdf);
    }
}

// Shared by HDF and SDF; apply() sets the signal standard before each call.
void PictureDescriptorRules::applyARDZDFProfile()
{
    m_properties.requireZero(m_descriptor.imageStartOffset, L"ImageStartOffset");
    m_properties.requireZero(m_descriptor.imageEndOffset, L"ImageEndOffset");
    // The padding bits belong to the CDCI type, so other descriptors are not asked for them.
    if (auto* cdci = dynamic_cast<CDCIEssenceDescriptor*>(&m_descriptor))
        m_properties.requireZero(cdci->paddingBits, L"PaddingBits");
}

void PictureDescriptorRules::applyRDD9Profile()
{
    auto* mpeg2 = dynamic_cast<MPEG2VideoDescriptor*>(&m_descriptor);
    // Checked before the first use below, as the cast gives null for any other kind of descriptor.
    KIV_ENFORCE(mpeg2 != nullptr, InvalidFormat, Specification::rdd9 << L" requires an MPEG-2 video descriptor.");
    m_properties.requireZero(mpeg2->paddingBits, L"PaddingBits");
    // The edit rate comes from the input track, and it selects the GOP limit.
    checkMaxGOPForRDD9(*mpeg2, m_track.m_editRate);
    checkBPictureCountForRDD9(*mpeg2);
    checkProfileAndLevelForRDD9(*mpeg2);
}

} // namespace Vantrel::Processors::Op1a
