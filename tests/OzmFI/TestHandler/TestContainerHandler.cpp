/*
 * Implements a container handler for a small packet format, along with the function that writes
 * such files. Initialize reads the file's index on the calling thread and starts one worker.
 * Requests are then queued under a mutex, and the worker takes them in order, posting the
 * responses to each request's own output queue. Close and the destructor both stop the worker
 * before anything it uses is released. A HandlerBehaviour, held by reference, supplies the test's
 * settings and receives its counts, so it has to outlive the handler. The reader and writer share
 * one layout of raw fields and must change together.
 */
#include "TestContainerHandler.h"

#include <Vantrel/Components/IUzoValue.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <numeric>
#include <thread>
#include <utility>

namespace OzmFITest {
namespace {

/// Holds one reference.
template <class T>
class Ref {
public:
    Ref() = default;
    // Implicit on purpose, so that a function returning a Ref can simply return nullptr.
    Ref(std::nullptr_t) {}
    /// Takes a reference of its own.
    explicit Ref(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    // Goes through the constructor above, so the copy adds a reference of its own.
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    // Converts to a base interface. The argument is taken by value, so it already holds a
    // reference, copied or moved, and detach hands it over without touching the count.
    template <class U>
    Ref(Ref<U> other) : m_object(other.detach())
    {
    }
    ~Ref() { reset(); }
    // The argument leaves with the old object and releases it at the end of the call, which also
    // makes self-assignment work.
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over a reference that already exists, such as the first one of a new object or the one
    // QueryInterface adds.
    static Ref adopt(T* object)
    {
        Ref held;
        held.m_object = object;
        return held;
    }

    // The member is cleared before Release is called, so code run by the release never sees a
    // pointer that is on its way out.
    void reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    T* detach() { return std::exchange(m_object, nullptr); }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For output arguments. Any object held so far is released first, because the callee
    // overwrites the pointer.
    T** out()
    {
        reset();
        return &m_object;
    }

private:
    T* m_object = nullptr;
};

// Gives an empty Ref for a null object or an interface that is not offered. A successful
// QueryInterface has already added the reference, so it is adopted.
template <class Interface>
Ref<Interface> query(IUzoUnknown* object)
{
    void* found = nullptr;
    if (!object || object->QueryInterface(Interface::iid, &found) < 0)
        return nullptr;
    return Ref<Interface>::adopt(static_cast<Interface*>(found));
}

// Climbs the chain of Extends and returns the pointer as the very interface that matched. The
// conversion to void* has to happen at that level, since the address may differ between bases.
template <class Interface>
void* interfaceWithId(Interface* object, const _uzoUID& interfaceId)
{
    if (interfaceId == Interface::iid)
        return object;
    if constexpr (requires { typename Interface::Extends; })
        return interfaceWithId<typename Interface::Extends>(object, interfaceId);
    else
        return nullptr;
}

/// The reference count and interface look-up of a component that offers `First` and `Others`.
template <class First, class... Others>
class Implements : public First, public Others... {
public:
    // destroy deletes through this class, so the destructor must be virtual for the derived one to
    // run, such as Handler's, which joins its thread.
    virtual ~Implements() = default;

    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        // IUzoUnknown may be inherited several times, once for each interface, so the cast goes by
        // way of First. That removes the ambiguity and gives the same address on each call. Other
        // IDs are tried on First and then on the rest, and the first match wins.
        void* found = interfaceId == IID_IUzoUnknown ? static_cast<IUzoUnknown*>(static_cast<First*>(this))
                                                     : interfaceWithId<First>(this, interfaceId);
        ((found = found ? found : interfaceWithId<Others>(this, interfaceId)), ...);
        *object = found;
        // By now the output has been written, so an unknown interface leaves the caller with null.
        if (!found)
            return UzoResult_NoInterface;
        AddRef();
        return UzoResult_OK;
    }

    std::uint32_t AddRef() override { return ++m_references; }

