#pragma once

// The file-import interfaces: a container handler parses one media file that a feeder delivers to it and answers
// requests for its tracks' samples asynchronously.
//
// A host offers a container handler as a component class of type `UzoCompType_StreamingContainerReader` through the
// component factory that it passes to `Vantrel::initialize`; docs/plugins.md shows how. The library supplies the
// other components named here (feeder, big-buffer manager, queue, event, metadata translator) and the requests.
//
// All times are seconds. Results are `UzoResult`s: negative is a failure.

#include <Vantrel/AAFFile.h>
#include <Vantrel/Components/IUzoUnknown.h>

#include <cstddef>
#include <cstdint>

namespace Pelk {

inline constexpr _uzoUID UzoCompType_StreamingContainerReader = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B700");

inline constexpr _uzoUID UzoCompID_DefaultFeeder = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B701");
inline constexpr _uzoUID UzoCompID_BigBufferManager = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B702");
inline constexpr _uzoUID UzoCompID_AsyncQueue = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B703");
inline constexpr _uzoUID UzoCompID_Event = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B704");
inline constexpr _uzoUID UzoCompID_MetadataTranslator = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B705");

/// The value type of the metadata that a handler gives: the bytes of an AAF file that describes the clip.
inline constexpr _uzoUID UzoTypeID_AAFFileBytes = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B780");

/// A block of bytes that stays valid while a reference to it is held.
class VANTREL_API IBuffer : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B710");

    virtual const std::uint8_t* GetData() = 0;
    virtual std::size_t GetSize() = 0;

protected:
    ~IBuffer() = default;
};

/// Hands out buffers within a budget. Thread-safe.
class VANTREL_API IBigBufferManager : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B711");

    /// Reserves `initialBytes` at once and never holds more than `maximumBytes` in buffers that are alive.
    /// Called once, before any allocation.
    virtual UzoResult Initialize(std::uint64_t initialBytes, std::uint64_t maximumBytes) = 0;

    /// A buffer of `byteCount` bytes to fill; `UzoResult_OutOfMemory` past the budget.
    virtual UzoResult Allocate(std::size_t byteCount, IBuffer** buffer) = 0;

protected:
    ~IBigBufferManager() = default;
};

/// Delivers the bytes of one media file. Several handlers may read through one feeder at once, from any thread.
class VANTREL_API IFeeder : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B712");

    virtual UzoResult GetSize(std::uint64_t* byteCount) = 0;

    /// Up to `byteCount` bytes from `offset`, in a buffer of the feeder's manager; fewer only at the end of the file.
    /// Fails once the feeder is closed.
    virtual UzoResult Read(std::uint64_t offset, std::size_t byteCount, IBuffer** buffer) = 0;

protected:
    ~IFeeder() = default;
};

/// The side of a feeder that its owner opens and closes.
class VANTREL_API IFeederFileAccess : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B713");

    /// Opens a local file, given as UTF-8, for reading; `flags` 1 is the only value defined.
    virtual UzoResult Open(IBigBufferManager* manager, const _uzoUTF8Char* path, std::uint32_t flags) = 0;
    virtual UzoResult Close() = 0;

protected:
    ~IFeederFileAccess() = default;
};

/// How a handler is given its file.
class VANTREL_API IFeederInitContainer : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B714");

    /// Succeeds only when the handler reads the feeder's file. The handler keeps the feeder until `Close`.
    virtual UzoResult Initialize(IFeeder* feeder) = 0;
    /// Called once before the handler is released, also after `Initialize` refused.
    virtual UzoResult Close() = 0;

protected:
    ~IFeederInitContainer() = default;
};

/// Wakes one waiting thread. A signal given while nobody waits is kept for the next wait, which resets it.
class VANTREL_API IEvent : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B715");
    static constexpr std::uint32_t infinite = 0xFFFFFFFF;

    virtual UzoResult Signal() = 0;
    /// `UzoResult_OK` when signalled, `UzoResult_TimedOut` after `milliseconds` (`infinite`: no limit).
    virtual UzoResult Wait(std::uint32_t milliseconds) = 0;

protected:
    ~IEvent() = default;
};

inline constexpr UzoResult UzoResult_TimedOut = static_cast<UzoResult>(0x80000010);

