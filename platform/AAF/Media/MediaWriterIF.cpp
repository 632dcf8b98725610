/*
 * Writes the edit units of one track into an OP-Atom file and keeps the header in step with what
 * the parser learns. attach() makes the parser and the file, write() queues parsed units until the
 * layout is known, and store() then starts the output and empties the queue. finalize() takes what
 * the parser held back, fills up PCM and records the length; close() also completes the file and
 * moves it to the media folder. The descriptor passes from the parser to the metadata through the
 * track's source clip. The public class forwards its calls to `Impl`.
 */
#include "platform/AAF/Media/MediaWriterIF.h"

#include "platform/AAF/Authoring/ClipBuilder.h"
#include "platform/AAF/Authoring/MobBuilding.h"
#include "platform/AAF/Features.h"
#include "platform/AAF/Media/AtomFileWriter.h"
#include "platform/AAF/Media/EssenceParser.h"
#include "platform/AAF/Media/MediaFileName.h"
#include "platform/AAF/PathUtils.h"
#include "platform/AAF/Types/Translated.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <exception>
#include <thread>
#include <tuple>

namespace Moravel14::Zuvo::Generic {
namespace {

using Exceptions::OperationNotAllowed;
using Features::isFeatureActive;
using MXF::SDK::DataIO::Chain;

std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    // No slash is added where either part is empty or the folder already ends in one, so an empty
    // sub-folder leaves the folder as it is.
    return folder.empty() || name.empty() || folder.ends_with(L'/') ? folder + name : folder + L"/" + name;
}

/// ST 390 tells in byte 13 whether the material package has several tracks.
UniversalLabel operationalPatternOf(const Filelist& filelist)
{
    UniversalLabel pattern = Structural::OperationalPatternULs::opAtom;
    pattern[13] = filelist.tracks().size() > 1 ? 0x02 : 0x00;
    return pattern;
}

void moveFinishedFile(const std::wstring& from, const std::wstring& to)
{
    // Another program may hold a file on a shared volume for a moment, and nothing tells when it lets go.
    constexpr auto pause = std::chrono::milliseconds(250);
    // With the feature on, there are up to 13 tries with 12 pauses of 250 ms between them, about 3
    // seconds of waiting. Without it the first failure is thrown at once. Only an IOError leads to
    // another try.
    for (int retries = isFeatureActive(Features::MEDIA_WRITER_RETRY_FINAL_FILE_MOVE) ? 12 : 0;; --retries) {
        try {
            return moveWithoutReplacing(from, to);
        } catch (const Exceptions::IOError&) {
            if (retries == 0)
                throw;
        }
        std::this_thread::sleep_for(pause);
    }
}

} // namespace

class MediaWriterIF::Impl {
public:
    Impl(MediaTrack& track, MediaStorage storage) : m_track(track), m_storage(std::move(storage)) {}

    bool setFlushPeriod(std::chrono::milliseconds period)
    {
        const std::int64_t units = MXF::SDK::MXFIO::unitsWithin(Rational64(period.count(), 1000), m_track.editRate());
        // One second at 25 units per second gives a period of 25. A period that gives no units is
        // refused, and an earlier setting stays.
        if (units > 0)
            m_flushPeriod = units;
        return units > 0;
    }

    void attach(const Filelist& filelist)
    {
        if (m_filelist)
            throw OperationNotAllowed(L"The media writer has its file already.");
        m_isGrowing = filelist.ewcState().has_value();
        // This decides how pictures are wrapped: a growing file without the index in its header
        // gets no clip of pictures, and one with it gets a clip only for pictures of one size.
        m_hasIndexInHeader = m_isGrowing && isFeatureActive(Features::EWC_CBE_INDEX_PRECEDES_ESSENCE);
        m_hidesDurations = isFeatureActive(Features::OPATOM_SERIALIZE_DISTINGUISHED_DURATION);
        m_client = GetClientID();

        // A clip of pictures can only be followed with an index ahead of it.
        m_parser.emplace(m_track.sourceClip().mediaDescriptor,
                         EssenceParser::Settings{m_track.editRate(), validates,
                                                 isFeatureActive(Features::AVC_INTRA_HEADERS_ON_ALL_FRAMES),
                                                 !m_isGrowing || m_hasIndexInHeader, !m_isGrowing});
        createFile(filelist);
        // Noted last, so that attaching can be tried again if the parser or the file could not be
        // made. Only the pointer is kept, so the file list must outlive the writing.
        m_filelist = &filelist;
    }

