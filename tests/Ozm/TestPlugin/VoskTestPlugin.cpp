/*
 * Serves clips, volumes and streams out of "VTC1" files through reference-counted components. The
 * factory creates a stream handler or a volume handler, and both arrive at a Clip, whose parsed
 * tables drive all later answers. Opening a path gives a clip object that hands out its AAF, while
 * CreateStreamInfo reads through the caller's file access and leads to a stream info. The
 * accessors made there each hold a Stream, which shares the reader and the tables and so keeps
 * them alive. Prepare has to run before GetAccessModes reports anything, and voskTestPluginFactory
 * has to set the AAF creator before GetAAF can succeed.
 */
#include "VoskTestPlugin.h"

#include <Vantrel/Plugins/VoskClip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Changed only by Component's constructor and destructor, so plain helpers such as Ref, Stream and
// Clip are not counted.
std::atomic<int> g_liveObjects{0};
// A bit mask, read afresh at each query: a change reaches stream infos that already exist, but not
// accessors already handed out.
std::atomic<std::uint32_t> g_accessModes{7};

/// The reference counting of the plug-in's components, with the interfaces that they answer.
template <class... Interfaces>
class Component : public Interfaces... {
public:
    Component() { ++g_liveObjects; }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() { --g_liveObjects; }

    // Compares the ID with the `iid` of each interface in the pack; the fold keeps the first match
    // and leaves null when there is none.
    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        *object = nullptr;
        // With several interfaces a direct cast from `this` could be ambiguous. Going through the
        // first one also returns the same pointer for each query of IUzoUnknown.
        if (interfaceId == IID_IUzoUnknown)
            *object = static_cast<IUzoUnknown*>(static_cast<typename First<Interfaces...>::Type*>(this));
        ((*object = *object ? *object : (interfaceId == Interfaces::iid ? static_cast<Interfaces*>(this) : nullptr)),
         ...);
        if (!*object)
            return UzoResult_NoInterface;
        // The pointer handed out carries its own reference, which the caller has to release.
        AddRef();
        return UzoResult_OK;
    }

    std::uint32_t AddRef() override { return ++m_references; }

    std::uint32_t Release() override
    {
        // Kept in a local because `delete this` destroys m_references, which must not be read
        // afterwards for the return value.
        const std::uint32_t count = --m_references;
        if (count == 0)
            delete this;
        return count;
    }

private:
    // Picks the head of a parameter pack, so that QueryInterface has one fixed base to cast
    // through.
    template <class Head, class...>
    struct First {
        using Type = Head;
    };

    // Starts at one: whoever calls `new` owns that reference, so it is either adopted by a Ref or
    // stored straight into an out-argument without a further AddRef.
    std::atomic<std::uint32_t> m_references{1};
};

/// Holds one reference.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference that the caller already owns, without AddRef. Passing a borrowed
    // pointer would release it once too often.
    explicit Ref(T* adopted) : m_object(adopted) {}
    Ref(const Ref& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->AddRef();
    }
    // The by-value parameter has taken its reference before the swap, and it releases the old
    // object when it goes out of scope. Self-assignment therefore works without a test.
    Ref& operator=(Ref other)
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref()
    {
        if (m_object)
            m_object->Release();
    }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    /// A new reference for an out-argument.
    template <class Interface>
    UzoResult give(Interface** out) const
    {
        if (!out)
            return UzoResult_InvalidArgument;
        *out = m_object;
        // An empty Ref stores null and answers NotFound; the iterators below use this as their end
        // mark, and openClip as its failure.
        if (!m_object)
            return UzoResult_NotFound;
        // This Ref keeps its own reference, so the caller needs a second one.
        m_object->AddRef();
        return UzoResult_OK;
    }

private:
    T* m_object = nullptr;
};

// Adopts the first reference of the new object, so a temporary result that nobody keeps destroys
// it again.
template <class T, class... Arguments>
Ref<T> make(Arguments&&... arguments)
{
    return Ref<T>(new T(std::forward<Arguments>(arguments)...));
}

