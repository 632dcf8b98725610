/*
 * Joins the buffers of each coded sample into one block. The reader stays one sample ahead: the
 * constructor and every read fetch the next sample, so that `isReadingFinished` can answer without
 * calling the provider.
 */
#include "Ozm/OzmCompressedSampleProviderSliceReader.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"

#include <cstring>
#include <utility>
#include <vector>

namespace Vantrel::Ozm {

using MXF::SDK::DataIO::Slice;

OzmCompressedSampleProviderSliceReader::OzmCompressedSampleProviderSliceReader(
    UzoPtr<IVoskStreamCompressedProvider> provider, std::uint64_t limit)
    : m_provider(std::move(provider)), m_limit(limit)
{
    moveNextSample();
}

// Leaves `m_sample` null when the provider has no further collection. A collection that is used up
// or empty is dropped and the next one requested.
void OzmCompressedSampleProviderSliceReader::moveNextSample()
{
    m_sample.reset();
    for (;;) {
        if (!m_collection) {
            ++m_collectionsRequested;
            m_provider->NextSampleCollection(m_collection.outArg());
            if (!m_collection)
                return;
        }
        m_collection->NextSegmentedSample(m_sample.outArg());
        if (m_sample)
            return;
        m_collection.reset();
    }
}

Slice OzmCompressedSampleProviderSliceReader::readNextSlice(std::uint64_t /*track*/)
{
    KIV_ENFORCE(m_sample, NotEnoughData, L"CompressedSampleProvider has no more samples.");
    std::vector<std::pair<const void*, std::size_t>> segments;
    std::uint64_t bufferSize = 0;
    UzoPtr<IVoskAVConstBuffer> buffer;
    // Keeps the buffers alive until the copy below, since `segments` holds only bare pointers into
    // them.
    std::vector<UzoPtr<IVoskAVConstBuffer>> heldBuffers;
    while (m_sample->NextBuffer(buffer.outArg()) >= 0 && buffer) {
        std::pair<std::size_t, const void*> segment{0, nullptr};
        segment.second = buffer->GetData(&segment.first);
        KIV_ENFORCE(segment.second != nullptr && segment.first > 0, IOError,
                    L"CompressedSampleProvider returned empty buffer segment.");
        segments.emplace_back(segment.second, segment.first);
        bufferSize += segment.first;
        heldBuffers.push_back(std::exchange(buffer, nullptr));
    }
    KIV_ENFORCE(bufferSize > 0, IOError, L"CompressedSampleProvider returned empty sample.");

    Slice slice(DataIO::QVMemoryBlockFactory::instance().create(bufferSize));
    std::uint8_t* target = slice.data();
    for (const auto& [data, size] : segments) {
        std::memcpy(target, data, size);
        target += size;
    }
    // Comes after the copy because it releases the current sample.
    moveNextSample();
    return slice;
}

bool OzmCompressedSampleProviderSliceReader::isReadingFinished(std::uint64_t /*track*/)
{
    // The count includes the collection that the waiting sample came from. With a limit of 2, the
    // third request raises it to 3, and reading ends although a sample has already been fetched.
    return !m_sample || m_collectionsRequested > m_limit;
}

} // namespace Vantrel::Ozm