    bool setUserProduct(const UserProductInfo& product)
    {
        // Once the output exists its header has been built, and a product can no longer be added.
        if (m_output)
            return false;
        // A product that yields no identification returns false, and also clears one set earlier.
        m_userProduct = product.identification();
        return m_userProduct.has_value();
    }

    void write(MXF::SDK::DataIO::Slice unit)
    {
        // The file exists only between attach() and close(), and finalize() ends the writing
        // before that.
        if (!m_file || m_isFinalized)
            throw OperationNotAllowed(L"The media writer is not open for essence.");
        m_waiting.push_back(m_parser->parse(std::move(unit)));
        // Until the parser knows the layout no header can be written, so units wait in order.
        if (m_parser->isDescribed())
            store();
    }

    void finalize()
    {
        // The flag is set before the work, so a finalize() that fails is not repeated by close(),
        // and write() refuses units from here on.
        if (!m_file || std::exchange(m_isFinalized, true))
            return;
        try {
            // The end may bring the last index entries, or the first description of a short clip,
            // so store() has to follow it. The last frame is filled only when all stored units
            // have been counted.
            m_parser->end();
            if (m_parser->isDescribed())
                store();
            fillTheLastFrame();
        } catch (...) {
            // The length is recorded after a failure too, so that the track states what was in
            // fact written.
            recordLength();
            throw;
        }
        recordLength();
    }

