#include "OzmFI/OzmFIResponseReader.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoUtils.h"

#include <optional>

namespace Vantrel::OzmFI {

using Utilities::convertUzoRational;
using Utilities::uzoErrorSuffix;

namespace {

struct RequestInfo {
    bool continuation = false;
    Rational64 start{0, 1};
    Rational64 end{0, 1};
};

bool same(const Rational64& a, const Rational64& b)
{
    return a.numerator() == b.numerator() && a.denominator() == b.denominator();
}

constexpr std::uint64_t lastResponseFlags = Pelk::ResponseFlag_Last | Pelk::ResponseFlag_LastCancelled;

} // namespace

struct OzmFIResponseReader::Impl {
    UzoPtr<Pelk::IContainerBase> m_container;
    RequestInfo m_requestInfo;
    OzmFIAsyncQueuePuller m_puller;
    std::uint64_t m_requestIdInContainer = 0;
    Rational64 m_lastPosition{0, 1};
    std::optional<Range> m_currentSequence;

    std::wstring requestText() const
    {
        return KIV_TEXT(L"For " << (m_requestInfo.continuation ? L"continuation request" : L"request") << L" ["
                                << m_requestInfo.start << L"; " << m_requestInfo.end << L"), ");
    }

    std::wstring sequenceText() const
    {
        return KIV_TEXT(L"in sample response sequence [" << m_currentSequence->start << L"; " << m_currentSequence->end
                                                         << L"), ");
    }

    [[noreturn]] void failAtPosition(const wchar_t* what) const
    {
        KIV_THROW(InvalidElement, requestText()
                                      << sequenceText() << L"at position " << m_lastPosition << L", " << what);
    }

    void checkSampleResponse(Pelk::ISampleResponse& response, std::uint64_t flags)
    {
        const Rational64 start = convertUzoRational(response.GetSequenceStart());
        const Rational64 end = start + convertUzoRational(response.GetSequenceDuration());
        if (m_currentSequence) {
            if (flags & Pelk::ResponseFlag_SequenceStart)
                KIV_THROW(InvalidElement,
                          requestText() << sequenceText() << L"in-sequence response with unexpected result " << flags);
            if (!same(start, m_currentSequence->start) || !same(end, m_currentSequence->end))
                KIV_THROW(InvalidElement, requestText() << sequenceText()
                                                        << L"in-sequence response with unexpected sequence range ["
                                                        << start << L"; " << end << L")");
        } else {
            m_currentSequence = Range{start, end};
            if (end < start)
                failAtPosition(L"negative length");
            if (m_lastPosition < start)
                failAtPosition(L"unexpected start");
            if (m_requestInfo.continuation) {
                if (!same(start, m_lastPosition))
                    failAtPosition(L"unexpected start");
                if (!(m_lastPosition < end))
                    failAtPosition(L"has end");
            }
        }
        if (same(m_currentSequence->start, m_currentSequence->end) && response.GetAUDescriptionCount() != 0)
            KIV_THROW(InvalidElement, requestText()
                                          << sequenceText() << L"zero length but " << response.GetAUDescriptionCount()
                                          << L" access unit description(s)");
        m_lastPosition = m_currentSequence->end;
    }

    void checkFillerResponse(Pelk::IFillerResponse& filler)
    {
        m_currentSequence.reset();
        const Rational64 duration = convertUzoRational(filler.GetDuration());
        if (duration < Rational64(0, 1))
            KIV_THROW(InvalidElement, requestText()
                                          << L"at position " << m_lastPosition << L", in filler response of duration "
                                          << duration << L", negative length");
        m_lastPosition += duration;
    }

    void release()
    {
        m_puller.discard();
        m_container.reset();
    }
};

OzmFIResponseReader::OzmFIResponseReader() : m_impl(std::make_unique<Impl>()) {}

OzmFIResponseReader::OzmFIResponseReader(UzoPtr<Pelk::IContainerBase> container, UzoPtr<Pelk::ISampleRequest> request)
    : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.m_container = std::move(container);
    impl.m_requestInfo.continuation = (request->Flags() & Pelk::SampleRequestFlag_Continuation) != 0;
    impl.m_requestInfo.start = convertUzoRational(request->StartOffset());
    impl.m_requestInfo.end = impl.m_requestInfo.start + convertUzoRational(request->Duration());