/// Items in arrival order, between any threads.
class VANTREL_API IAsyncQueue : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B716");

    /// Takes a reference to the item and signals the event, if one is set.
    virtual UzoResult Enqueue(IUzoUnknown* item) = 0;
    /// The oldest item with its reference, or `UzoResult_NothingHeld` when empty. `flags` must be 0.
    virtual UzoResult Dequeue(IUzoUnknown** item, std::uint32_t flags) = 0;
    /// The event signalled on every `Enqueue`; signalled at once when items are waiting. Null removes it.
    virtual UzoResult SetSignalEvent(IEvent* event) = 0;

protected:
    ~IAsyncQueue() = default;
};

/// How urgently a request is to be served.
enum PriorityClass : std::uint32_t { PriorityClass_Low = 1, PriorityClass_Normal = 2, PriorityClass_High = 3 };

/// When and how urgently a request is to be served.
class VANTREL_API IPriority : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B720");

    /// 0: as soon as possible.
    virtual std::uint64_t DueTime() const = 0;
    virtual PriorityClass Priority() const = 0;

protected:
    ~IPriority() = default;
};

/// Made by the library. A handler posts its responses into the output queue, from any thread.
class VANTREL_API IRequest : public IPriority {
public:
    using Extends = IPriority;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B721");

    /// `UzoResult_InvalidArgument` for a null argument; `UzoResult_NothingHeld` (and null) when there is none.
    virtual UzoResult GetOutputQueue(IAsyncQueue** queue) const = 0;
    virtual UzoResult SetDebugInfo(IUzoUnknown* info) = 0;
    virtual UzoResult GetDebugInfo(IUzoUnknown** info) const = 0;

protected:
    ~IRequest() = default;
};

/// Bit 0 of `Flags`: the request starts exactly where the previous one of the same reader ended.
inline constexpr std::uint64_t SampleRequestFlag_Continuation = 1;

/// The samples of one track from `StartOffset` for `Duration`.
///
/// The responses cover the range in order, without gaps: sample responses of one sequence (an access unit and the
/// range of the track that it covers), and fillers where the track has no samples. The first sequence may start
/// before `StartOffset` (it holds the pre-charge), but not after it; for a continuation request it starts exactly
/// there. The last response carries `ResponseFlag_Last`.
class VANTREL_API ISampleRequest : public IRequest {
public:
    using Extends = IRequest;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B722");

    virtual std::uint32_t TrackNumber() const = 0;
    virtual _uzoRational64 StartOffset() const = 0;
    virtual _uzoRational64 Duration() const = 0;
    virtual std::uint64_t Flags() const = 0;

protected:
    ~ISampleRequest() = default;
};

/// Result flags of a response.
inline constexpr std::uint64_t ResponseFlag_Last = 1;          ///< the request's last response
inline constexpr std::uint64_t ResponseFlag_SequenceStart = 2; ///< never on a response that continues a sequence
inline constexpr std::uint64_t ResponseFlag_LastCancelled = 8; ///< the last response, after a cancellation

/// What a handler posts into a request's output queue. The kinds of response below derive from it.
class VANTREL_API IResponse : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B730");

    /// A combination of the `ResponseFlag_` bits.
    virtual std::uint64_t GetResultFlags() = 0;

protected:
    ~IResponse() = default;
};

/// One piece of an access unit.
class VANTREL_API IAccessUnitDescription : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B731");

    /// Non-zero when this piece ends its access unit.
    virtual std::uint32_t IsEndOfAccessUnit() = 0;
    virtual UzoResult GetSegmentedBuffer(IBuffer** buffer) = 0;

protected:
    ~IAccessUnitDescription() = default;
};

/// The sequence is the same for every sample response between two fillers.
class VANTREL_API ISampleResponse : public IResponse {
public:
    using Extends = IResponse;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B732");

    virtual _uzoRational64 GetSequenceStart() = 0;
    virtual _uzoRational64 GetSequenceDuration() = 0;
    virtual std::uint64_t GetAUDescriptionCount() = 0;
    virtual UzoResult GetAUDescription(std::uint64_t index, IAccessUnitDescription** description) = 0;

protected:
    ~ISampleResponse() = default;
};