    std::uint32_t Release() override
    {
        // The decision rests on the value returned by this decrement. Reading the counter a second
        // time could let two threads both see zero.
        const std::uint32_t left = --m_references;
        if (left == 0)
            destroy();
        return left;
    }

private:
    [[gnu::noinline]] void destroy() { delete this; }

    // Starts at 1 for the creator, and make adopts that reference.
    std::atomic<std::uint32_t> m_references{1};
};

template <class T, class... Arguments>
Ref<T> make(Arguments&&... arguments)
{
    return Ref<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}

class Value : public Implements<IUzoValue> {
public:
    // Copies the bytes, so a caller may pass the address of a local variable, as durationValue
    // does.
    Value(const _uzoUID& type, const void* bytes, std::size_t size)
        : m_type(type), m_bytes(static_cast<const char*>(bytes), size)
    {
    }
    UzoResult GetValueInfo(_uzoUID* type, std::size_t* size) override
    {
        *type = m_type;
        *size = m_bytes.size();
        return UzoResult_OK;
    }
    UzoResult CopyValue(const _uzoUID& type, std::size_t size, void* value) override
    {
        // The type must match exactly, while a larger buffer is accepted and only the stored size
        // is written.
        if (type != m_type || size < m_bytes.size())
            return UzoResult_InvalidArgument;
        std::memcpy(value, m_bytes.data(), m_bytes.size());
        return UzoResult_OK;
    }

private:
    _uzoUID m_type;
    std::string m_bytes;
};

/// Exact arithmetic on the interface's rationals; the test values stay small.
struct Time {
    std::int64_t num;
    std::int64_t den;

