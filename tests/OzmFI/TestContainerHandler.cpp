/*
 * Supplies the pieces with which a test plays the handler's part itself: responses with chosen
 * flags, times and bytes, and a container that stores a request instead of answering it. A test
 * passes a request to the scripted container, fetches that request's output queue with
 * lastRequestQueue and can put the built responses on it. The component classes stay private to
 * this code, and callers get reference-counted interface pointers. RegisteredHandler stands apart
 * from this and makes the full test handler available through the component factory.
 */
#include "tests/OzmFI/TestContainerHandler.h"

#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"

namespace OzmFITest {
namespace {

using Jovix::Uzo::Implements;
using Jovix::Uzo::makeComponent;

// Owns its text, so the pointer from GetData is valid for as long as the component lives.
class Bytes : public Implements<Pelk::IBuffer> {
public:
    explicit Bytes(std::string text) : m_text(std::move(text)) {}
    const std::uint8_t* GetData() override { return reinterpret_cast<const std::uint8_t*>(m_text.data()); }
    std::size_t GetSize() override { return m_text.size(); }

private:
    std::string m_text;
};

class Description : public Implements<Pelk::IAccessUnitDescription> {
public:
    Description(std::string bytes, bool ends) : m_bytes(makeComponent<Bytes>(std::move(bytes))), m_ends(ends) {}
    std::uint32_t IsEndOfAccessUnit() override { return m_ends; }
    // The temporary copy takes a reference of its own and detach passes that one to the caller, so
    // m_bytes remains held here.
    UzoResult GetSegmentedBuffer(Pelk::IBuffer** buffer) override
    {
        *buffer = UzoPtr<Pelk::IBuffer>(m_bytes).detach();
        return UzoResult_OK;
    }

private:
    UzoPtr<Pelk::IBuffer> m_bytes;
    bool m_ends;
};

class SampleResponse : public Implements<Pelk::ISampleResponse> {
public:
    SampleResponse(std::uint64_t flags, _uzoRational64 start, _uzoRational64 duration,
                   std::vector<UzoPtr<Pelk::IAccessUnitDescription>> descriptions)
        : m_flags(flags), m_start(start), m_duration(duration), m_descriptions(std::move(descriptions))
    {
    }
    std::uint64_t GetResultFlags() override { return m_flags; }
    _uzoRational64 GetSequenceStart() override { return m_start; }
    _uzoRational64 GetSequenceDuration() override { return m_duration; }
    std::uint64_t GetAUDescriptionCount() override { return m_descriptions.size(); }
    UzoResult GetAUDescription(std::uint64_t index, Pelk::IAccessUnitDescription** description) override
    {
        // Past the end, the caller's pointer is left untouched.
        if (index >= m_descriptions.size())
            return UzoResult_OutOfRange;
        *description = UzoPtr<Pelk::IAccessUnitDescription>(m_descriptions[index]).detach();
        return UzoResult_OK;
    }

private:
    std::uint64_t m_flags;
    _uzoRational64 m_start, m_duration;
    std::vector<UzoPtr<Pelk::IAccessUnitDescription>> m_descriptions;
};

class FillerResponse : public Implements<Pelk::IFillerResponse> {
public:
    FillerResponse(std::uint64_t flags, _uzoRational64 duration) : m_flags(flags), m_duration(duration) {}
    std::uint64_t GetResultFlags() override { return m_flags; }
    _uzoRational64 GetDuration() override { return m_duration; }

private:
    std::uint64_t m_flags;
    _uzoRational64 m_duration;
};

// Answers nothing by itself. The calls it does not support return NotImplemented and leave their
// output arguments as they were.
class Scripted : public Implements<Pelk::IContainerBase> {
public:
    // Only the latest request is kept; a new one replaces it. IDs are the running count, so the
    // first request gets 1.
    UzoResult EnqueueRequest(Pelk::IRequest* request, std::uint64_t* id) override
    {
        m_last = UzoPtr<Pelk::IRequest>(request);
        *id = ++m_count;
        return UzoResult_OK;
    }
    // Counts calls whatever ID is passed, so cancelling one request twice counts as two.
    UzoResult CancelRequest(std::uint64_t) override
    {
        ++m_cancelled;
        return UzoResult_OK;
    }
    UzoResult CancelPendingRequests() override { return UzoResult_NotImplemented; }
    UzoResult GetNumberOfTracks(std::uint32_t*) override { return UzoResult_NotImplemented; }
    UzoResult GetTrackAt(std::uint32_t, Pelk::ITrack**) override { return UzoResult_NotImplemented; }
    UzoResult GetTrack(std::uint32_t, Pelk::ITrack**) override { return UzoResult_NotImplemented; }
    UzoResult GetMetadata(IUzoUnknown**) override { return UzoResult_NotImplemented; }
    UzoResult GetDuration(Pelk::IRequest*) override { return UzoResult_NotImplemented; }
    UzoResult GetCurrentDuration(_uzoRational64*) override { return UzoResult_NotImplemented; }
    UzoResult GetContainerHandlerID(_uzoUID*) override { return UzoResult_NotImplemented; }
    UzoResult GetContainerHandlerDescription(const _uzoUTF8Char**) override { return UzoResult_NotImplemented; }
    UzoResult GetContainerHandlerFileExtensions(const _uzoUTF8Char**) override { return UzoResult_NotImplemented; }

