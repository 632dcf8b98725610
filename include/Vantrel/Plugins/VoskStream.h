#pragma once

#include <Vantrel/Components/IUzoMalloc.h>
#include <Vantrel/Plugins/VoskTypes.h>

#include <cstddef>
#include <cstdint>

// How the library reads the streams of a clip through a media-access plug-in. The library uses each stream object
// from one thread at a time; only `IVoskReadFileAccess` may be called from any thread.
//
// Every operation that returns a `UzoResult` stores a new reference in its out-argument on success and null
// otherwise. "Empty at the end" means `UzoResult_NotFound` and null.

/// The bytes of one media file, offered by the library. A stream plug-in reads its file only through this, and keeps
/// a reference for as long as it reads.
class VANTREL_API IVoskReadFileAccess : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F10");

    /// Zero-terminated; empty before the file is open.
    virtual const wchar_t* GetFilename() const = 0;
    virtual bool GetSize(std::uint64_t* size) const = 0;
    /// True only when all `count` bytes at `offset` were read; a count of 0 always succeeds.
    virtual bool Read(std::uint64_t offset, void* buffer, std::uint64_t count) const = 0;

protected:
    ~IVoskReadFileAccess() = default;
};

/// Samples that a sample provider has written into memory from the caller's allocator.
class VANTREL_API IVoskAVBuffer : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F11");

    virtual void* GetData(std::size_t* size) = 0;

protected:
    ~IVoskAVBuffer() = default;
};

/// A piece of a coded sample, owned by the plug-in.
class VANTREL_API IVoskAVConstBuffer : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F12");

    /// The bytes stay valid while the buffer is held.
    virtual const void* GetData(std::size_t* size) = 0;

protected:
    ~IVoskAVConstBuffer() = default;
};

/// One coded sample, in pieces.
class VANTREL_API IVoskSegmentedSample : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F13");

    /// The pieces in order; empty at the end.
    virtual UzoResult NextBuffer(IVoskAVConstBuffer** buffer) = 0;

protected:
    ~IVoskSegmentedSample() = default;
};

/// The coded samples that one wanted sample needs.
class VANTREL_API IVoskSampleCollection : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F14");

    /// Empty at the end.
    virtual UzoResult NextSegmentedSample(IVoskSegmentedSample** sample) = 0;

protected:
    ~IVoskSampleCollection() = default;
};

/// Sample Mapper access: where the coded units of the stream lie in its media file.
class VANTREL_API IVoskStreamMapper : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F15");

    /// 0 when the plug-in does not know.
    virtual std::uint64_t GetEncodedUnitCount() = 0;
    virtual UzoResult GetEncodedUnitInfo(std::uint64_t unit, tagENCODINGUNITBASEINFO* info) = 0;

protected:
    ~IVoskStreamMapper() = default;
};

/// Sample Provider access: decoded samples in a format that the plug-in lists.
class VANTREL_API IVoskStreamProvider : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F16");

    /// An array of `Vosk::IMAGEBUFFERDESCRIPTOR` (image) or `Vosk::AUDIOBUFFERDESCRIPTOR` (audio) records, owned by the
    /// provider and valid while it lives.
    virtual UzoResult GetBufferDescriptors(VoskStreamType* streamType, const void** records,
                                           std::size_t* byteCount) = 0;

    /// `count` samples from `position` in the format of the one `descriptor` record, written into a single block that
    /// the plug-in takes from `allocator`. Fails for a request that reaches past the end of the stream. An image
    /// sample is one picture; audio samples are frames of interleaved channels.
    virtual UzoResult GetSamples(std::uint64_t position, std::uint64_t count, const void* descriptor,
                                 IUzoMalloc* allocator, std::uint32_t timeoutMilliseconds, IVoskAVBuffer** buffer) = 0;

protected:
    ~IVoskStreamProvider() = default;
};

/// Compressed Sample Provider access: the coded samples, handed over by the plug-in.
class VANTREL_API IVoskStreamCompressedProvider : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F17");

    /// Positions the provider so that the next collection holds the sample at `position`. `preCharge` receives how
    /// many samples before it, from the key sample on, must be decoded first.
    ///
    /// After a seek the provider gives one collection for each wanted sample, in order. The first collection also
    /// holds the pre-charge samples, ahead of the wanted one: the library counts collections, not samples, so a
    /// provider that gives the pre-charge in collections of its own loses the last samples of a cut.
    virtual UzoResult Seek(std::uint64_t position, std::uint64_t* preCharge) = 0;

    /// Empty at the end.
    virtual UzoResult NextSampleCollection(IVoskSampleCollection** collection) = 0;

protected:
    ~IVoskStreamCompressedProvider() = default;
};

/// The streams of one package of a clip, counted from 0 in the order of the package's tracks.
class VANTREL_API IVoskStreamInfo : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F18");

    /// Called once, before the first `GetAccessModes`.
    virtual UzoResult Prepare() = 0;
    /// A set of `VoskAccessMode` bits.
    virtual std::uint32_t GetAccessModes(std::uint32_t streamIndex) = 0;
    /// An `IVoskStreamMapper`, `IVoskStreamProvider` or `IVoskStreamCompressedProvider` for the one mode. The
    /// library may ask more than once; each call gives an accessor positioned at the start.
    virtual UzoResult GetStreamAccessor(std::uint32_t streamIndex, VoskAccessMode mode, IUzoUnknown** accessor) = 0;
    /// 0 when the plug-in does not know.
    virtual std::uint64_t GetSampleCount(std::uint32_t streamIndex) = 0;
    virtual UzoResult GetSampleBaseInfo(std::uint32_t streamIndex, std::uint64_t position, tagSAMPLEBASEINFO* info) = 0;

protected:
    ~IVoskStreamInfo() = default;
};