    void close()
    {
        if (!m_file)
            return;
        std::exception_ptr failure;
        try {
            finalize();
        } catch (...) {
            failure = std::current_exception();
        }

        // What has been written so far becomes a whole file even so; the first failure is the one reported.
        try {
            finishFile();
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        // The output was built on the file and goes first. With the file gone, another close()
        // does nothing.
        m_output.reset();
        m_file.reset();
        if (failure)
            std::rethrow_exception(failure);
    }

    void updateFilelist()
    {
        if (fileName.empty())
            return;
        // The locator names the place the file will have in the end, even while it still lies in
        // the folder for unfinished files.
        Descriptors::FileDescriptor& descriptor = *m_track.sourceClip().mediaDescriptor;
        descriptor.locators.clear();
        Descriptors::addLocator(descriptor, PathUtils::convertToURL(finalPath()));
    }

    IMediaWriterListener* listener = nullptr;
    bool validates = true;
    std::wstring fileName;

private:
    /// What the owner of the file list still adjusts after the first pictures.
    using Timing = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

    Timing timing() const
    {
        return {m_filelist->GetStartingTC().Position64(), m_track.segmentStartTime(), m_track.fileSlotOrigin()};
    }

    std::wstring finalPath() const { return joined(m_storage.mediaFolder, fileName); }

    void createFile(const Filelist& filelist)
    {
        const std::wstring folder = joined(m_storage.mediaFolder, m_storage.creatingFolder);
        // A name is passed over if the media folder has it already or if no file could be created
        // under it. `fileName` is set only once a file exists.
        for (unsigned attempt = 0; !m_file; ++attempt) {
            const std::wstring name = mediaFileName(filelist, m_track, attempt);
            if (!fileExists(joined(m_storage.mediaFolder, name)))
                m_file = createIn(folder, name);
            if (m_file)
                fileName = name;
        }
    }

    /// Another writer whose media folder is this one takes the sub-folder away once it has emptied it, which may come
    /// between the folder's making and the file's.
    static std::optional<File> createIn(const std::wstring& folder, const std::wstring& name)
    {
        // There are up to three tries, each of which makes the folder again. A failure while the
        // folder is there has another cause and is thrown on.
        for (int retries = 2;; --retries) {
            createFolders(folder);
            try {
                return File::create(joined(folder, name));
            } catch (const Exceptions::IOError&) {
                if (retries == 0 || fileExists(folder))
                    throw;
            }
        }
    }

    void store()
    {
        if (!m_output)
            startFile();
        else if (m_isGrowing && m_writtenTiming != timing())
            m_output->rewriteHeader(*buildMetadata());

        while (!m_waiting.empty()) {
            Chain unit = std::move(m_waiting.front());
            // The unit leaves the queue before it is written, so one that fails is not written a
            // second time by a later store().
            m_waiting.erase(m_waiting.begin());
            m_output->writeUnit(std::move(unit));
            keepReadersUpToDate(m_output->units());
        }
        // There may be fewer entries than units stored, as the analyser can lag behind. The rest
        // come with a later call.
        for (const EssenceParser::Entry& entry : m_parser->entries())
            m_output->addIndexEntry(entry.temporalOffset, entry.keyFrameOffset, entry.flags);
        m_parser->entries().clear();
    }

    /// The material package and the master mob count a clip of PCM in frames, which some readers take for the samples
    /// that the frames reach into: at 30000/1001, where a frame lasts 1601.6 samples, 7 frames of the 1602/1601
    /// sequence hold 11211 samples and are taken for 11212; sound that ends inside its last frame holds less still.
    /// The clip then ends with silence up to that sample, so that it holds every sample that it declares.
    void fillTheLastFrame()
    {
        const EssenceLayout& layout = m_parser->layout();
        const Rational32& frameRate = m_track.editRate();
        // Only essence indexed at another rate than its frames goes on, such as PCM at 48000 with
        // frames at 25. The rates must be positive, as the cadence is computed from them.
        if (!m_output || m_output->units() == 0 || !layout.hasConstantUnitSize() || layout.indexRate == frameRate ||
            frameRate.numerator() <= 0 || frameRate.denominator() <= 0 || layout.indexRate.numerator() <= 0)
            return;
        const auto reached = MXF::SDK::Essence::SampleCadence(layout.indexRate, frameRate)
                                 .mostSamplesIn(static_cast<std::uint64_t>(m_output->units()));
        // In the case of 11212 against 11211 samples, 1 is missing, which is 6 bytes at 6 for each
        // sample. If the last of ten frames of 1920 samples has only 1000, the output holds 18280
        // of 19200 and 920 are added.
        const std::int64_t missing = static_cast<std::int64_t>(reached) - m_output->duration();
        if (missing > 0)
            m_output->extendLastUnit(
                MXF::SDK::DataIO::Slice::zeroed(static_cast<std::uint64_t>(missing) * layout.constantUnitSize));
    }

    /// Without a flush period, a growing file shows each unit at once and its index every second.
    void keepReadersUpToDate(std::int64_t units)
    {
        // At 25 units per second the default makes every 25th unit due. The lower limit of 1
        // prevents a division by 0 at rates that round to nothing.
        const bool isDue = units % m_flushPeriod.value_or(std::max<std::int64_t>(round(m_track.editRate()), 1)) == 0;
        // The index is published before the flush below, so that the flush takes it along.
        if (m_isGrowing && isDue)
            m_output->publishIndex();
        // A flush period applies to any file and replaces the flush after every unit. Without one,
        // a file that is not growing is not flushed here.
        if (m_flushPeriod ? isDue : m_isGrowing)
            m_output->flush();
    }

    void startFile()
    {
        const MediaStorage::Settings& cache = m_storage.settings;
        const EssenceLayout& layout = m_parser->layout();
        // The cache takes the bytes of all its buffers together. The last setting needs units of
        // one size as well as the feature.
        const AtomFileWriter::Settings settings{cache.writeCacheSize * cache.writeCacheMaxBufferCount,
                                                m_hasIndexInHeader && layout.hasConstantUnitSize()};
        m_output.emplace(*m_file, layout, settings, *buildMetadata());
    }

    void recordLength()
    {
        MediaSegment& clip = m_track.sourceClip();
        // The clip counts edit units, while the descriptor below counts at its own sample rate:
        // ten frames at 25 with PCM at 48000 give a length of 10 and a duration of 19200. Without
        // any output both are 0.
        clip.length = m_output ? m_output->units() : 0;
        clip.mediaDescriptor = m_parser->descriptor();
        const Rational32 indexRate = m_parser->layout().indexRate;
        clip.mediaDescriptor->containerDuration(convertUnits(m_output ? m_output->duration() : 0, indexRate,
                                                             clip.mediaDescriptor->sampleRate().value_or(indexRate)));
    }

    void finishFile()
    {
        // If nothing was stored there is no header yet, so it is written now and the file becomes
        // whole even without essence.
        if (!m_output)
            startFile();
        // The metadata is built anew, as the length is known only since finalize(). The file must
        // be closed before it is moved, and stays in place if it was created under its final path.
        m_output->finish(*buildMetadata());
        m_file->close();
        if (m_file->path() != finalPath())
            moveFinishedFile(m_file->path(), finalPath());
    }

    std::unique_ptr<PartitionMetadata> buildMetadata()
    {
        // The parser may have exchanged its descriptor since the last header, so the clip is given
        // the current one before the listener and the builder look at it.
        m_track.sourceClip().mediaDescriptor = m_parser->descriptor();
        if (listener)
            listener->headerMetadataSerializing(*m_track.sourceClip().mediaDescriptor);
        // Noted after the listener has run, so that a change it makes to the timing is part of
        // this header and does not cause another rewrite.
        m_writtenTiming = timing();

        auto metadata = std::make_unique<PartitionMetadata>();
        Structural::Preface& preface = MobBuilding::createHeader(*metadata, m_client);
        if (m_userProduct)
            MobBuilding::addIdentification(preface, *m_userProduct);
        // Durations are hidden only as long as units may still come; once finalize() has begun
        // they are written.
        ClipBuilder builder(*m_filelist, *metadata, m_hidesDurations && !m_isFinalized);
        builder.addMasterMob();
        describeContainer(preface, builder.addFileMob(m_track));
        builder.addPhysicalMob();
        return metadata;
    }

    void describeContainer(Structural::Preface& preface, Structural::SourcePackage& fileMob) const
    {
        const EssenceLayout& layout = m_parser->layout();
        // The number is derived from the key of the stored elements, which ties the track to them.
        fileMob.track(0)->trackNumber(MXF::SDK::MXFIO::trackNumberOf(layout.elementKey));

        auto& container = preface.owner().create<Structural::EssenceContainerData>();
        // The package ID and the two stream numbers connect the file mob with the body and the
        // index that AtomFileWriter writes, so they must stay the same constants as there.
        container.linkedPackageUID(fileMob.packageUID());
        container.bodySID(AtomFileWriter::bodySID);
        container.indexSID(AtomFileWriter::indexSID);
        preface.contentStorage()->essenceContainers.append(container);

        preface.version(MXF::SDK::Types::Version{1, 3});
        preface.primaryPackage(&fileMob);
        preface.operationalPattern(operationalPatternOf(*m_filelist));
        // The list is replaced, not added to, so the header names only the container of the
        // current layout.
        preface.essenceContainers.assign({layout.container});
        preface.dmSchemes.assign({});
    }

    MediaTrack& m_track;
    const MediaStorage m_storage;
    std::optional<std::int64_t> m_flushPeriod; ///< In edit units.
    std::optional<ProductIdentificationSet> m_client;
    std::optional<ProductIdentificationSet> m_userProduct;

    const Filelist* m_filelist = nullptr;
    bool m_isGrowing = false;
    bool m_hasIndexInHeader = false;
    bool m_hidesDurations = false;

    std::optional<EssenceParser> m_parser;
    std::optional<File> m_file;
    std::optional<AtomFileWriter> m_output; ///< From the first header on.
    std::vector<Chain> m_waiting;           ///< For the parser to know the layout.
    Timing m_writtenTiming;
    bool m_isFinalized = false;
};

MediaWriterIF::MediaWriterIF(MediaTrack& track, MediaStorage storage)
    : m_impl(std::make_unique<Impl>(track, std::move(storage)))
{
}

// Defined here because deleting `Impl` needs its complete type. It does not call close(), which
// the owner does to complete the file.
MediaWriterIF::~MediaWriterIF() = default;

void MediaWriterIF::setListener(IMediaWriterListener* listener)
{
    // The listener is not owned. It must live as long as headers may still be written, or be
    // replaced by null.
    m_impl->listener = listener;
}

void MediaWriterIF::setEssenceParserValidation(bool enabled)
{
    // attach() copies this into the parser's settings, so it has to be called before
    // attachToFilelist() to have an effect.
    m_impl->validates = enabled;
}

bool MediaWriterIF::setFlushPeriod(std::chrono::milliseconds period)
{
    return m_impl->setFlushPeriod(period);
}

void MediaWriterIF::attachToFilelist(const Filelist& filelist)
{
    translated<OperationNotAllowed>([&] { m_impl->attach(filelist); });
}

const std::wstring& MediaWriterIF::fileName() const
{
    return m_impl->fileName;
}

bool MediaWriterIF::writeUserProductInfo(const UserProductInfo& product)
{
    return m_impl->setUserProduct(product);
}

void MediaWriterIF::write(MXF::SDK::DataIO::Slice editUnit)
{
    translated<Exceptions::IOError>([&] { m_impl->write(std::move(editUnit)); });
}

void MediaWriterIF::finalize()
{
    translated<Exceptions::IOError>([this] { m_impl->finalize(); });
}

void MediaWriterIF::close()
{
    translated<Exceptions::IOError>([this] { m_impl->close(); });
}

void MediaWriterIF::updateFilelist()
{
    // Does nothing before a file name has been found.
    m_impl->updateFilelist();
}

} // namespace Moravel14::Zuvo::Generic