    static Time of(const _uzoRational64& r) { return reduce(r.numerator, r.denominator); }
    static Time reduce(std::int64_t n, std::int64_t d)
    {
        // Moves the sign to the numerator, because operator< multiplies across and would give the
        // wrong answer for a negative denominator. For example, 4/-8 becomes -1/2.
        if (d < 0)
            n = -n, d = -d;
        // Zero over zero has a divisor of 0 and is taken as 0/1. Reduction also gives equal times
        // one spelling, so 1000/25 is logged as 40/1.
        const std::int64_t g = std::gcd(n, d);
        return g ? Time{n / g, d / g} : Time{0, 1};
    }
    // Sums are reduced again: 1/25 + 2/25 is first 75/625 and then 3/25, which keeps later
    // products small.
    Time operator+(Time o) const { return reduce(num * o.den + o.num * den, den * o.den); }
    Time operator-(Time o) const { return reduce(num * o.den - o.num * den, den * o.den); }
    Time operator*(std::int64_t k) const { return reduce(num * k, den); }
    bool operator<(Time o) const { return num * o.den < o.num * den; }
    _uzoRational64 uzo() const { return {num, den}; }
    /// The count of `step` that fits in this time, rounded down.
    std::int64_t floorDiv(Time step) const
    {
        const std::int64_t n = num * step.den, d = den * step.num;
        // Integer division rounds towards zero, so negative times need the second form. For -1/25
        // by steps of 2/25, n is -25 and d is 50, and -((25 + 49) / 50) gives -1 where plain
        // division gives 0. The step must be positive.
        return n >= 0 ? n / d : -((-n + d - 1) / d);
    }
};

// A window on another buffer that copies nothing. Its reference to the whole keeps the bytes
// alive, and the creator must choose an offset and size that lie within it.
class SubBuffer : public Implements<Pelk::IBuffer> {
public:
    SubBuffer(Ref<Pelk::IBuffer> whole, std::size_t offset, std::size_t size)
        : m_whole(std::move(whole)), m_offset(offset), m_size(size)
    {
    }
    const std::uint8_t* GetData() override { return m_whole->GetData() + m_offset; }
    std::size_t GetSize() override { return m_size; }

private:
    Ref<Pelk::IBuffer> m_whole;
    std::size_t m_offset, m_size;
};

class Description : public Implements<Pelk::IAccessUnitDescription> {
public:
    Description(Ref<Pelk::IBuffer> bytes, bool ends) : m_bytes(std::move(bytes)), m_ends(ends) {}
    std::uint32_t IsEndOfAccessUnit() override { return m_ends; }
    // The caller receives a reference of its own, and this object keeps the one it has.
    UzoResult GetSegmentedBuffer(Pelk::IBuffer** buffer) override
    {
        *buffer = Ref<Pelk::IBuffer>(m_bytes).detach();
        return UzoResult_OK;
    }

private:
    Ref<Pelk::IBuffer> m_bytes;
    bool m_ends;
};

class SampleResponse : public Implements<Pelk::ISampleResponse> {
public:
    SampleResponse(std::uint64_t flags, Time start, Time duration,
                   std::vector<Ref<Pelk::IAccessUnitDescription>> descriptions)
        : m_flags(flags), m_start(start), m_duration(duration), m_descriptions(std::move(descriptions))
    {
    }
    std::uint64_t GetResultFlags() override { return m_flags; }
    _uzoRational64 GetSequenceStart() override { return m_start.uzo(); }
    _uzoRational64 GetSequenceDuration() override { return m_duration.uzo(); }
    std::uint64_t GetAUDescriptionCount() override { return m_descriptions.size(); }
    UzoResult GetAUDescription(std::uint64_t index, Pelk::IAccessUnitDescription** description) override
    {
        if (index >= m_descriptions.size())
            return UzoResult_OutOfRange;
        *description = Ref<Pelk::IAccessUnitDescription>(m_descriptions[index]).detach();
        return UzoResult_OK;
    }

private:
    std::uint64_t m_flags;
    Time m_start, m_duration;
    std::vector<Ref<Pelk::IAccessUnitDescription>> m_descriptions;
};

class FillerResponse : public Implements<Pelk::IFillerResponse> {
public:
    FillerResponse(std::uint64_t flags, Time duration) : m_flags(flags), m_duration(duration) {}
    std::uint64_t GetResultFlags() override { return m_flags; }
    _uzoRational64 GetDuration() override { return m_duration.uzo(); }

private:
    std::uint64_t m_flags;
    Time m_duration;
};

class ValueResponse : public Implements<Pelk::IMetadataValueResponse> {
public:
    explicit ValueResponse(Ref<IUzoValue> value) : m_value(std::move(value)) {}
    // A value is answered by a single response, so that one is also the last.
    std::uint64_t GetResultFlags() override { return Pelk::ResponseFlag_Last; }
    UzoResult GetValue(IUzoUnknown** value) override
    {
        *value = Ref<IUzoUnknown>(m_value).detach();
        return UzoResult_OK;
    }

private:
    Ref<IUzoValue> m_value;
};

// The reference held here ends with the call, so a queue that keeps the response must take one of
// its own.
void post(Pelk::IAsyncQueue* queue, Ref<Pelk::IResponse> response)
{
    queue->Enqueue(response.get());
}

// Where a unit's bytes lie in the file. They are read only when a request needs them.
struct Unit {
    std::uint64_t offset;
    std::uint32_t size;
};

struct TrackIndex {
    std::uint32_t number;
    // Unit i begins at start - origin + i * sampleDuration on the clip's timeline.
    Time sampleDuration, start, origin;
    // Units 0, keyInterval, 2 * keyInterval and so on are key units. It must not be 0, as answer
    // divides by it.
    std::uint32_t keyInterval;
    std::vector<Unit> units;
};

class Track : public Implements<Pelk::ITrack> {
public:
    explicit Track(const TrackIndex& index) : m_index(index) {}
    std::uint32_t TrackNumber() override { return m_index.number; }
    UzoResult GetSampleDuration(_uzoRational64* duration) override
    {
        *duration = m_index.sampleDuration.uzo();
        return UzoResult_OK;
    }
    _uzoRational64 StartTime() override { return m_index.start.uzo(); }
    _uzoRational64 Origin() override { return m_index.origin.uzo(); }

private:
    // Refers into the handler's m_tracks, so a track object must not be used after its handler is
    // gone.
    const TrackIndex& m_index;
};

struct Pending {
    std::uint64_t id;
    // Keeps the request alive until the worker has answered it.
    Ref<Pelk::IRequest> request;
    // Set for GetDuration, whose request is answered with a value instead of samples.
    bool durationOnly;
};

class Handler : public Implements<Pelk::IContainerBase, Pelk::IFeederInitContainer> {
public:
    Handler(_uzoUID classId, HandlerBehaviour& behaviour) : m_classId(classId), m_behaviour(behaviour)
    {
        ++m_behaviour.liveHandlers;
    }

