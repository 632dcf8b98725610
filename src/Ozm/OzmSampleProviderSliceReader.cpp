#include "Ozm/OzmSampleProviderSliceReader.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"
#include "Ozm/MemBlockAllocator.h"

#include <cstring>

namespace Vantrel::Ozm {

using MXF::SDK::DataIO::Slice;

namespace {

constexpr std::uint32_t requestTimeoutMilliseconds = 10000;

/// The samples up to the end of edit unit `n`: ceil(n * num / den), exactly.
std::uint64_t samplesUpTo(std::uint64_t n, const Rational32& samplesPerEditUnit)
{
    const auto numerator =
        static_cast<unsigned __int128>(n) * static_cast<std::uint64_t>(samplesPerEditUnit.numerator());
    const auto denominator = static_cast<std::uint64_t>(samplesPerEditUnit.denominator());
    return static_cast<std::uint64_t>((numerator + denominator - 1) / denominator);
}

} // namespace

OzmSampleProviderSliceReader::OzmSampleProviderSliceReader(UzoPtr<IVoskStreamProvider> provider,
                                                           std::vector<std::uint8_t> descriptor, std::uint64_t start,
                                                           std::uint64_t end, const Rational32& samplesPerEditUnit)
    : m_provider(std::move(provider)), m_descriptor(std::move(descriptor)), m_start(start), m_end(end),
      m_samplesPerEditUnit(samplesPerEditUnit)
{
}

void OzmSampleProviderSliceReader::setDuration(std::int64_t samples)
{
    m_duration = samples < 0 ? UINT64_MAX : static_cast<std::uint64_t>(samples);
}

UzoPtr<IVoskAVBuffer> OzmSampleProviderSliceReader::requestSamples(std::uint64_t count, MemBlockAllocator& allocator)
{
    UzoPtr<IVoskAVBuffer> buffer;
    m_provider->GetSamples(m_start + m_samplesRead, count, m_descriptor.data(), &allocator, requestTimeoutMilliseconds,
                           buffer.outArg());
    return buffer;
}

Slice OzmSampleProviderSliceReader::readNextSlice(std::uint64_t /*track*/)
{
    std::uint64_t count = samplesUpTo(m_editUnitsRead + 1, m_samplesPerEditUnit) - m_samplesRead;
    if (count > UINT32_MAX)
        KIV_THROW(InvalidValue, L"Type size exceeded when converting from unsigned value.");

    const UzoPtr<MemBlockAllocator> allocator = Jovix::Uzo::makeComponent<MemBlockAllocator>();
    UzoPtr<IVoskAVBuffer> buffer = requestSamples(count, *allocator);
    const std::uint64_t position = m_start + m_samplesRead;
    if (!buffer && m_end > position && position + count > m_end) {
        // The last edit unit of a stream that ends within it.
        count = m_end - position;
        buffer = requestSamples(count, *allocator);
        m_finished = true;
    }
    if (!buffer) {
        if (!allocator->failure().empty())
            KIV_THROW(IOError, allocator->failure());
        KIV_THROW(NotEnoughData, L"Failed to retrieve next SampleProvider edit unit. Sample position "
                                     << m_samplesRead << L", number of samples to read: " << count << L".");
    }
    m_samplesRead += count;
    ++m_editUnitsRead;

    std::size_t size = 0;
    const auto* const data = static_cast<const std::uint8_t*>(buffer->GetData(&size));
    MXF::SDK::DataIO::BlockHolder block = allocator->takeBlock();
    if (block && data >= block->buffer() && size <= block->size() &&
        static_cast<std::uint64_t>(data - block->buffer()) <= block->size() - size) {
        // Taken before the block is moved: the order in which arguments are evaluated is unspecified.
        const auto offset = static_cast<std::uint64_t>(data - block->buffer());
        return Slice(std::move(block), offset, size);
    }

    // A provider that wrote into memory of its own: the samples are copied while its buffer is still held.
    KIV_ENFORCE(data != nullptr || size == 0, IOError, L"SampleProvider returned a buffer without data.");
    Slice copy(DataIO::QVMemoryBlockFactory::instance().create(size));
    if (size != 0)
        std::memcpy(copy.data(), data, size);
    return copy;
}

bool OzmSampleProviderSliceReader::isReadingFinished(std::uint64_t /*track*/)
{
    const auto slack = static_cast<std::uint64_t>(m_samplesPerEditUnit.denominator() - 1);
    return m_finished || (m_duration != UINT64_MAX && m_samplesRead + slack >= m_duration);
}

} // namespace Vantrel::Ozm
