/*
 * Decodes and encodes again the units before the first IDR picture of an AVC stream, and passes on
 * the rest. GopCloser holds back the first units to measure their size, then feeds them to a
 * Recoder, whose decoder returns pictures through frame() and so drives the encoder. Meanwhile
 * ParameterSets gathers the sets seen so far. The first IDR picture drains the Recoder, gets those
 * sets in front if it lacks its own, and switches to plain copying for good.
 */
#include "platform/Codecs/Picture/GopCloser.h"

#include "platform/Codecs/Picture/AvcUnits.h"
#include "platform/Codecs/Picture/LibavPictures.h"
#include "platform/MXF/Essence/AVC/AVCBitSliceReader.h"
#include "platform/MXF/Essence/AVC/ParameterSets.h"

#include <algorithm>
#include <map>
#include <vector>

namespace codecs {
namespace {

namespace AVC = MXF::SDK::Essence::MPEG::AVC;
using Unit = std::vector<std::uint8_t>;

/// The parameter sets that a stream has sent so far. The new start replaces them in a decoder, so they must come again.
class ParameterSets {
public:
    /// Whether the unit brought both kinds.
    bool learnFrom(Bytes unit)
    {
        bool sequence = false, picture = false;
        visitUpToFirstSlice(unit, [&](NalUnitType type, Bytes nal) {
            if (type == NalUnitType::SequenceParameterSet) {
                auto reader = readerOf(nal);
                m_sequence = AVC::SequenceParameterSet::load(reader);
                // Stored as sent, with the NAL header byte and any emulation prevention, so that
                // it can be copied back unchanged. A set that comes again under the same id
                // replaces the earlier one.
                m_sets[{type, m_sequence->seq_parameter_set_id}].assign(nal.begin(), nal.end());
                sequence = true;
            } else if (type == NalUnitType::PictureParameterSet) {
                // The id is the first code in a picture parameter set, so the rest need not be
                // parsed.
                m_sets[{type, readerOf(nal).readExpGolomb()}].assign(nal.begin(), nal.end());
                picture = true;
            }
        });
        return sequence && picture;
    }

    const AVC::SequenceParameterSet& sequence() const
    {
        if (!m_sequence)
            throw CodecError("The stream does not start with a sequence parameter set.");
        return *m_sequence;
    }

    /// `unit` with all sets in front, behind its access unit delimiter if it has one.
    Unit insertedInto(Bytes unit) const
    {
        // Stays 0 without a delimiter. A start code of 4 bytes and a delimiter of 2 give 6, so the
        // sets go in before the next start code.
        std::size_t place = 0;
        visitUpToFirstSlice(unit, [&](NalUnitType type, Bytes nal) {
            if (type == NalUnitType::AccessUnitDelimiter)
                place = nal.data() + nal.size() - unit.data();
        });
        Unit result(unit.begin(), unit.begin() + place);
        for (const auto& [id, nal] : m_sets) {
            result.insert(result.end(), {0, 0, 0, 1});
            result.insert(result.end(), nal.begin(), nal.end());
        }
        result.insert(result.end(), unit.begin() + place, unit.end());
        return result;
    }

private:
    static AVC::AVCBitSliceReader readerOf(Bytes nal)
    {
        return AVC::AVCBitSliceReader(MXF::SDK::DataIO::Slice::copyOf(nal.subspan(1)));
    }

    std::optional<AVC::SequenceParameterSet> m_sequence;
    std::map<std::pair<NalUnitType, std::uint32_t>, Unit> m_sets;
};

/// Hands on what the encoder makes, but not its release of the picture: that is a decoded one, not the unit.
class EncoderOutput final : public UnitOutput {
public:
    explicit EncoderOutput(UnitOutput& output) : m_output(output) {}

    MutableBytes allocate(std::size_t size) override { return m_output.allocate(size); }
    void commit(std::size_t used) override { m_output.commit(used); }

private:
    UnitOutput& m_output;
};

/// Decodes units and codes their pictures again, like the stream that they come from.
class Recoder final : private PictureSink {
public:
    Recoder(AVC::SequenceParameterSet sequence, std::size_t meanUnitSize, unsigned threads)
        : m_sequence(std::move(sequence)), m_meanUnitSize(meanUnitSize), m_threads(threads),
          m_decoder(createLongGopDecoder({PictureCodec::AvcLongGop}, threads))
    {
    }

    void recode(Bytes unit, UnitOutput& output)
    {
        // The decoder calls frame(), which has no parameter for the output, so the target of the
        // current call must be set before decoding.
        m_output = &output;
        m_decoder->decode(unit, *this);
    }

    void drain(UnitOutput& output)
    {
        m_output = &output;
        // The decoder goes first: the pictures it still holds must reach the encoder before that
        // is emptied.
        m_decoder->drain(*this);
        m_encoder->drain(output);
    }

private:
    void frame(const Pixels::ImageView& image, Pixels::Scan signalled) override
    {
        // Raster, layout and scan are known only from a decoded picture, so the first one opens
        // the encoder and its scan holds for all that follow.
        if (!m_encoder)
            openEncoder(image, signalled);
        EncoderOutput output(*m_output);
        m_encoder->encode(Pixels::Picture::woven(image, m_format.scan), m_pictureCount++, output);
    }

