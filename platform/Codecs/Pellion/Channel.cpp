#include "platform/Codecs/Engine/StartCodes.h"
#include "platform/Codecs/Log.h"
#include "platform/Codecs/Pellion/BufferDescriptor.h"
#include "platform/Codecs/Pellion/Components.h"
#include "platform/Codecs/Pellion/PictureFormats.h"
#include "platform/Codecs/Pellion/SoundFormats.h"
#include "platform/Codecs/Picture/PicturePlans.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace Pellion {
namespace {

using codecs::Bytes;
using codecs::CodecError;
using codecs::MutableBytes;
using codecs::PictureCodec;

constexpr std::uint32_t maxThreads = 16;
constexpr std::size_t sampleSize = 2;

class BufferTooSmall : public CodecError {
public:
    BufferTooSmall() : CodecError("A buffer is too small for what it must take.") {}
};

/// Writes one unit after the other into a descriptor's buffer.
class DescriptorOutput : public codecs::UnitOutput {
public:
    explicit DescriptorOutput(BufferDescriptor& descriptor) : m_descriptor(descriptor) {}
    virtual ~DescriptorOutput() = default;

    MutableBytes allocate(std::size_t size) override
    {
        const MutableBytes room = m_descriptor.buffer().subspan(m_descriptor.totalSize());
        if (size > room.size())
            throw BufferTooSmall();
        return room.first(size);
    }

    void commit(std::size_t used) override { m_descriptor.reportPicture(used); }

protected:
    BufferDescriptor& m_descriptor;
};

using HeldUnits = std::deque<std::vector<std::uint8_t>>;

/// Keeps units for later.
class HoldingOutput final : public codecs::UnitOutput {
public:
    explicit HoldingOutput(HeldUnits& held) : m_held(held) {}

    MutableBytes allocate(std::size_t size) override { return m_held.emplace_back(size); }
    void commit(std::size_t used) override { m_held.back().resize(used); }

private:
    HeldUnits& m_held;
};

/// Writes one unit into a descriptor's buffer, the oldest of those held if there are any, and holds all others.
class SingleUnitOutput final : public DescriptorOutput {
public:
    SingleUnitOutput(BufferDescriptor& descriptor, HeldUnits& held) : DescriptorOutput(descriptor), m_later(held)
    {
        if (!held.empty()) {
            write(held.front());
            held.pop_front();
        }
    }

    MutableBytes allocate(std::size_t size) override
    {
        return isFull() ? m_later.allocate(size) : DescriptorOutput::allocate(size);
    }
    void commit(std::size_t used) override { isFull() ? m_later.commit(used) : DescriptorOutput::commit(used); }
    bool isFull() const { return m_descriptor.totalSize() != 0; }

private:
    HoldingOutput m_later;
};

/// What a channel does with its descriptors, by the kind of its formats.
class Coder {
public:
    virtual ~Coder() = default;

    virtual bool isLongGop() const { return false; }
    virtual bool canStartWith(Bytes) const { return true; }
    virtual void execute(BufferDescriptor& input, BufferDescriptor& output, unsigned threads) = 0;

    /// Ends the stream, into `output` if there is one.
    void flush(BufferDescriptor* output)
    {
        m_held.clear();
        if (!output)
            return endStream(nullptr);
        DescriptorOutput units(*output);
        endStream(&units);
    }

protected:
    /// `plan` is asked only at the start of a stream.
    template <class Plan>
    void process(Bytes unit, codecs::UnitOutput& output, unsigned threads, Plan plan)
    {
        if (!m_transform)
            m_transform = plan().create(threads);
        m_transform->process(unit, m_unitCount++, output);
    }

    void endStream(codecs::UnitOutput* output)
    {
        m_unitCount = 0;
        if (const auto transform = std::move(m_transform); transform && output)
            transform->drain(*output);
    }

    HeldUnits m_held;

private:
    std::unique_ptr<codecs::Transform> m_transform;
    std::uint64_t m_unitCount = 0;
};

class PictureCoder final : public Coder {
public:
    PictureCoder(const codecs::CodedPictureFormat& coded, const Pixels::BufferFormat& buffer, Direction direction)
        : m_coded(coded), m_buffer(buffer), m_direction(direction)
    {
    }

