/*
 * Turns queued sample responses into a stream of access-unit descriptions, at two levels. The
 * lower reader fetches a response only when the descriptions of the one before are used up, and
 * tracks whether an access unit is still open. The upper reader splits a time range into
 * successive requests and replaces the lower reader whenever a request is finished. Because
 * unfinished units are checked per request, an access unit cannot run on from one request into the
 * next. State sits behind a pointer, so a move is a swap with an empty or discarded reader.
 */
#include "OzmFI/OzmFIAUDescriptionReader.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "OzmFI/OzmFIRequest.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoUtils.h"

#include <cstring>

namespace Vantrel::OzmFI {

using Utilities::convertUzoRational;
using Utilities::uzoErrorSuffix;

// Holds the response along with its description, so the owner lives as long as the description is
// held here. A failed call throws before the reader advances its index, so the next read asks for
// the same description again.
OzmFIAUDescriptionReader::OwnedAUDescription::OwnedAUDescription(UzoPtr<Pelk::ISampleResponse> owner,
                                                                 std::uint64_t index)
    : m_ownerResponse(std::move(owner))
{
    const UzoResult result = m_ownerResponse->GetAUDescription(index, m_description.outArg());
    if (result < 0)
        KIV_THROW(InvalidState,
                  L"Call to `m_ownerResponse -> GetAUDescription (aUDescriptionIndex, _result.outArg ())` failed"
                      << uzoErrorSuffix(result));
}

// `m_currentSampleResponse` is set only while descriptions are pending. Index and count keep their
// last values afterwards, so equality, not zero, means that nothing is left: with a count of 3,
// indexes 0 to 2 are pending and 3 is the end.
struct OzmFIAUDescriptionReader::Impl {
    OzmFIResponseReader m_responseReader;
    UzoPtr<Pelk::ISampleResponse> m_currentSampleResponse;
    std::uint64_t m_descriptionCount = 0;
    std::uint64_t m_nextDescriptionIndex = 0;
    bool m_withinAccessUnit = false;

    bool pending() const { return m_nextDescriptionIndex != m_descriptionCount; }

    void reset()
    {
        m_descriptionCount = 0;
        m_nextDescriptionIndex = 0;
        m_withinAccessUnit = false;
        m_currentSampleResponse.reset();
    }
};

OzmFIAUDescriptionReader::OzmFIAUDescriptionReader() : m_impl(std::make_unique<Impl>()) {}

OzmFIAUDescriptionReader::OzmFIAUDescriptionReader(UzoPtr<Pelk::IContainerBase> container,
                                                   UzoPtr<Pelk::ISampleRequest> request)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->m_responseReader = OzmFIResponseReader(std::move(container), std::move(request));
}

OzmFIAUDescriptionReader::OzmFIAUDescriptionReader(OzmFIAUDescriptionReader&& other) noexcept
    : m_impl(std::make_unique<Impl>())
{
    swap(other);
}

// Cancels this reader's own request first; the swap then leaves the source with the discarded
// state. Assigning a reader to itself therefore ends its reading.
OzmFIAUDescriptionReader& OzmFIAUDescriptionReader::operator=(OzmFIAUDescriptionReader&& other) noexcept
{
    discard(true);
    swap(other);
    return *this;
}

OzmFIAUDescriptionReader::~OzmFIAUDescriptionReader() = default;

void OzmFIAUDescriptionReader::swap(OzmFIAUDescriptionReader& other) noexcept
{
    std::swap(m_impl, other.m_impl);
}

// The request can be finished while its last response still has descriptions to give: if that
// response holds 3, `requestFinished` is already true after the first read, but this stays true
// until the third.
bool OzmFIAUDescriptionReader::isReadable() const
{
    return m_impl->pending() || m_impl->m_responseReader.isReadable();
}

bool OzmFIAUDescriptionReader::withinAccessUnit() const
{
    return m_impl->m_withinAccessUnit;
}

const Rational64& OzmFIAUDescriptionReader::lastPosition() const
{
    return m_impl->m_responseReader.lastPosition();
}

const Range* OzmFIAUDescriptionReader::currentSequence() const
{
    return m_impl->m_responseReader.currentSequence();
}

bool OzmFIAUDescriptionReader::requestFinished() const
{
    return !m_impl->m_responseReader.isReadable();
}

bool OzmFIAUDescriptionReader::descriptionsPending() const
{
    return m_impl->pending();
}