// Encodes to UTF-8, taking each wchar_t as one whole code point. U+00E9, for example, takes the
// two-byte branch: 0xC0 | 0xE9 >> 6 is 0xC3 and 0x80 | 0x29 is 0xA9. The text must be non-null and
// terminated; the callers test for null first.
std::string narrow(const wchar_t* text)
{
    std::string result;
    for (; *text; ++text) {
        const auto code = static_cast<std::uint32_t>(*text);
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | code >> 6);
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result += static_cast<char>(0xE0 | code >> 12);
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | code >> 18);
            result += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

/// Where the plug-in reads a clip from: a file it opens itself, to describe a clip, or the library's file access.
class Reader {
public:
    virtual ~Reader() = default;
    // Callers take true to mean that all `count` bytes have arrived and use the buffer without a
    // further check.
    virtual bool read(std::uint64_t offset, void* buffer, std::uint64_t count) const = 0;
};

class FileReader final : public Reader {
public:
    // A file that can't be opened doesn't throw: m_file stays null, isOpen() tells, and read()
    // returns false.
    explicit FileReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~FileReader() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool isOpen() const { return m_file != nullptr; }
    // Seeks before each read, so calls don't depend on the position that an earlier one left
    // behind. An item size of 1 makes fread return bytes, so a short read at the end of the file
    // counts as failure.
    bool read(std::uint64_t offset, void* buffer, std::uint64_t count) const override
    {
        return m_file && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(buffer, 1, count, m_file) == count;
    }

private:
    std::FILE* m_file;
};

// Holds a reference on the library's file access for its whole life. Accessors share the reader,
// so the access is released only after the last of them has gone.
class AccessReader final : public Reader {
public:
    explicit AccessReader(IVoskReadFileAccess* access) : m_access(access) { m_access->AddRef(); }
    ~AccessReader() override { m_access->Release(); }
    bool read(std::uint64_t offset, void* buffer, std::uint64_t count) const override
    {
        return m_access->Read(offset, buffer, count);
    }

private:
    IVoskReadFileAccess* m_access;
};

struct Track {
    VoskTestTrackRecord record{};
    std::vector<VoskTestSampleRecord> samples;

    // Any kind other than 0 is handled as sound.
    bool isPicture() const { return record.kind == 0; }
    /// The key sample at or before a sample.
    std::uint64_t keyBefore(std::uint64_t position) const
    {
        // Needs a position inside the table. With keys at 0, 12 and 24, position 17 walks back to
        // 12; sample 0 ends the walk even if it has no key flag.
        while (position > 0 && !(samples[position].flags & VoskTestSampleKey))
            --position;
        return position;
    }
};

struct Clip {
    VoskTestClipHeader header{};
    std::vector<Track> tracks;

    // The track records form one block ahead of all the sample tables, hence two loops with a
    // running offset. After false the clip may be partly filled and has to be dropped, as both
    // callers do.
    bool load(const Reader& reader)
    {
        // The bytes go straight into the struct, so the host must share the file's byte order and
        // layout. The track count is limited before it sizes the vector.
        if (!reader.read(0, &header, sizeof header) || std::memcmp(header.magic, "VTC1", 4) != 0 ||
            header.trackCount > 16)
            return false;
        std::uint64_t offset = sizeof header;
        tracks.resize(header.trackCount);
        for (Track& track : tracks) {
            if (!reader.read(offset, &track.record, sizeof track.record))
                return false;
            offset += sizeof track.record;
        }
        for (Track& track : tracks) {
            // Tested before the resize: at most 16777216 records of 16 bytes, so one table takes
            // no more than 256 MiB.
            if (track.record.sampleCount > (1u << 24))
                return false;
            track.samples.resize(track.record.sampleCount);
            const std::uint64_t bytes = track.samples.size() * sizeof(VoskTestSampleRecord);
            if (!reader.read(offset, track.samples.data(), bytes))
                return false;
            offset += bytes;
        }
        return true;
    }
};

// Streams.