    ~Handler() override
    {
        // The worker uses the members of this object, so it has to end before they are destroyed.
        stop();
        --m_behaviour.liveHandlers;
    }

    UzoResult Initialize(Pelk::IFeeder* feeder) override
    {
        ++m_behaviour.initializations;
        // On a bad file no worker is started, and the later stop copes with that.
        if (!feeder || !readIndex(*feeder))
            return UzoResult_Failed;
        m_feeder = Ref<Pelk::IFeeder>(feeder);
        // Started last: the worker reads m_feeder and m_tracks without a lock, which works because
        // both are complete by now.
        m_worker = std::thread([this] { serve(); });
        return UzoResult_OK;
    }

    UzoResult Close() override
    {
        ++m_behaviour.closes;
        // The worker reads through the feeder, so it is stopped before the feeder is released. The
        // destructor calls stop again, which then finds nothing to join or clear.
        stop();
        m_feeder.reset();
        return UzoResult_OK;
    }

    UzoResult EnqueueRequest(Pelk::IRequest* request, std::uint64_t* id) override
    {
        if (!request || !id)
            return UzoResult_InvalidArgument;
        // Only sample requests are logged, and before they are queued, so the log follows the
        // order of the calls. Track 1 from 40 seconds for 40 seconds with flags 1 reads
        // "1:40/1+40/1 1".
        if (const auto sample = query<Pelk::ISampleRequest>(request)) {
            // The log has its own mutex, since it belongs to the shared behaviour and not to one
            // handler.
            const std::lock_guard lock(m_behaviour.requestsMutex);
            const Time start = Time::of(sample->StartOffset()), duration = Time::of(sample->Duration());
            m_behaviour.requests.push_back(std::to_string(sample->TrackNumber()) + ":" + std::to_string(start.num) +
                                           "/" + std::to_string(start.den) + "+" + std::to_string(duration.num) + "/" +
                                           std::to_string(duration.den) + " " + std::to_string(sample->Flags()));
        }
        return enqueue(request, false, id);
    }

    UzoResult CancelRequest(std::uint64_t id) override
    {
        const std::lock_guard lock(m_mutex);
        // Only records the ID. The worker looks for it before each unit and then ends the request
        // with a cancelled response, so the requester still has to wait for that. IDs are not
        // reused, so old entries can stay.
        m_cancelled.push_back(id);
        return UzoResult_OK;
    }

    UzoResult CancelPendingRequests() override { return UzoResult_NotImplemented; }

    UzoResult GetNumberOfTracks(std::uint32_t* count) override
    {
        *count = static_cast<std::uint32_t>(m_tracks.size());
        return UzoResult_OK;
    }

    UzoResult GetTrackAt(std::uint32_t index, Pelk::ITrack** track) override
    {
        if (index >= m_tracks.size())
            return UzoResult_OutOfRange;
        *track = make<Track>(m_tracks[index]).detach();
        return UzoResult_OK;
    }

    UzoResult GetTrack(std::uint32_t number, Pelk::ITrack** track) override
    {
        // The first track with the number is returned where several share it.
        for (const TrackIndex& each : m_tracks) {
            if (each.number == number) {
                *track = make<Track>(each).detach();
                return UzoResult_OK;
            }
        }
        return UzoResult_NotFound;
    }

