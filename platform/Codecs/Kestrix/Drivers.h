#pragma once

#include "platform/Codecs/Kestrix/Buffers.h"

#include <string>

namespace codecs {

/// An edit unit may be pushed in several buffers; all but the last say `Continues`.
enum class UnitBoundary { Ends, Continues };

/// What transform drivers and the GOP closer have in common: units go in, worker threads change them, and the results
/// come out in order. One thread at a time calls it, except for `Abandon`. Releasing it drops what it holds and joins
/// its threads.
///
/// After a failure the status shows the error, output and room for input all at once, so that any wait ends, and
/// never a finished flush; pushing and popping fail from then on. An abandoned stream shows the same status, but what
/// was finished before can still be popped.
class IKXAsyncStream : public IUzoUnknown {
public:
    /// Waits until a bit of `mask` is set or the time has passed, and gives all bits.
    virtual std::uint64_t GetAsyncStatus(std::uint64_t waitMs, std::uint64_t mask) = 0;

    /// Never blocks. Keeps a reference to the buffer, and only reads it.
    virtual UzoResult PushFrame(ConstNIBPtr<IKXBuffer> buffer, UnitBoundary boundary = UnitBoundary::Ends) = 0;

    /// Gives a buffer of the provider, never an empty one.
    virtual UzoResult PopFrame(NIBPtr<IKXMemoryBuffer>& buffer) = 0;

    /// Ends the stream; what is held comes out. A push after the flush is done begins a new stream.
    virtual UzoResult Flush() = 0;

    /// Drops all that was pushed and not popped, and waits for the workers to let go. The next push begins a new
    /// stream.
    virtual void Discard() = 0;

    /// Ends the stream for good, from any thread, while another may wait for it or call it: for a caller that has
    /// been told to stop. No unit is begun any more, each worker lets go of its instance once the unit in hand is
    /// done, and every wait ends at once.
    virtual void Abandon() = 0;

    /// The reason of the failure, which was logged too; empty without one.
    virtual std::string GetErrorText() const = 0;
};

inline constexpr _uzoUID IID_IKXTransformDriverSB = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B20");

/// Runs one bound transform.
///
/// Pictures: one buffer comes out for each edit unit, from decoders in display order and from encoders in coded order.
/// Where a stream starts with an open GOP, its first decodable picture stands in for the leading ones.
/// Sound: units may be cut anywhere. A decoder gives one buffer for each unit that completes a frame, an encoder one
/// for each coded frame.
class IKXTransformDriverSB : public IKXAsyncStream {
public:
    static constexpr _uzoUID iid = IID_IKXTransformDriverSB;

    enum Status : std::uint64_t {
        OutputReady = 0x1,
        AcceptsInput = 0x4,
        Starved = 0x8, ///< Accepts input and has nothing to do.
        FlushDone = 0x10,
        Error = 0x80000000,
    };

    /// Once, before the first push.
    virtual UzoResult InitWithBufferProvider(NIBPtr<IKXBufferProvider> provider) = 0;
};

inline constexpr _uzoUID UzoCompID_GOPCloser = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B30");
inline constexpr _uzoUID IID_IGOPCloser = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B31");

/// Makes an AVC stream start with an IDR picture, by coding its pictures anew up to the first one that it has.
/// No picture is dropped, so the origin is the desired start point, and it is known as soon as that is configured.
class IGOPCloser : public IKXAsyncStream {
public:
    static constexpr _uzoUID iid = IID_IGOPCloser;

    enum Status : std::uint64_t {
        OutputReady = 0x01,
        AcceptsInput = 0x02,
        Starved = 0x04, ///< Accepts input and has nothing to do.
        FlushDone = 0x08,
        AuxReady = 0x10,
        Error = 0x80000000,
    };

    /// Once, before the first push, with a `node_closer_config`.
    virtual UzoResult Configure(NIBPtr<IKXBufferProvider> provider, const IKXNode& configuration) = 0;

    /// Sets `caux_stream_type` and `caux_origin`.
    virtual UzoResult PopAux(IKXNode& aux) = 0;
};

} // namespace codecs