class SampleBuffer final : public Component<IVoskAVConstBuffer> {
public:
    explicit SampleBuffer(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // The pointer stays valid only while this buffer is alive, since the vector goes with it.
    const void* GetData(std::size_t* size) override
    {
        if (size)
            *size = m_bytes.size();
        return m_bytes.data();
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// A coded sample, handed over in two pieces so that the library must join them.
class SegmentedSample final : public Component<IVoskSegmentedSample> {
public:
    explicit SegmentedSample(std::vector<std::uint8_t> bytes)
    {
        // Five bytes are split into 2 and 3. A single byte gives half = 0, so the first piece is
        // left out; an empty sample still yields one empty piece.
        const std::size_t half = bytes.size() / 2;
        if (half > 0)
            m_pieces.push_back(make<SampleBuffer>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + half)));
        m_pieces.push_back(make<SampleBuffer>(std::vector<std::uint8_t>(bytes.begin() + half, bytes.end())));
    }
    // Runs forward once: m_next is never reset, so after the last piece each call answers NotFound
    // with a null buffer.
    UzoResult NextBuffer(IVoskAVConstBuffer** buffer) override
    {
        if (m_next == m_pieces.size())
            return Ref<SampleBuffer>().give(buffer);
        return m_pieces[m_next++].give(buffer);
    }

private:
    std::vector<Ref<SampleBuffer>> m_pieces;
    std::size_t m_next = 0;
};

// Walks its samples in the same single pass as SegmentedSample walks its pieces.
class SampleCollection final : public Component<IVoskSampleCollection> {
public:
    explicit SampleCollection(std::vector<Ref<SegmentedSample>> samples) : m_samples(std::move(samples)) {}
    UzoResult NextSegmentedSample(IVoskSegmentedSample** sample) override
    {
        if (m_next == m_samples.size())
            return Ref<SegmentedSample>().give(sample);
        return m_samples[m_next++].give(sample);
    }

private:
    std::vector<Ref<SegmentedSample>> m_samples;
    std::size_t m_next = 0;
};

// Copies are cheap and independent of the stream info, as they share the reader and the clip. The
// index isn't checked here; GetStreamAccessor does that before it builds one.
class Stream {
public:
    Stream(std::shared_ptr<const Reader> reader, std::shared_ptr<const Clip> clip, std::size_t index)
        : m_reader(std::move(reader)), m_clip(std::move(clip)), m_track(m_clip->tracks[index])
    {
    }

    // Returns false past the last sample as well as on a failed read.
    bool codedSample(std::uint64_t position, std::vector<std::uint8_t>& bytes) const
    {
        if (position >= m_track.samples.size())
            return false;
        const VoskTestSampleRecord& sample = m_track.samples[position];
        bytes.resize(sample.size);
        return m_reader->read(sample.offset, bytes.data(), sample.size);
    }