    UzoResult GetMetadata(IUzoUnknown** metadata) override
    {
        // Empty bytes mean that the handler offers no metadata.
        if (m_behaviour.aafBytes.empty())
            return UzoResult_NotImplemented;
        *metadata = static_cast<IUzoValue*>(
            make<Value>(Pelk::UzoTypeID_AAFFileBytes, m_behaviour.aafBytes.data(), m_behaviour.aafBytes.size())
                .detach());
        return UzoResult_OK;
    }

    // The result comes later through the request's queue. The ID stays in here, so the caller has
    // none with which to cancel.
    UzoResult GetDuration(Pelk::IRequest* request) override
    {
        std::uint64_t id = 0;
        return enqueue(request, true, &id);
    }

    // Answers at once from the index, so it needs a successful Initialize.
    UzoResult GetCurrentDuration(_uzoRational64* duration) override
    {
        *duration = clipDuration().uzo();
        return UzoResult_OK;
    }

    UzoResult GetContainerHandlerID(_uzoUID* id) override
    {
        *id = m_classId;
        return UzoResult_OK;
    }

    UzoResult GetContainerHandlerDescription(const _uzoUTF8Char** text) override
    {
        *text = reinterpret_cast<const _uzoUTF8Char*>("Test packets");
        return UzoResult_OK;
    }

    UzoResult GetContainerHandlerFileExtensions(const _uzoUTF8Char** text) override
    {
        *text = reinterpret_cast<const _uzoUTF8Char*>("pkt");
        return UzoResult_OK;
    }

private:
    Ref<IUzoValue> durationValue() const
    {
        const _uzoRational64 duration = clipDuration().uzo();
        return make<Value>(UzoTypeID_Rational64, &duration, sizeof duration);
    }

    // Taken from the first track only, less its origin: 10 units of 1/25 with an origin of 2/25
    // last 8/25. readIndex refuses a file without tracks, so front has an element.
    Time clipDuration() const
    {
        const TrackIndex& first = m_tracks.front();
        return first.sampleDuration * static_cast<std::int64_t>(first.units.size()) - first.origin;
    }

    // A failed or short read gives an empty string, which callers notice by comparing the size.
    std::string readBytes(Pelk::IFeeder& feeder, std::uint64_t offset, std::size_t size)
    {
        Ref<Pelk::IBuffer> buffer;
        if (feeder.Read(offset, size, buffer.out()) < 0 || buffer->GetSize() != size)
            return {};
        return std::string(reinterpret_cast<const char*>(buffer->GetData()), size);
    }

    bool readIndex(Pelk::IFeeder& feeder)
    {
        std::uint64_t offset = 0;
        // Moves the position on even when the read fails; the callers give up at that point, so it
        // does not matter.
        const auto take = [&](std::size_t size) {
            std::string bytes = readBytes(feeder, offset, size);
            offset += size;
            return bytes;
        };
        // Copies raw bytes into the value, which matches append as long as the file is read on the
        // kind of machine that wrote it.
        const auto number = [&]<class T>(T& value) {
            const std::string bytes = take(sizeof value);
            if (bytes.size() != sizeof value)
                return false;
            std::memcpy(&value, bytes.data(), sizeof value);
            return true;
        };
        // The expected mark comes from the behaviour, so a test can make the handler refuse a file
        // by changing it.
        if (take(4) != m_behaviour.magic)
            return false;
        std::uint32_t trackCount = 0;
        if (!number(trackCount))
            return false;
        for (std::uint32_t t = 0; t < trackCount; ++t) {
            TrackIndex track{};
            _uzoRational64 sampleDuration{}, start{}, origin{};
            std::uint32_t unitCount = 0;
            // The || operators run from left to right and stop at the first failure, so the order
            // here is the order of the fields in the file.
            if (!number(track.number) || !number(sampleDuration) || !number(start) || !number(origin) ||
                !number(track.keyInterval) || !number(unitCount))
                return false;
            track.sampleDuration = Time::of(sampleDuration);
            track.start = Time::of(start);
            track.origin = Time::of(origin);
            for (std::uint32_t u = 0; u < unitCount; ++u) {
                std::uint32_t size = 0;
                if (!number(size))
                    return false;
                // Stores the position and skips the payload. A unit of 30 bytes at offset 100 puts
                // the next size field at 130.
                track.units.push_back({offset, size});
                offset += size;
            }
            m_tracks.push_back(std::move(track));
        }
        return !m_tracks.empty();
    }