    bool isLongGop() const override { return m_coded.codec == PictureCodec::Mpeg2; }
    bool canStartWith(Bytes first) const override { return !isLongGop() || !codecs::afterStartCode(first).empty(); }

    void execute(BufferDescriptor& input, BufferDescriptor& output, unsigned threads) override
    {
        // The threads of the AVC coders work on several pictures, and would hold each one back.
        if (m_coded.codec == PictureCodec::AvcIntra)
            threads = 1;
        if (m_direction == Direction::Decode)
            decode(input, output, threads);
        else
            encode(input, output, threads);
        if (!isLongGop() && output.totalSize() == 0)
            throw CodecError("An intra-coded picture gave no output.");
        input.report(input.buffer().size());
    }

private:
    void decode(const BufferDescriptor& input, BufferDescriptor& output, unsigned threads)
    {
        SingleUnitOutput picture(output, m_held);
        if (!input.buffer().empty())
            process(input.buffer(), picture, threads, [&] { return planPictureDecoding(m_coded, bufferOf(output)); });
        if (input.buffer().empty() || (!isLongGop() && !picture.isFull()))
            endStream(&picture);
    }

    void encode(const BufferDescriptor& input, BufferDescriptor& output, unsigned threads)
    {
        DescriptorOutput pictures(output);
        process(input.buffer(), pictures, threads, [&] { return planPictureEncoding(bufferOf(input), m_coded); });
    }

    Pixels::BufferFormat bufferOf(const BufferDescriptor& descriptor) const
    {
        Pixels::BufferFormat buffer = m_buffer;
        buffer.paddedRowBytes[0] = descriptor.rowBytes();
        if (!buffer.isValid())
            throw BufferTooSmall();
        return buffer;
    }

    const codecs::CodedPictureFormat m_coded;
    const Pixels::BufferFormat m_buffer;
    const Direction m_direction;
};

class SoundCoder final : public Coder {
public:
    SoundCoder(const codecs::CodedSoundFormat& coded, Direction direction) : m_coded(coded), m_direction(direction) {}

    bool canStartWith(Bytes first) const override
    {
        return first.size() < codecs::soundHeaderSize || codecs::codedFrameSize(m_coded.codec, first);
    }

    void execute(BufferDescriptor& input, BufferDescriptor& output, unsigned) override
    {
        input.report();
        if (m_direction == Direction::Decode && !input.buffer().empty())
            decode(input, output);
        else if (m_direction == Direction::Encode && !input.channelBuffer(0).empty())
            encode(input, output);
    }

private:
    static constexpr std::size_t channelSize = samplesPerLayer2Frame * sampleSize;

    void decode(BufferDescriptor& input, BufferDescriptor& output)
    {
        const auto size = codecs::codedFrameSize(m_coded.codec, input.buffer());
        if (!size || *size > input.buffer().size())
            throw CodecError("The input does not start with a whole frame of MPEG audio.");
        m_held.clear();
        HoldingOutput decoded(m_held);
        process(input.buffer().first(*size), decoded, 1,
                [&] { return planSoundDecoding(m_coded, codecs::PcmType::Int16); });
        if (m_held.size() != 1 || m_held.front().size() != channelSize * m_coded.channels)
            throw CodecError("The input is no frame of Layer II.");

        forEachSample(output,
                      [&](std::uint8_t* own, std::size_t at) { std::memcpy(own, &m_held.front()[at], sampleSize); });
        input.report(*size);
        output.report(channelSize, kStatus_Complete);
    }

    void encode(BufferDescriptor& input, BufferDescriptor& output)
    {
        m_interleaved.resize(channelSize * m_coded.channels);
        forEachSample(input,
                      [&](std::uint8_t* own, std::size_t at) { std::memcpy(&m_interleaved[at], own, sampleSize); });
        DescriptorOutput frame(output);
        process(m_interleaved, frame, 1, [&] { return planSoundEncoding(codecs::PcmType::Int16, m_coded); });
        input.report(channelSize);
    }