    const Track& track() const { return m_track; }
    const Reader& reader() const { return *m_reader; }

private:
    std::shared_ptr<const Reader> m_reader;
    std::shared_ptr<const Clip> m_clip; ///< Outlives the stream info, as accessors may.
    // Refers into *m_clip, which copies share, so it stays valid in each copy. It must be declared
    // after m_clip, because its initialiser reads that member and not the moved-from argument.
    const Track& m_track;
};

class Mapper final : public Component<IVoskStreamMapper> {
public:
    explicit Mapper(Stream stream) : m_stream(std::move(stream)), m_track(m_stream.track()) {}
    std::uint64_t GetEncodedUnitCount() override { return m_track.samples.size(); }
    // Offsets count from the start of the clip file. For sound, unit 100 of 96000 reports a run
    // length of 95900, so one call covers the rest of the track.
    UzoResult GetEncodedUnitInfo(std::uint64_t unit, tagENCODINGUNITBASEINFO* info) override
    {
        if (!info || unit >= m_track.samples.size())
            return UzoResult_OutOfRange;
        const VoskTestSampleRecord& sample = m_track.samples[unit];
        info->byteOffset = sample.offset;
        info->byteSize = sample.size;
        // The PCM samples lie back to back; pictures are described one at a time.
        info->runLength = m_track.isPicture() ? 1 : m_track.samples.size() - unit;
        info->firstSample = unit;
        info->sampleCount = 1;
        return UzoResult_OK;
    }

private:
    Stream m_stream;
    const Track& m_track;
};

// Doesn't own its memory, which comes from the allocator given to GetSamples; destroying the
// buffer leaves that memory allocated.
class DecodedBuffer final : public Component<IVoskAVBuffer> {
public:
    DecodedBuffer(void* data, std::size_t size) : m_data(data), m_size(size) {}
    void* GetData(std::size_t* size) override
    {
        if (size)
            *size = m_size;
        return m_data;
    }

private:
    void* m_data;
    std::size_t m_size;
};

class Provider final : public Component<IVoskStreamProvider> {
public:
    // Builds the descriptor records once, as raw bytes, because pictures and sound use different
    // structs.
    explicit Provider(Stream stream) : m_stream(std::move(stream))
    {
        const VoskTestTrackRecord& record = m_stream.track().record;
        if (m_stream.track().isPicture()) {
            Vosk::IMAGEBUFFERDESCRIPTOR uyvy;
            uyvy.ePixelFormat = Vosk::VoskPixelFormat_UYVY;
            uyvy.width = record.width;
            uyvy.height = record.height;
            uyvy.eColorSpace = Vosk::VoskColorSpace_YUV709;
            uyvy.eChroma = Vosk::VoskChroma_422;
            uyvy.eCompType = Vosk::VoskComponentType_8Bit;
            uyvy.eTempFO = Vosk::VoskFieldOrder_Progressive;
            uyvy.eSpatFO = Vosk::VoskFieldOrder_Progressive;
            // A format that the library does not take comes first, so that it must be skipped.
            Vosk::IMAGEBUFFERDESCRIPTOR yvyu = uyvy;
            yvyu.ePixelFormat = Vosk::VoskPixelFormat_YVYU;
            // Two records lie back to back, and readers tell their number from the byte count.
            m_descriptors.resize(2 * sizeof uyvy);
            std::memcpy(m_descriptors.data(), &yvyu, sizeof yvyu);
            std::memcpy(m_descriptors.data() + sizeof yvyu, &uyvy, sizeof uyvy);
        } else {
            Vosk::AUDIOBUFFERDESCRIPTOR pcm;
            pcm.eAudioFormat = Vosk::VoskAudioFormat_PCM;
            // In a sound track's record, height holds the bits of a channel sample and width the
            // channel count.
            pcm.bitsPerSample = static_cast<std::uint16_t>(record.height);
            // Rounds up to whole bytes: 24 bits give (24 + 7) / 8 = 3, and 20 bits also give 3.
            pcm.nChannelByteSize = static_cast<std::uint16_t>((record.height + 7) / 8);
            pcm.NChannels = record.width;
            m_descriptors.resize(sizeof pcm);
            std::memcpy(m_descriptors.data(), &pcm, sizeof pcm);
        }
    }

    // Hands out a pointer into m_descriptors, so the records can be read only as long as the
    // provider lives.
    UzoResult GetBufferDescriptors(VoskStreamType* streamType, const void** records, std::size_t* byteCount) override
    {
        if (!streamType || !records || !byteCount)
            return UzoResult_InvalidArgument;
        *streamType = m_stream.track().isPicture() ? VoskStreamType_Image : VoskStreamType_Audio;
        *records = m_descriptors.data();
        *byteCount = m_descriptors.size();
        return UzoResult_OK;
    }