OzmFIAUDescriptionReader::Result OzmFIAUDescriptionReader::readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout)
{
    Impl& impl = *m_impl;
    if (!impl.pending()) {
        UzoPtr<Pelk::IResponse> response = impl.m_responseReader.readEx(timeout);
        const auto sample = Utilities::uzoTryCast<Pelk::ISampleResponse>(response.inArg(), L"ISampleResponse");
        if (sample && sample->GetAUDescriptionCount() != 0) {
            impl.m_currentSampleResponse = sample;
            impl.m_descriptionCount = sample->GetAUDescriptionCount();
            impl.m_nextDescriptionIndex = 0;
        } else {
            // Inside an open access unit a response without descriptions is an error. A null
            // response is only a timeout: the unit stays open and the next call goes on waiting.
            if (impl.m_withinAccessUnit && response)
                KIV_THROW(InvalidElement, L"Unfinished access unit (EndOfAU-description expected but "
                                              << (sample ? L"ISampleResponse without access unit descriptions"
                                                         : L"response other than ISampleResponse")
                                              << L" received)");
            return {nullptr, impl.m_withinAccessUnit ? nullptr : std::move(response)};
        }
    }

    OwnedAUDescription description(impl.m_currentSampleResponse, impl.m_nextDescriptionIndex);
    if (++impl.m_nextDescriptionIndex == impl.m_descriptionCount)
        impl.m_currentSampleResponse.reset();
    impl.m_withinAccessUnit = description->IsEndOfAccessUnit() == 0;
    // Nothing can close the unit once the last description is out and the request has no further
    // response. The exception takes the place of that last description, which is not returned.
    if (impl.m_withinAccessUnit && !impl.pending() && !impl.m_responseReader.isReadable())
        KIV_THROW(InvalidElement, L"Unfinished access unit (EndOfAU-description expected but end of track reached)");
    return {std::move(description), nullptr};
}

void OzmFIAUDescriptionReader::discard(bool cancel)
{
    // Pending descriptions must go as well, or `isReadable` would stay true after the request was
    // given up.
    m_impl->reset();
    m_impl->m_responseReader.discard(cancel);
}

UzoPtr<Pelk::IResponse> OzmFIAUDescriptionReader::response(const Result& result)
{
    if (!result.first.isNull())
        return UzoPtr<Pelk::IResponse>(result.first.ownerResponse());
    return result.second;
}

struct OzmFIMultiRequestAUDescriptionReader::Impl {
    UzoPtr<Pelk::IContainerBase> m_container;
    UzoPtr<Pelk::ITrack> m_track;
    Rational64 m_end{0, 1};
    Rational64 m_chunkDuration{0, 1};
    OzmFIAUDescriptionReader m_lowlevelReader;

    // The end is cleared too: with an end of zero, `recreateLowlevelReader` closes again for any
    // position from zero up and does not touch the null track.
    void close()
    {
        m_lowlevelReader.discard(true);
        m_chunkDuration = Rational64(0, 1);
        m_end = Rational64(0, 1);
        m_track.reset();
        m_container.reset();
    }

    // Issues the request for the next piece, or closes at the end. From 0 to 100 with a chunk of
    // 40, and each request ending where it was asked to, the calls at 0, 40 and 80 ask for spans
    // of 40, 40 and 20, and the call at 100 closes. A position beyond the end also closes, with a
    // warning.
    void recreateLowlevelReader(bool continuation, const Rational64& position)
    {
        if (!(position < m_end)) {
            if (position != m_end)
                VANTREL_LOG_WARN(L"Position (" << position << L") is after the end (" << m_end << L")");
            close();
            return;
        }
        const Rational64 left = m_end - position;
        const Rational64 span = m_chunkDuration < left ? m_chunkDuration : left;
        auto queue = Utilities::Internal::uzoCreate<Pelk::IAsyncQueue>(Pelk::UzoCompID_AsyncQueue,
                                                                       Pelk::IID_IAsyncQueue, L"IAsyncQueue");
        auto request =
            OzmFISampleRequest::create(std::move(queue), nullptr, 0, Pelk::PriorityClass_Normal, m_track->TrackNumber(),
                                       convertUzoRational(position), convertUzoRational(span),
                                       continuation ? Pelk::SampleRequestFlag_Continuation : 0);
        // Built completely before it replaces the old reader: if this throws, the old one is still
        // in place.
        OzmFIAUDescriptionReader next(m_container, std::move(request));
        m_lowlevelReader = std::move(next);
    }
};