    UzoPtr<Pelk::IAsyncQueue> queue;
    if (const UzoResult result = request->GetOutputQueue(queue.outArg()); result < 0)
        KIV_THROW(InvalidState,
                  L"Call to `request -> GetOutputQueue (_result.outArg ())` failed" << uzoErrorSuffix(result));
    impl.m_puller = OzmFIAsyncQueuePuller(std::move(queue));
    impl.m_lastPosition = impl.m_requestInfo.start;

    if (const UzoResult result = impl.m_container->EnqueueRequest(request.inArg(), &impl.m_requestIdInContainer);
        result < 0)
        KIV_THROW(InvalidState,
                  L"Call to `m_container -> EnqueueRequest (request.inArg (), &m_requestIdInContainer)` failed"
                      << uzoErrorSuffix(result));
}

OzmFIResponseReader::OzmFIResponseReader(OzmFIResponseReader&& other) noexcept : m_impl(std::make_unique<Impl>())
{
    swap(other);
}

OzmFIResponseReader& OzmFIResponseReader::operator=(OzmFIResponseReader&& other) noexcept
{
    discard(true);
    swap(other);
    return *this;
}

OzmFIResponseReader::~OzmFIResponseReader()
{
    discard(true);
}

void OzmFIResponseReader::swap(OzmFIResponseReader& other) noexcept
{
    std::swap(m_impl, other.m_impl);
}

bool OzmFIResponseReader::isReadable() const
{
    return m_impl->m_puller.isPullable();
}

const Rational64& OzmFIResponseReader::lastPosition() const
{
    return m_impl->m_lastPosition;
}

const Range* OzmFIResponseReader::currentSequence() const
{
    return m_impl->m_currentSequence ? &*m_impl->m_currentSequence : nullptr;
}

UzoPtr<Pelk::IResponse> OzmFIResponseReader::readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout)
{
    Impl& impl = *m_impl;
    for (;;) {
        if (!impl.m_puller.isPullable())
            throw UzoResult{UzoResult_NullPointer};
        const UzoPtr<IUzoUnknown> item = impl.m_puller.pullEx(timeout);
        if (!item) {
            if (timeout == 0)
                return {};
            continue;
        }
        auto response = Utilities::uzoTryCast<Pelk::IResponse>(item.inArg(), L"IResponse");
        if (!response) {
            VANTREL_LOG_WARN(L"Item in response queue for ISampleRequest appears to be not a IResponse; ignoring it.");
            if (timeout == 0)
                return {};
            continue;
        }

        const std::uint64_t flags = response->GetResultFlags();
        if (const auto sample = Utilities::uzoTryCast<Pelk::ISampleResponse>(item.inArg(), L"ISampleResponse"))
            impl.checkSampleResponse(*sample, flags);
        else if (const auto filler = Utilities::uzoTryCast<Pelk::IFillerResponse>(item.inArg(), L"IFillerResponse"))
            impl.checkFillerResponse(*filler);
        else
            KIV_THROW(NotImplemented, L"OzmFIResponseReader can deal only with responses of type ISampleResponse and "
                                      L"IFillerResponse as for now");

        if (flags & lastResponseFlags)
            impl.release();
        return response;
    }
}

void OzmFIResponseReader::discard(bool cancel)
{
    if (!m_impl)
        return;
    Impl& impl = *m_impl;
    if (cancel) {
        if (impl.m_puller.isPullable() && impl.m_container) {
            if (const UzoResult result = impl.m_container->CancelRequest(impl.m_requestIdInContainer); result < 0)
                VANTREL_LOG_WARN(L"Call to `m_container -> CancelRequest (m_requestIdInContainer)` failed"
                                 << uzoErrorSuffix(result));
        }
        impl.m_currentSequence.reset();
        impl.m_lastPosition = Rational64(0, 1);
    }
    impl.release();
}

} // namespace Vantrel::OzmFI