    UzoResult GetSamples(std::uint64_t position, std::uint64_t count, const void* descriptor, IUzoMalloc* allocator,
                         std::uint32_t /*timeoutMilliseconds*/, IVoskAVBuffer** buffer) override
    {
        if (!buffer || !allocator || !descriptor)
            return UzoResult_InvalidArgument;
        *buffer = nullptr;
        const Track& track = m_stream.track();
        if (count == 0 || position + count > track.samples.size())
            return UzoResult_OutOfRange;

        const bool picture = track.isPicture();
        // Pictures are served one per call, whereas a sound request may span many samples.
        if (picture && count != 1)
            return UzoResult_InvalidArgument;
        // Sound takes the size of the first sample for all of them: 1920 samples of 6 bytes make a
        // single read of 11520 bytes. This relies on equal sizes and back-to-back storage.
        const std::uint64_t size = picture ? track.record.decodedSampleSize : count * track.samples[position].size;
        auto* const data = static_cast<std::uint8_t*>(allocator->Alloc(size));
        if (!data)
            return UzoResult_OutOfMemory;
        // Decoded pictures have a fixed size, so the offset is computed: at 128 by 96 in UYVY a
        // picture takes 24576 bytes, and picture 3 starts 73728 bytes after decodedOffset. Sound
        // has no decoded copy and is read from its coded samples.
        const std::uint64_t offset = picture ? track.record.decodedOffset + position * track.record.decodedSampleSize
                                             : track.samples[position].offset;
        if (!m_stream.reader().read(offset, data, size))
            return UzoResult_Failed;
        *buffer = new DecodedBuffer(data, size);
        return UzoResult_OK;
    }

private:
    Stream m_stream;
    std::vector<std::uint8_t> m_descriptors;
};

// Keeps a read position between calls. Without a Seek it starts at sample 0.
class CompressedProvider final : public Component<IVoskStreamCompressedProvider> {
public:
    explicit CompressedProvider(Stream stream) : m_stream(std::move(stream)) {}

    UzoResult Seek(std::uint64_t position, std::uint64_t* preCharge) override
    {
        if (!preCharge || position >= m_stream.track().samples.size())
            return UzoResult_OutOfRange;
        // Decoding can start only at a key sample. For position 17 with keys every 12, m_key is 12
        // and the pre-charge is 5, the samples to decode before the wanted one.
        m_key = m_stream.track().keyBefore(position);
        *preCharge = position - m_key;
        m_next = m_key;
        m_firstWanted = position;
        return UzoResult_OK;
    }

    // After Seek(17) with the key at 12, `end` is max(12, 17) + 1 = 18, so the first collection
    // holds samples 12 to 17. From then on m_next is past m_firstWanted and each call gives one
    // sample.
    UzoResult NextSampleCollection(IVoskSampleCollection** collection) override
    {
        // The first collection holds the pre-charge samples as well as the first wanted one.
        const std::uint64_t end = std::max(m_next, m_firstWanted) + 1;
        std::vector<Ref<SegmentedSample>> samples;
        for (; m_next < end; ++m_next) {
            std::vector<std::uint8_t> bytes;
            // Stops at the end of the track; samples gathered before that are still handed out.
            if (!m_stream.codedSample(m_next, bytes))
                break;
            samples.push_back(make<SegmentedSample>(std::move(bytes)));
        }
        // Nothing gathered means NotFound and a null collection, not an empty collection.
        if (samples.empty())
            return Ref<SampleCollection>().give(collection);
        return make<SampleCollection>(std::move(samples)).give(collection);
    }

private:
    Stream m_stream;
    std::uint64_t m_key = 0;
    std::uint64_t m_next = 0;
    std::uint64_t m_firstWanted = 0;
};

class StreamInfo final : public Component<IVoskStreamInfo> {
public:
    // Moves the clip into shared storage, so that accessors can hold it without copying the sample
    // tables.
    StreamInfo(std::shared_ptr<const Reader> reader, Clip clip)
        : m_reader(std::move(reader)), m_clipHolder(std::make_shared<const Clip>(std::move(clip))),
          m_clip(*m_clipHolder)
    {
    }

    // Sets a flag that only GetAccessModes looks at.
    UzoResult Prepare() override
    {
        m_prepared = true;
        return UzoResult_OK;
    }

    // An index out of range gives 0, the same answer as before Prepare.
    std::uint32_t GetAccessModes(std::uint32_t index) override
    {
        return m_prepared && index < m_clip.tracks.size() ? g_accessModes.load() : 0;
    }

    UzoResult GetStreamAccessor(std::uint32_t index, VoskAccessMode mode, IUzoUnknown** accessor) override
    {
        if (!accessor)
            return UzoResult_InvalidArgument;
        *accessor = nullptr;
        // The index has to be tested before Stream uses it. The mode must share a bit with those
        // offered at this moment.
        if (index >= m_clip.tracks.size() || !(g_accessModes.load() & mode))
            return UzoResult_NotFound;
        const Stream stream(m_reader, m_clipHolder, index);
        switch (mode) {
        case VoskAccessMode_SampleMapper: *accessor = new Mapper(stream); break;
        case VoskAccessMode_SampleProvider: *accessor = static_cast<IVoskStreamProvider*>(new Provider(stream)); break;
        case VoskAccessMode_CompressedSampleProvider: *accessor = new CompressedProvider(stream); break;
        }
        // A mode that passes the mask but equals none of the cases, such as two modes combined,
        // leaves the accessor null and ends here as NotFound.
        return *accessor ? UzoResult_OK : UzoResult_NotFound;
    }