    UzoResult enqueue(Pelk::IRequest* request, bool durationOnly, std::uint64_t* id)
    {
        {
            const std::lock_guard lock(m_mutex);
            // Once stopping, nothing more may be queued, because no worker would take it up.
            if (m_stopping)
                return UzoResult_Failed;
            *id = ++m_lastId;
            m_pending.push_back({*id, Ref<Pelk::IRequest>(request), durationOnly});
            // Raised under the lock, before the worker can reach the request and lower it again.
            ++m_behaviour.pendingRequests;
        }
        m_wake.notify_one();
        return UzoResult_OK;
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            // Set under the mutex so that the worker cannot miss it between testing its condition
            // and going to sleep.
            m_stopping = true;
        }
        m_wake.notify_one();
        // Not joinable when Initialize failed or never ran, or when stop has been called before.
        if (m_worker.joinable())
            m_worker.join();
        // No lock is needed here: the worker has ended and enqueue refuses new entries. Requests
        // still waiting are dropped without a response and taken off the shared count.
        m_behaviour.pendingRequests -= static_cast<int>(m_pending.size());
        m_pending.clear();
    }

    bool cancelled(std::uint64_t id)
    {
        const std::lock_guard lock(m_mutex);
        // Stopping counts as cancelling whatever is in progress, so stop need not wait for the
        // rest of a long request.
        return m_stopping || std::find(m_cancelled.begin(), m_cancelled.end(), id) != m_cancelled.end();
    }

    void serve()
    {
        for (;;) {
            Pending next;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
                // Checked before the queue, so a stop wins over waiting requests and leaves them
                // for stop to clear.
                if (m_stopping)
                    return;
                // Taken out under the lock but answered outside it, so that new requests and
                // cancellations can come in meanwhile.
                next = std::move(m_pending.front());
                m_pending.pop_front();
            }
            Ref<Pelk::IAsyncQueue> queue;
            next.request->GetOutputQueue(queue.out());
            if (next.durationOnly)
                post(queue.get(), make<ValueResponse>(durationValue()));
            else
                answer(next.id, *query<Pelk::ISampleRequest>(next.request.get()), *queue);
            // Lowered only after the final response has been posted, so a request counts as
            // pending for the whole time it is being answered.
            --m_behaviour.pendingRequests;
        }
    }

