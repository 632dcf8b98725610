#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Pellion/Channel.h"

#include <cstdint>

namespace Vantrel::Processors {

/// The Pellion components of a picture codec processor, made when it is built and kept for its life. Pellion spreads
/// a picture over threads of its own, so the processor has one worker.
class ZuvoQPProcessor {
public:
    /// Throws `IOError` without a component factory, and `OperationNotAllowed` when a component cannot be made.
    ZuvoQPProcessor();
    ~ZuvoQPProcessor();
    ZuvoQPProcessor(const ZuvoQPProcessor&) = delete;
    ZuvoQPProcessor& operator=(const ZuvoQPProcessor&) = delete;

    /// Throws `NotImplemented` for any count but 1.
    void setNumWorkers(std::uint32_t count);
    std::uint32_t numWorkers() const { return 1; }

protected:
    UzoPtr<Pellion::IBufferDescriptor> m_compressedBufferDescriptor;
    UzoPtr<Pellion::IBufferDescriptor> m_uncompressedBufferDescriptor;
    UzoPtr<Pellion::IChannel> m_channel;
    UzoPtr<Pellion::ISampleDescription> m_sampleDescription;

private:
    void initZuvoPellion();
    void release();
};

} // namespace Vantrel::Processors

namespace Vantrel::Processors {

/// Whether the feature toggles leave a compressed format to the Pellion picture codecs. The decoders tell MPEG-2 by
/// the family of its encoding, the encoders by its labels.
bool isLeftToPellion(const PictureTrackInfo& compressed, bool decoding);

/// The CPUs that the process may use (`Machine::usableCpuCount`), at most `codecMaximum` and, unless it is 0, at most
/// `limit`.
std::uint32_t pellionThreadsCount(std::uint32_t codecMaximum, std::uint32_t limit);

} // namespace Vantrel::Processors