    std::uint64_t GetSampleCount(std::uint32_t index) override
    {
        return index < m_clip.tracks.size() ? m_clip.tracks[index].samples.size() : 0;
    }

    UzoResult GetSampleBaseInfo(std::uint32_t index, std::uint64_t position, tagSAMPLEBASEINFO* info) override
    {
        if (!info || index >= m_clip.tracks.size() || position >= m_clip.tracks[index].samples.size())
            return UzoResult_OutOfRange;
        const Track& track = m_clip.tracks[index];
        const bool key = (track.samples[position].flags & VoskTestSampleKey) != 0;
        // Without B pictures, stored and displayed order are the same.
        info->temporalOffset = 0;
        // Zero or negative: position 17 with its key at 12 gives -5, a key sample 0. The unsigned
        // subtraction can't wrap, as keyBefore never returns more than its argument.
        info->keyFrameOffset = -static_cast<std::int64_t>(position - track.keyBefore(position));
        info->sampleSize = track.samples[position].size;
        info->sampleGroupCount = 1;
        info->flags = key ? tagSAMPLEBASEINFO::flagRandomAccess | tagSAMPLEBASEINFO::flagFrameTypeI : 0;
        return UzoResult_OK;
    }

private:
    std::shared_ptr<const Reader> m_reader;
    std::shared_ptr<const Clip> m_clipHolder;
    // Bound to the clip inside m_clipHolder, so it must be declared after the holder.
    const Clip& m_clip;
    bool m_prepared = false;
};

// Clips and volumes.

VoskTestAAFCreator g_createAAF = nullptr;

class TestClip final : public Component<IVoskClip> {
public:
    TestClip(std::shared_ptr<const FileReader> reader, Clip clip) : m_reader(std::move(reader)), m_clip(std::move(clip))
    {
    }

    // Reads the bytes again and creates a new AAF file at each call; nothing is cached.
    UzoResult GetAAF(IAAFFile** file) override
    {
        if (!file)
            return UzoResult_InvalidArgument;
        *file = nullptr;
        // Lives only until this call returns, so the creator must not keep the pointer that it is
        // given.
        std::vector<std::uint8_t> bytes(m_clip.header.aafSize);
        if (!g_createAAF || bytes.empty() || !m_reader->read(m_clip.header.aafOffset, bytes.data(), bytes.size()))
            return UzoResult_Failed;
        *file = g_createAAF(bytes.data(), bytes.size());
        // A null result from the creator is reported as OutOfMemory.
        return *file ? UzoResult_OK : UzoResult_OutOfMemory;
    }

private:
    std::shared_ptr<const FileReader> m_reader;
    Clip m_clip;
};

// Returns an empty Ref for a file that can't be opened or parsed, which give() then turns into
// NotFound.
Ref<TestClip> openClip(const std::string& path)
{
    auto reader = std::make_shared<FileReader>(path);
    Clip clip;
    if (!reader->isOpen() || !clip.load(*reader))
        return {};
    return make<TestClip>(std::move(reader), std::move(clip));
}

class StreamHandler final : public Component<IVoskStreamHandler> {
public:
    UzoResult OpenClip(const wchar_t* path, IVoskClip** clip) override
    {
        if (!path || !clip)
            return UzoResult_InvalidArgument;
        return openClip(narrow(path)).give(clip);
    }

