#pragma once

#include "Model/SoundTrackInfo.h"
#include "Processors/SingleTrackProcessor.h"

#include <bit>

namespace Vantrel::Processors {

/// Rewrites every sample of an uncompressed track into another format, unit by unit. The formats follow from the two
/// descriptions: big-endian to little-endian integers, floats to integers, or integers to floats.
class SampleFormatConverter : public SingleTrackProcessor {
protected:
    /// Literals, all.
    struct Wording {
        const wchar_t* className;
        const wchar_t* unconnected;
        const wchar_t* unit;                ///< What the messages call a unit,
        const wchar_t* unitAtSentenceStart; ///< and how a sentence begins with that.
    };

    /// The source must have passed `enforceSampleLayout`.
    SampleFormatConverter(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                          const SoundTrackInfo_const_ptr& source, const Wording& wording);

    static void enforceSource(const SoundTrackInfo_const_ptr& source);
    static void enforceWholeBytes(std::uint32_t quantizationBits, const wchar_t* className);
    static void enforceSampleLayout(const SoundTrackInfo& source, const wchar_t* className);

    /// Ends a subclass's construction.
    void convertTo(SoundTrackInfo::SoundEssenceEncoding encoding, std::uint32_t quantizationBits);

    virtual void convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const = 0;

    /// A sample as it lies in memory.
    struct Format {
        SoundTrackInfo::SoundEssenceEncoding encoding;
        std::uint32_t width; ///< In bytes.

        std::endian floatOrder() const;
    };

    const Format m_from;
    Format m_to;

private:
    void write(DataIO::ElementUnit&& unit) final;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) final;

    const Wording m_wording;
    const std::uint32_t m_blockAlign;
};

} // namespace Vantrel::Processors