    void fields(const Pixels::ImageView&, const Pixels::ImageView&) override
    {
        throw CodecError("An AVC decoder gave separate fields.");
    }

    void openEncoder(const Pixels::ImageView& image, Pixels::Scan scan)
    {
        constexpr std::uint8_t baselineProfile = 66;
        constexpr double minBitRate = 100e3, maxBitRate = 2e9;
        const AVC::VUIParameters& vui = m_sequence.vui;
        const Pixels::OrderTraits& traits = image.layout.traits();
        // The bounds keep time_scale and twice num_units_in_tick within 31 bits, as the signed
        // rate needs.
        const bool timed = vui.num_units_in_tick != 0 && vui.num_units_in_tick < 1 << 30 && vui.time_scale != 0 &&
                           vui.time_scale < 1u << 31;

        m_format.variant = m_sequence.profile_idc == baselineProfile ? Variant::ConstrainedBaseline : Variant::None;
        m_format.sampling = {traits.model, image.layout.depth(), traits.horizontalSubsampling,
                             traits.verticalSubsampling};
        m_format.width = image.width;
        m_format.height = image.height;
        m_format.scan = scan;
        // A tick lasts one field, so a frame takes two: 60000 and 1001 give 60000/2002, or 29.97.
        // Without usable timing 25 is assumed.
        m_format.rate = timed ? FrameRate(static_cast<std::int32_t>(vui.time_scale),
                                          static_cast<std::int32_t>(2 * vui.num_units_in_tick))
                              : FrameRate(25);
        // A mean of 50,000 bytes at 25 frames a second measures 10 Mbit/s, and the headroom makes
        // it 20. The upper limit of 2e9 also fits the int to which the encoder casts the rate.
        const double measured = 8.0 * m_meanUnitSize * m_format.rate.toDouble();
        m_format.bitRate = static_cast<std::uint32_t>(
            std::clamp(vui.maximumBitRate != 0 ? vui.maximumBitRate : headroom * measured, minBitRate, maxBitRate));
        m_format.color = {vui.colour_primaries, vui.transfer_characteristics, vui.matrix_coefficients,
                          vui.video_full_range_flag};
        // idrFrequency is left at 0, so the encoder makes closed GOPs.
        m_encoder = createAvcLongGopEncoder(m_format, m_threads);
    }

    /// A second generation needs more bits for the same look; a stream that states its limit gets that instead.
    static constexpr double headroom = 2;

    const AVC::SequenceParameterSet m_sequence;
    const std::size_t m_meanUnitSize;
    const unsigned m_threads;
    const PictureDecoder_ptr m_decoder;
    PictureEncoder_ptr m_encoder;
    CodedPictureFormat m_format{PictureCodec::AvcLongGop};
    std::uint64_t m_pictureCount = 0;
    UnitOutput* m_output = nullptr;
};

class GopCloser final : public Transform {
public:
    explicit GopCloser(unsigned threads) : m_threads(threads) {}

    void process(Bytes unit, std::uint64_t index, UnitOutput& output) override
    {
        if (m_closed)
            return output.write(unit);

        // Learns before the test for an IDR picture, so that sets which this unit brings are among
        // those inserted.
        const bool hasOwnSets = m_sets.learnFrom(unit);
        if (const auto slice = firstSliceOf(unit); slice && slice->isIDR()) {
            // The recoded pictures must be out before this unit is written, or the order of the
            // stream would break.
            drain(output);
            m_closed = true;
            // At index 0 nothing was recoded, so the unit needs no sets.
            return hasOwnSets || index == 0 ? output.write(unit) : output.write(m_sets.insertedInto(unit));
        }
        m_waiting.emplace_back(unit.begin(), unit.end());
        if (m_recoder || m_waiting.size() == unitsToMeasure)
            recodeWaiting(output);
    }

    // Also recodes a stream that ends without an IDR picture, or before enough units were
    // measured. After the switch to copying it finds nothing to do.
    void drain(UnitOutput& output) override
    {
        if (!m_waiting.empty())
            recodeWaiting(output);
        if (m_recoder)
            m_recoder->drain(output);
        m_recoder.reset();
    }

private:
    /// The bit rate of the stream is taken from so many units.
    static constexpr std::size_t unitsToMeasure = 30;

    // Needs at least one waiting unit, as the mean divides by their count; both callers see to
    // that. The mean is taken once, and later units do not change the bit rate.
    void recodeWaiting(UnitOutput& output)
    {
        if (!m_recoder) {
            std::size_t total = 0;
            for (const Unit& unit : m_waiting)
                total += unit.size();
            m_recoder = std::make_unique<Recoder>(m_sets.sequence(), total / m_waiting.size(), m_threads);
        }
        for (const Unit& unit : m_waiting)
            m_recoder->recode(unit, output);
        m_waiting.clear();
    }

    const unsigned m_threads;
    bool m_closed = false;
    ParameterSets m_sets;
    std::vector<Unit> m_waiting;
    std::unique_ptr<Recoder> m_recoder;
};

} // namespace

TransformPlan planGopClosing()
{
    // Each call of the factory makes a GopCloser of its own, since its state belongs to one
    // stream.
    return {false, [](unsigned threads) { return std::make_unique<GopCloser>(threads); }, false, 1, "vt-gop-close"};
}

} // namespace codecs