/// A part of the track without samples.
class VANTREL_API IFillerResponse : public IResponse {
public:
    using Extends = IResponse;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B733");

    virtual _uzoRational64 GetDuration() = 0;

protected:
    ~IFillerResponse() = default;
};

/// The answer to `IContainerBase::GetDuration`.
class VANTREL_API IMetadataValueResponse : public IResponse {
public:
    using Extends = IResponse;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B734");

    /// An `IUzoValue`.
    virtual UzoResult GetValue(IUzoUnknown** value) = 0;

protected:
    ~IMetadataValueResponse() = default;
};

/// One track of a handler's clip, times in seconds.
class VANTREL_API ITrack : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B740");

    /// Several tracks may share a number: they are read together.
    virtual std::uint32_t TrackNumber() = 0;
    virtual UzoResult GetSampleDuration(_uzoRational64* duration) = 0;
    /// Where the track's samples begin on the clip's timeline.
    virtual _uzoRational64 StartTime() = 0;
    /// How much of the track's start lies before the clip's start: its pre-charge.
    virtual _uzoRational64 Origin() = 0;

protected:
    ~ITrack() = default;
};

/// A container handler. Every operation may be called from any thread.
class VANTREL_API IContainerBase : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B741");

    /// Takes a reference to the request; its responses go to its output queue. `id` names it for `CancelRequest`.
    virtual UzoResult EnqueueRequest(IRequest* request, std::uint64_t* id) = 0;
    /// The request ends soon after, with a last response.
    virtual UzoResult CancelRequest(std::uint64_t id) = 0;
    virtual UzoResult CancelPendingRequests() = 0;
    virtual UzoResult GetNumberOfTracks(std::uint32_t* count) = 0;
    virtual UzoResult GetTrackAt(std::uint32_t index, ITrack** track) = 0;
    virtual UzoResult GetTrack(std::uint32_t trackNumber, ITrack** track) = 0;
    /// An `IUzoValue` of type `UzoTypeID_AAFFileBytes`.
    virtual UzoResult GetMetadata(IUzoUnknown** metadata) = 0;
    /// Answers with one `IMetadataValueResponse` whose value is a `UzoTypeID_Rational64`.
    virtual UzoResult GetDuration(IRequest* request) = 0;
    virtual UzoResult GetCurrentDuration(_uzoRational64* duration) = 0;
    virtual UzoResult GetContainerHandlerID(_uzoUID* id) = 0;
    /// Zero-terminated; valid while the handler lives.
    virtual UzoResult GetContainerHandlerDescription(const _uzoUTF8Char** text) = 0;
    /// Such as "ext1;ext2"; valid while the handler lives.
    virtual UzoResult GetContainerHandlerFileExtensions(const _uzoUTF8Char** text) = 0;

protected:
    ~IContainerBase() = default;
};

/// Describes a handler's clip as an AAF file object that holds one master mob with a track for each of the
/// handler's tracks, in the same order.
class VANTREL_API IMetadataTranslator : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B742");

    /// `options` must be null.
    virtual UzoResult Translate(IContainerBase* container, IUzoUnknown* options, IUnknown** aafFile) = 0;

protected:
    ~IMetadataTranslator() = default;
};

inline constexpr _uzoUID IID_IFeeder = IFeeder::iid;
inline constexpr _uzoUID IID_IFeederFileAccess = IFeederFileAccess::iid;
inline constexpr _uzoUID IID_IFeederInitContainer = IFeederInitContainer::iid;
inline constexpr _uzoUID IID_IBigBufferManager = IBigBufferManager::iid;
inline constexpr _uzoUID IID_IAsyncQueue = IAsyncQueue::iid;
inline constexpr _uzoUID IID_IEvent = IEvent::iid;
inline constexpr _uzoUID IID_IPriority = IPriority::iid;
inline constexpr _uzoUID IID_IRequest = IRequest::iid;
inline constexpr _uzoUID IID_ISampleRequest = ISampleRequest::iid;
inline constexpr _uzoUID IID_IContainerBase = IContainerBase::iid;
inline constexpr _uzoUID IID_IMetadataTranslator = IMetadataTranslator::iid;

} // namespace Pelk