    UzoResult CreateStreamInfo(const AAFMobID& mobID, IVoskReadFileAccess* file, IVoskStreamInfo** info) override
    {
        if (!file || !info)
            return UzoResult_InvalidArgument;
        *info = nullptr;
        // The reader takes its own reference, so the caller may release `file` once this returns.
        auto reader = std::make_shared<AccessReader>(file);
        Clip clip;
        // The ID can be compared only after load has filled the header. A clip of another package
        // is refused as NotFound, just like an unreadable one.
        if (!clip.load(*reader) || std::memcmp(clip.header.packageMobID.bytes, mobID.bytes, sizeof mobID.bytes) != 0)
            return UzoResult_NotFound;
        *info = new StreamInfo(std::move(reader), std::move(clip));
        return UzoResult_OK;
    }
};

/// The clip files of a folder, in the order of their names; the folder's own name is the volume's.
class TestVolume final : public Component<IVoskVolume> {
public:
    TestVolume(std::wstring name, std::string folder, std::vector<std::string> files)
        : m_name(std::move(name)), m_folder(std::move(folder)), m_files(std::move(files))
    {
    }

    const wchar_t* GetVolumeName() override { return m_name.c_str(); }
    std::uint32_t GetClipCount() override { return static_cast<std::uint32_t>(m_files.size()); }
    // Opens the file only now and anew at each call, so a file that is broken or has vanished
    // shows up here and not in OpenVolume.
    UzoResult GetClip(std::uint32_t index, IVoskClip** clip) override
    {
        if (!clip || index >= m_files.size())
            return UzoResult_OutOfRange;
        return openClip(m_folder + "/" + m_files[index]).give(clip);
    }

private:
    std::wstring m_name;
    std::string m_folder;
    std::vector<std::string> m_files;
};

class VolumeHandler final : public Component<IVoskVolumeHandler> {
public:
    UzoResult OpenVolume(const wchar_t* path, IVoskVolume** volume) override
    {
        if (!path || !volume)
            return UzoResult_InvalidArgument;
        *volume = nullptr;
        const std::string folder = narrow(path);
        DIR* const directory = ::opendir(folder.c_str());
        if (!directory)
            return UzoResult_NotFound;
        std::vector<std::string> files;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            // Asking for more than 4 characters leaves out a file named just ".vtc" and keeps the
            // subtraction from wrapping on shorter names.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vtc") == 0)
                files.push_back(name);
        }
        ::closedir(directory);
        // A folder without clip files isn't taken for a volume.
        if (files.empty())
            return UzoResult_NotFound;
        // readdir promises no order, and without sorting the clip indexes could differ from one
        // opening to the next.
        std::sort(files.begin(), files.end());

        std::wstring volumeName(path);
        // Trailing slashes have to go first, or the last component would be empty: "/media/card1/"
        // becomes "/media/card1" and then "card1".
        while (!volumeName.empty() && volumeName.back() == L'/')
            volumeName.pop_back();
        // Without any slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
        // becomes the name.
        volumeName = volumeName.substr(volumeName.find_last_of(L'/') + 1);
        *volume = new TestVolume(std::move(volumeName), folder, std::move(files));
        return UzoResult_OK;
    }
};

// The factory.

class Definition final : public Component<IUzoDefinition> {
public:
    Definition(const _uzoUID& classId, std::wstring name) : m_classId(classId), m_name(std::move(name)) {}

    // Tells the type and size that CopyAttribute expects. The name's size includes the terminator:
    // "Test clip streams" has 17 characters, so 18 * 4 = 72 bytes where wchar_t has 4.
    UzoResult GetAttributeInfo(const _uzoUID& attribute, _uzoUID* typeId, std::size_t* byteCount) override
    {
        if (!typeId || !byteCount)
            return UzoResult_InvalidArgument;
        if (attribute == UzoATTR_Definition_UID) {
            *typeId = UzoTypeID_UID;
            *byteCount = sizeof m_classId;
        } else if (attribute == UzoATTR_Definition_Name) {
            *typeId = UzoTypeID_UnicodeString;
            *byteCount = (m_name.size() + 1) * sizeof(wchar_t);
        } else {
            return UzoResult_NotFound;
        }
        return UzoResult_OK;
    }