    /// Calls `visit` with each sample of one frame in a descriptor's channel buffers, and with its interleaved offset.
    template <class Visitor>
    void forEachSample(const BufferDescriptor& descriptor, Visitor visit) const
    {
        for (unsigned channel = 0; channel < m_coded.channels; ++channel) {
            const MutableBytes samples = descriptor.channelBuffer(channel);
            if (samples.size() < channelSize)
                throw BufferTooSmall();
            for (std::size_t i = 0; i < samplesPerLayer2Frame; ++i)
                visit(&samples[i * sampleSize], (i * m_coded.channels + channel) * sampleSize);
        }
    }

    const codecs::CodedSoundFormat m_coded;
    const Direction m_direction;
    std::vector<std::uint8_t> m_interleaved;
};

std::unique_ptr<Coder> createCoder(const IDataFormat& compressed, const IDataFormat& uncompressed, Direction direction)
{
    if (const auto sound = codedSoundOf(compressed, uncompressed))
        return std::make_unique<SoundCoder>(*sound, direction);
    const auto coded = codedFormatOf(compressed, direction);
    const auto buffer = coded ? bufferFormatOf(uncompressed, *coded) : std::nullopt;
    return buffer ? std::make_unique<PictureCoder>(*coded, *buffer, direction) : nullptr;
}

class Channel : public Jovix::Uzo::Implements<IChannel> {
public:
    QPResult SetDataFormats(const IDataFormat& input, const IDataFormat& output) override
    {
        m_coder = createCoder(input, output, Direction::Decode);
        if (!m_coder)
            m_coder = createCoder(output, input, Direction::Encode);
        return m_coder ? QPError_None : QPError_Unsupported_Format;
    }

    QPResult GetParameter(Key key, std::uint32_t& value) const override
    {
        if (key != kMaxNumThreads && key != kNumThreads)
            return QPError_Not_Found;
        value = key == kMaxNumThreads ? maxThreads : m_threads;
        return QPError_None;
    }

    QPResult SetParameter(Key key, std::uint32_t value) override
    {
        if (key != kNumThreads || value == 0 || value > maxThreads)
            return QPError_Invalid_Argument;
        m_threads = value;
        return QPError_None;
    }

    QPResult Preset(const IBufferDescriptor& first, const IDataFormat&) override
    {
        const auto* descriptor = dynamic_cast<const BufferDescriptor*>(&first);
        if (!m_coder || !descriptor)
            return QPError_Invalid_State;
        return m_coder->canStartWith(descriptor->buffer()) ? QPError_None : QPError_Unsupported_Format;
    }

    QPResult Execute(IBufferDescriptor& input, IBufferDescriptor& output) override
    {
        return m_coder && m_coder->isLongGop() ? QPError_Invalid_State : ExecuteStream(input, output);
    }

    QPResult ExecuteStream(IBufferDescriptor& input, IBufferDescriptor& output) override
    {
        auto* from = dynamic_cast<BufferDescriptor*>(&input);
        auto* to = dynamic_cast<BufferDescriptor*>(&output);
        if (!from || !to)
            return QPError_Invalid_Argument;
        to->report();
        return guarded([&] { m_coder->execute(*from, *to, m_threads); });
    }

    QPResult Flush(IBufferDescriptor* output) override
    {
        auto* to = dynamic_cast<BufferDescriptor*>(output);
        if (output && !to)
            return QPError_Invalid_Argument;
        if (to)
            to->report();
        return guarded([&] { m_coder->flush(to); });
    }

private:
    /// A failure ends the stream.
    template <class Work>
    QPResult guarded(Work work)
    {
        if (!m_coder)
            return QPError_Invalid_State;
        try {
            work();
            return QPError_None;
        } catch (const BufferTooSmall&) {
            return failWith(QPError_Buffer_Too_Small);
        } catch (...) {
            return failWith(QPError_Codec);
        }
    }

    QPResult failWith(QPResult result)
    {
        codecs::log(codecs::LogLevel::Error, codecs::currentExceptionText());
        m_coder->flush(nullptr);
        return result;
    }

    std::unique_ptr<Coder> m_coder;
    std::uint32_t m_threads = 1;
};

} // namespace

UzoPtr<IChannel> createChannel()
{
    return Jovix::Uzo::makeComponent<Channel>();
}

} // namespace Pellion