OzmFIMultiRequestAUDescriptionReader::OzmFIMultiRequestAUDescriptionReader() : m_impl(std::make_unique<Impl>()) {}

OzmFIMultiRequestAUDescriptionReader::OzmFIMultiRequestAUDescriptionReader(UzoPtr<Pelk::IContainerBase> container,
                                                                           UzoPtr<Pelk::ITrack> track,
                                                                           bool continuation, const Rational64& start,
                                                                           const Rational64& end)
    : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.m_container = std::move(container);
    impl.m_track = std::move(track);
    impl.m_end = end;

    constexpr Rational64 fallbackChunk(1, 1000);
    _uzoRational64 sampleDuration{0, 0};
    const UzoResult result = impl.m_track->GetSampleDuration(&sampleDuration);
    // The fallback covers a failed call, a zero denominator and a duration that is not above zero.
    // A chunk of zero would ask for empty spans and give the position no way to advance. A sample
    // duration of 1/25 gives 1/25 * 1000 = 40 per request.
    impl.m_chunkDuration = fallbackChunk;
    if (result >= 0 && sampleDuration.denominator != 0) {
        const Rational64 chunk = convertUzoRational(sampleDuration) * Rational64(1000, 1);
        if (Rational64(0, 1) < chunk)
            impl.m_chunkDuration = chunk;
    }
    impl.recreateLowlevelReader(continuation, start);
}

OzmFIMultiRequestAUDescriptionReader::OzmFIMultiRequestAUDescriptionReader(
    OzmFIMultiRequestAUDescriptionReader&& other) noexcept
    : m_impl(std::make_unique<Impl>())
{
    swap(other);
}

OzmFIMultiRequestAUDescriptionReader&
OzmFIMultiRequestAUDescriptionReader::operator=(OzmFIMultiRequestAUDescriptionReader&& other) noexcept
{
    discard(true);
    swap(other);
    return *this;
}

OzmFIMultiRequestAUDescriptionReader::~OzmFIMultiRequestAUDescriptionReader()
{
    if (m_impl)
        discard(true);
}

void OzmFIMultiRequestAUDescriptionReader::swap(OzmFIMultiRequestAUDescriptionReader& other) noexcept
{
    std::swap(m_impl, other.m_impl);
}

bool OzmFIMultiRequestAUDescriptionReader::isReadable() const
{
    return m_impl->m_lowlevelReader.isReadable();
}

bool OzmFIMultiRequestAUDescriptionReader::withinAccessUnit() const
{
    return m_impl->m_lowlevelReader.withinAccessUnit();
}

const Rational64& OzmFIMultiRequestAUDescriptionReader::lastPosition() const
{
    return m_impl->m_lowlevelReader.lastPosition();
}

const Range* OzmFIMultiRequestAUDescriptionReader::currentSequence() const
{
    return m_impl->m_lowlevelReader.currentSequence();
}

OzmFIAUDescriptionReader::Result
OzmFIMultiRequestAUDescriptionReader::readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout)
{
    Impl& impl = *m_impl;
    OzmFIAUDescriptionReader::Result result = impl.m_lowlevelReader.readEx(timeout);
    const bool arrived = !result.first.isNull() || result.second;
    // A timeout must not start the next request, and neither may a response with descriptions
    // still to hand out, since replacing the reader drops them.
    if (arrived && !impl.m_lowlevelReader.descriptionsPending() && impl.m_lowlevelReader.requestFinished()) {
        const Rational64 position = impl.m_lowlevelReader.lastPosition();
        impl.recreateLowlevelReader(true, position);
    }
    return result;
}

void OzmFIMultiRequestAUDescriptionReader::discard(bool cancel)
{
    Impl& impl = *m_impl;
    impl.m_lowlevelReader.discard(cancel);
    impl.m_chunkDuration = Rational64(0, 1);
    impl.m_end = Rational64(0, 1);
    impl.m_track.reset();
    impl.m_container.reset();
}

std::unique_ptr<MXF::SDK::DataIO::Slice> createSlice(const void* data, std::size_t size)
{
    MXF::SDK::DataIO::BlockHolder block = DataIO::QVMemoryBlockFactory::instance().create(size);
    // `memcpy` must not be given a null pointer even for zero bytes; with this check an empty
    // slice can be made from null data.
    if (size != 0)
        std::memcpy(block->buffer(), data, size);
    return std::make_unique<MXF::SDK::DataIO::Slice>(std::move(block), 0, size);
}

} // namespace Vantrel::OzmFI