    UzoResult CopyAttribute(const _uzoUID& attribute, const _uzoUID& typeId, std::size_t byteCount,
                            void* value) override
    {
        if (!value)
            return UzoResult_InvalidArgument;
        // A larger buffer is accepted, but the type must match exactly.
        if (attribute == UzoATTR_Definition_UID && typeId == UzoTypeID_UID && byteCount >= sizeof m_classId) {
            std::memcpy(value, &m_classId, sizeof m_classId);
            return UzoResult_OK;
        }
        const std::size_t nameBytes = (m_name.size() + 1) * sizeof(wchar_t);
        if (attribute == UzoATTR_Definition_Name && typeId == UzoTypeID_UnicodeString && byteCount >= nameBytes) {
            std::memcpy(value, m_name.c_str(), nameBytes);
            return UzoResult_OK;
        }
        // A known attribute arrives here only with a wrong type or too small a buffer; an unknown
        // one is NotFound.
        return attribute == UzoATTR_Definition_UID || attribute == UzoATTR_Definition_Name ? UzoResult_SizeMismatch
                                                                                           : UzoResult_NotFound;
    }

private:
    _uzoUID m_classId;
    std::wstring m_name;
};

class Definitions final : public Component<IUzoEnumerator> {
public:
    explicit Definitions(std::vector<Ref<Definition>> definitions) : m_definitions(std::move(definitions)) {}

    UzoResult Next(std::uint32_t count, const _uzoUID& interfaceId, void** objects) override
    {
        if (!objects)
            return UzoResult_InvalidArgument;
        // All or nothing: asking for 2 with 1 left gives NotFound and doesn't advance. m_next
        // never exceeds the size, so the subtraction can't wrap.
        if (count > m_definitions.size() - m_next)
            return UzoResult_NotFound;
        for (std::uint32_t i = 0; i < count; ++i)
            if (m_definitions[m_next++]->QueryInterface(interfaceId, &objects[i]) < 0)
                return UzoResult_NoInterface;
        return UzoResult_OK;
    }

private:
    std::vector<Ref<Definition>> m_definitions;
    std::size_t m_next = 0;
};

class Factory final : public Component<IUzoComponentFactory> {
public:
    UzoResult CreateComponent(const _uzoUID& classId, IUzoUnknown* outer, const _uzoUID& interfaceId,
                              void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        *object = nullptr;
        // Aggregation into an outer object isn't offered.
        if (outer)
            return UzoResult_NotImplemented;
        Ref<IUzoUnknown> created;
        if (classId == CLSID_VoskTestStreamHandler)
            created = Ref<IUzoUnknown>(new StreamHandler);
        else if (classId == CLSID_VoskTestVolumeHandler)
            created = Ref<IUzoUnknown>(new VolumeHandler);
        else
            return UzoResult_NotFound;
        // The query adds the caller's reference, and `created` drops the first one on return. If
        // the interface isn't supported, that release destroys the component.
        return created->QueryInterface(interfaceId, object);
    }

    UzoResult EnumerateDefinitions(const _uzoUID& componentType, IUzoEnumerator** definitions) override
    {
        if (!definitions)
            return UzoResult_InvalidArgument;
        // A component type that matches neither test still succeeds, with an enumerator that has
        // nothing to list.
        std::vector<Ref<Definition>> listed;
        if (componentType == UzoCompType_VoskStreamHandler)
            listed.push_back(make<Definition>(CLSID_VoskTestStreamHandler, L"Test clip streams"));
        if (componentType == UzoCompType_VoskVolumeHandler)
            listed.push_back(make<Definition>(CLSID_VoskTestVolumeHandler, L"Test clip volumes"));
        *definitions = new Definitions(std::move(listed));
        return UzoResult_OK;
    }
};

} // namespace

IUzoComponentFactory* voskTestPluginFactory(VoskTestAAFCreator createAAF)
{
    // Shared by the whole process: a later call also changes the creator for clips that are
    // already open.
    g_createAAF = createAAF;
    return new Factory;
}

// With 0, GetStreamAccessor refuses every mode with NotFound.
void voskTestPluginSetAccessModes(std::uint32_t modes)
{
    g_accessModes = modes;
}

// Factories, enumerators, definitions and buffers count too, so it falls to 0 only once all of
// their references have been released.
int voskTestPluginLiveObjects()
{
    return g_liveObjects.load();
}