    // Null until the first request arrives.
    UzoPtr<Pelk::IRequest> m_last;
    std::uint64_t m_count = 0;
    int m_cancelled = 0;
};

} // namespace

RegisteredHandler::RegisteredHandler(const _uzoUID& classId, const std::wstring& name, HandlerBehaviour& behaviour)
    : m_classId(classId)
{
    const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(Vantrel::Utilities::uzoComponentFactory());
    // The factory function runs later, when a component is asked for. It therefore copies classId
    // but refers to behaviour, which must outlive every handler created this way. The new handler
    // arrives with one reference that belongs to the caller, hence adopt.
    registry->registerClass(
        {classId, name,
         [classId, &behaviour] { return UzoPtr<IUzoUnknown>::adopt(createTestContainerHandler(classId, behaviour)); },
         Pelk::UzoCompType_StreamingContainerReader});
}

RegisteredHandler::~RegisteredHandler()
{
    // Handlers that already exist are not touched by this; it only takes the class out of the
    // registry.
    uzoQuery<Jovix::Uzo::IComponentRegistry>(Vantrel::Utilities::uzoComponentFactory())->unregisterClass(m_classId);
}

UzoPtr<Pelk::IResponse> sampleResponse(std::uint64_t flags, _uzoRational64 start, _uzoRational64 duration,
                                       const std::vector<std::string>& pieces, const std::vector<bool>& ends)
{
    std::vector<UzoPtr<Pelk::IAccessUnitDescription>> descriptions;
    // A piece without an entry in ends closes its access unit. Pieces {a, b} with ends {false}
    // give a first part that stays open and a second that ends the unit.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        descriptions.push_back(makeComponent<Description>(pieces[i], i < ends.size() ? ends[i] : true));
    return makeComponent<SampleResponse>(flags, start, duration, std::move(descriptions));
}

UzoPtr<Pelk::IResponse> fillerResponse(std::uint64_t flags, _uzoRational64 duration)
{
    return makeComponent<FillerResponse>(flags, duration);
}

UzoPtr<Pelk::IContainerBase> scriptedContainer()
{
    return makeComponent<Scripted>();
}

// The container must come from scriptedContainer, as the cast is unchecked, and must already have
// been given a request.
UzoPtr<Pelk::IAsyncQueue> lastRequestQueue(Pelk::IContainerBase& scripted)
{
    UzoPtr<Pelk::IAsyncQueue> queue;
    static_cast<Scripted&>(scripted).m_last->GetOutputQueue(queue.outArg());
    return queue;
}

// Has the same unchecked cast, but works before any request and then gives 0.
int cancelledRequests(Pelk::IContainerBase& scripted)
{
    return static_cast<Scripted&>(scripted).m_cancelled;
}

} // namespace OzmFITest
