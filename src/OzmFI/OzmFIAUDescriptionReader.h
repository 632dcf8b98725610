#pragma once

#include "OzmFI/OzmFIResponseReader.h"
#include "platform/MXF/DataIO/Slice.h"

#include <memory>
#include <utility>

namespace Vantrel::OzmFI {

/// Hands out the access-unit descriptions of one sample request one at a time, each with the response that owns it,
/// and passes on the responses that have none. Refuses to let an access unit end unfinished. For one thread at a time.
class OzmFIAUDescriptionReader {
public:
    /// One description and the sample response that owns it.
    class OwnedAUDescription {
    public:
        OwnedAUDescription(std::nullptr_t = nullptr) {}
        /// Throws `InvalidState` when the response cannot give the description.
        OwnedAUDescription(UzoPtr<Pelk::ISampleResponse> owner, std::uint64_t index);

        bool isNull() const { return m_ownerResponse.isNull(); }
        Pelk::ISampleResponse* ownerResponse() const { return m_ownerResponse.inArg(); }
        Pelk::IAccessUnitDescription* operator->() const { return m_description.operator->(); }

    private:
        UzoPtr<Pelk::ISampleResponse> m_ownerResponse;
        UzoPtr<Pelk::IAccessUnitDescription> m_description;
    };

    /// Nothing and nothing: the time ran out. A description alone: the next one. A response alone: one that has no
    /// description to hand out, a filler or a sample response without any.
    using Result = std::pair<OwnedAUDescription, UzoPtr<Pelk::IResponse>>;

    OzmFIAUDescriptionReader();
    OzmFIAUDescriptionReader(UzoPtr<Pelk::IContainerBase> container, UzoPtr<Pelk::ISampleRequest> request);
    OzmFIAUDescriptionReader(OzmFIAUDescriptionReader&& other) noexcept;
    OzmFIAUDescriptionReader& operator=(OzmFIAUDescriptionReader&& other) noexcept;
    ~OzmFIAUDescriptionReader();
    void swap(OzmFIAUDescriptionReader& other) noexcept;

    /// While descriptions are pending or the request is.
    bool isReadable() const;
    /// Whether the last description handed out did not end its access unit.
    bool withinAccessUnit() const;
    const Rational64& lastPosition() const;
    const Range* currentSequence() const;
    /// Whether the request has had its last response.
    bool requestFinished() const;
    bool descriptionsPending() const;

    Result readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout);
    void discard(bool cancel);

    /// The owner of the description, or else the response.
    static UzoPtr<Pelk::IResponse> response(const Result& result);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Reads one container track over a range with as many requests as it takes, each of at most 1000 sample durations
/// and each continuing where the one before ended. The next request is enqueued as soon as the last item of the one
/// before is handed out.
class OzmFIMultiRequestAUDescriptionReader {
public:
    OzmFIMultiRequestAUDescriptionReader();
    /// Issues the first request; a range that is empty issues none.
    OzmFIMultiRequestAUDescriptionReader(UzoPtr<Pelk::IContainerBase> container, UzoPtr<Pelk::ITrack> track,
                                         bool continuation, const Rational64& start, const Rational64& end);
    OzmFIMultiRequestAUDescriptionReader(OzmFIMultiRequestAUDescriptionReader&& other) noexcept;
    OzmFIMultiRequestAUDescriptionReader& operator=(OzmFIMultiRequestAUDescriptionReader&& other) noexcept;
    ~OzmFIMultiRequestAUDescriptionReader();
    void swap(OzmFIMultiRequestAUDescriptionReader& other) noexcept;

    bool isReadable() const;
    bool withinAccessUnit() const;
    const Rational64& lastPosition() const;
    const Range* currentSequence() const;

    OzmFIAUDescriptionReader::Result readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout);
    /// Stops reading for good.
    void discard(bool cancel);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// A copy of the bytes in memory of the library's block factory.
std::unique_ptr<MXF::SDK::DataIO::Slice> createSlice(const void* data, std::size_t size);

} // namespace Vantrel::OzmFI