    void answer(std::uint64_t id, Pelk::ISampleRequest& request, Pelk::IAsyncQueue& queue)
    {
        const TrackIndex* track = nullptr;
        // Where tracks share a number the last one is used, so they need equal content. The
        // request must name a number that the file has.
        for (const TrackIndex& each : m_tracks)
            track = each.number == request.TrackNumber() ? &each : track;
        const Time start = Time::of(request.StartOffset());
        const Time end = start + Time::of(request.Duration());
        // The time of unit 0, from which the positions of all the others are counted.
        const Time zero = track->start - track->origin;

        // A start before the first unit is raised to unit 0. With units of 1/25 from zero, a start
        // of 7/25 gives unit 7.
        std::int64_t first = std::max<std::int64_t>(0, (start - zero).floorDiv(track->sampleDuration));
        // Steps back to the key unit at or before the start: with an interval of 5, unit 7 becomes
        // 7 - 2 = 5.
        first -= first % track->keyInterval;
        std::int64_t last = first;
        // A unit that begins exactly at the end is left out. For an end of 10/25, last stops at 10
        // and the units are 5 to 9.
        while (last < static_cast<std::int64_t>(track->units.size()) && zero + track->sampleDuration * last < end)
            ++last;
        // Nothing falls in the range, so a single filler covers it all. A track beginning at 5/25
        // that is asked for 0 to 3/25 gets a filler of 3/25.
        if (last == first) {
            post(&queue, make<FillerResponse>(Pelk::ResponseFlag_Last, end - start));
            return;
        }

        // May lie before the requested start; asked for 7/25 and starting at 5/25, the reader can
        // tell that the pre-charge is 2/25.
        const Time sequenceStart = zero + track->sampleDuration * first;
        const Time sequenceDuration = track->sampleDuration * (last - first);
        for (std::int64_t u = first; u < last; ++u) {
            // Checked before each unit, so a cancelled request stops at the next unit and still
            // ends with a response marked as last.
            if (cancelled(id)) {
                post(&queue, make<FillerResponse>(Pelk::ResponseFlag_LastCancelled, Time{0, 1}));
                return;
            }
            const Unit& unit = track->units[static_cast<std::size_t>(u)];
            Ref<Pelk::IBuffer> bytes;
            m_feeder->Read(unit.offset, unit.size, bytes.out());
            // A 7-byte unit is split into 3 and 4 bytes. A unit of 1 byte gives a half of 0 and
            // stays whole, as it does when splitting is off.
            const std::size_t half = m_behaviour.splitUnits ? unit.size / 2 : 0;
            std::vector<Ref<Pelk::IAccessUnitDescription>> descriptions;
            if (half != 0)
                descriptions.push_back(make<Description>(make<SubBuffer>(bytes, 0, half), false));
            descriptions.push_back(make<Description>(make<SubBuffer>(bytes, half, unit.size - half), true));
            // A sequence of one unit carries both flags.
            const std::uint64_t flags =
                (u == first ? Pelk::ResponseFlag_SequenceStart : 0) | (u + 1 == last ? Pelk::ResponseFlag_Last : 0);
            // Each response repeats the times of the whole sequence and not those of its own unit.
            post(&queue, make<SampleResponse>(flags, sequenceStart, sequenceDuration, std::move(descriptions)));
        }
    }

    const _uzoUID m_classId;
    HandlerBehaviour& m_behaviour;
    Ref<Pelk::IFeeder> m_feeder;
    // Must not change after Initialize: the worker reads it without a lock, and Track objects
    // refer to its elements.
    std::vector<TrackIndex> m_tracks;

    // Guards m_pending, m_cancelled, m_lastId and m_stopping while the worker runs.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_pending;
    std::vector<std::uint64_t> m_cancelled;
    std::uint64_t m_lastId = 0;
    bool m_stopping = false;
    std::thread m_worker;
};

// Writes the value's bytes as they lie in memory, so it suits only plain types without pointers.
template <class T>
void append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

std::string writeContainerFile(const std::string& path, const std::vector<TrackContent>& tracks)
{
    // Has to equal the behaviour's magic for the handler to accept the file.
    std::string bytes = "PKT1";
    append(bytes, static_cast<std::uint32_t>(tracks.size()));
    for (const TrackContent& track : tracks) {
        append(bytes, track.number);
        append(bytes, track.sampleDuration);
        append(bytes, track.start);
        append(bytes, track.origin);
        append(bytes, track.keyInterval);
        append(bytes, static_cast<std::uint32_t>(track.units.size()));
        for (const std::string& unit : track.units) {
            // The size goes before the bytes, which lets readIndex step from unit to unit without
            // reading them.
            append(bytes, static_cast<std::uint32_t>(unit.size()));
            bytes += unit;
        }
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

IUzoUnknown* createTestContainerHandler(const _uzoUID& classId, HandlerBehaviour& behaviour)
{
    // The handler has two interface bases, so the way to IUzoUnknown must be named. The one
    // reference it was created with passes to the caller.
    return static_cast<Pelk::IContainerBase*>(make<Handler>(classId, behaviour).detach());
}

} // namespace OzmFITest
