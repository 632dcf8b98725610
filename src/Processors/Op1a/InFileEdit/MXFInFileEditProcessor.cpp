/*
 * Replaces a range of edit units inside an existing MXF file without moving anything else in it.
 * The constructor refuses what the track descriptions alone show to be impossible. The first
 * iteration opens a reader and a validation chain per track, and each iteration then plans one
 * element per track and puts its bytes aside. The iteration that ends the edit also writes the
 * staged bytes to the file, marks the touched tracks and completes the edit session. Planning must
 * therefore settle offsets and sizes completely, since the commit only copies bytes.
 */
#include "Processors/Op1a/InFileEdit/MXFInFileEditProcessor.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSliceSource.h"
#include "DataIO/PushPullAdapter.h"
#include "DataIO/Sources/MultiElementUnitSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Model/AssetInfo.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Op1a/EssenceContainerIndexer.h"
#include "Op1a/MXFContainerHelper.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/Op1a/InFileEdit/EssenceValidation.h"
#include "Processors/Op1a/InFileEdit/StagedEdit.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/SliceReader.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Reading/ElementReader.h"
#include "platform/MXF/Reading/Reader2.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Vantrel::Processors::Op1a {

using MXF::SDK::DataIO::RandomAccessDataSink_ptr;
using MXF::SDK::MXFIO::ElementReader;
using namespace InFileEdit;

namespace {

// Used in two ways: to step from the key of an element to its length field, and as part of the
// smallest room that a fill item needs.
constexpr std::uint64_t KLV_KEY_LENGTH = 16;

// The match is one-way: a picture input may go to a compound track of the file, but a compound
// input needs a compound track.
bool matchesKind(const EssenceTrackInfo& input, const EssenceTrackInfo& file)
{
    return input.m_trackType == file.m_trackType || (input.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE &&
                                                     file.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND);
}

/// The part of a file track that the input overwrites.
EssenceTrackInfo_const_ptr editedPart(const EssenceTrackInfo_ptr& track)
{
    // The ID of the returned part is later used to find the indexer and the element reader, so it
    // must be the part whose elements are replaced. A compound track without picture information
    // stands for itself.
    if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND) {
        const auto& compound = dynamic_cast<const CompoundTrackInfo&>(*track);
        if (compound.m_pictureInfo)
            return compound.m_pictureInfo;
    }
    return track;
}

/// The bytes that go into the file for one element, all of them decided before the first is written.
struct ElementWrite {
    // Absolute position in the file of the first byte written: the length field if `head` is
    // filled, otherwise the value. `head`, `value` and `fill` follow each other from here without
    // gaps.
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> head; ///< A new length field, if any.
    DataIO::Chain value;
    std::vector<std::uint8_t> fill; ///< A whole fill item, if any.
};

void checkSoundTrack(const SoundTrackInfo& track)
{
    using Sound = SoundTrackInfoHandler;
    KIV_REQUIRE(!Sound::isAES3_331(track), InvalidFormat,
                L"Vantrel doesn't support in-file editing of AES3 ST331 sound elements. The file's sound is wrapped "
                L"as AES3: make a new file of the edit with a rewrap instead.");
    KIV_REQUIRE(!Sound::isMPEG1Audio(track), InvalidFormat,
                L"Vantrel doesn't support in-file editing of MPEG-1 Layer II sound elements. Make a new file of the "
                L"edit with a rewrap instead.");
    // `planSoundEssenceElement` divides by this number, so a zero has to be stopped here.
    KIV_REQUIRE(Sound::bytesPerSample(track) != 0, InvalidFormat,
                L"Vantrel doesn't support in-file edit for the sound track with essence encoding '"
                    << Kiv::Basic::enumToWString(track.m_soundEssenceEncoding) << L"' wrapped as '"
                    << Kiv::Basic::enumToWString(track.m_soundEssenceWrapping) << L"'.");
}

/// Pictures of another coding would be refused by the file's analyser as damage of its own coding, at the first unit.
void checkPictureTrack(const EssenceTrackInfo& input, const EssenceTrackInfo& file)
{
    // For sound and data tracks the casts give null and there is nothing to compare. Pictures are
    // compared by family, so two encodings of one family pass.
    const auto* given = dynamic_cast<const PictureTrackInfo*>(&input);
    const auto* stored = dynamic_cast<const PictureTrackInfo*>(&file);
    if (!given || !stored ||
        PictureTrackInfoHandler::essenceEncodingFamily(*given) ==
            PictureTrackInfoHandler::essenceEncodingFamily(*stored))
        return;
    KIV_THROW(InvalidFormat, L"The input's pictures are coded as "
                                 << Kiv::Basic::enumToWString(given->m_pictureEssenceEncoding)
                                 << L" and those of the track with ID " << file.m_trackID << L" of the file as "
                                 << Kiv::Basic::enumToWString(stored->m_pictureEssenceEncoding)
                                 << L": an edit in place writes pictures of the file's own coding only; the target "
                                    L"file is unchanged.");
}

/// Throws an exception of the class of `failure` with another message.
template <class... Kinds>
[[noreturn]] void throwAsOneOf(const Exceptions::BaseException& failure, const std::wstring& message)
{
    // The fold below tries the kinds in the order given and the first that fits is thrown. A
    // derived class must therefore be listed before its base, or it would be thrown as the base.
    const auto throwIf = [&]<class Kind>() {
        if (dynamic_cast<const Kind*>(&failure))
            throw Kind(message);
    };
    (throwIf.template operator()<Kinds>(), ...);
    throw Exceptions::InvalidState(message);
}

[[noreturn]] void throwWithMessage(const Exceptions::BaseException& failure, const std::wstring& message)
{
    using namespace Exceptions;
    throwAsOneOf<MXFException, InvalidElement, InvalidElementLength, InvalidFormat, InvalidValue, InvalidStructure,
                 IOError, NotEnoughData, NotFound, NotImplemented, OperationNotAllowed, InvalidState, IndexOutOfBounds,
                 CodecError, BadAlloc, OSError, TypeNotSupported, InvalidType, InvalidCast, InvalidLabel, ParseError,
                 Assertion, MoravelException, IMFException, ObjectCreationError>(failure, message);
}

/// Rethrows the exception being handled, as one of the library's, with a text added to its message.
[[noreturn]] void rethrowWithMore(const std::wstring& more)
{
    // Works only inside a handler, because it rethrows the exception being handled in order to
    // catch it again as one of the library's.
    try {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    } catch (const Exceptions::BaseException& failure) {
        throwWithMessage(failure, failure.message() + more);
    }
    // Reached only if the call above returns, and keeps the promise of `[[noreturn]]`.
    throw Exceptions::InvalidState(more);
}

} // namespace

// The progress count, the committed flag and the abort flag are atomic and may be used from
// another thread; the other state belongs to the thread that runs `nextIteration`. The session and
// the target asset are held by reference and must outlive this object.
class MXFInFileEditProcessor::Impl {
public:
    Impl(MXFInFileEditProcessor& self, AssetInfo_const_ptr chainOutput, const InFileEditTargetAsset& targetAsset);

    MultiTrackPullInput& input() { return *m_input; }
    IAssetEditSession& editSession() const { return m_targetAsset.editSession(); }
    IMediaAsset_ptr resultingAsset() const { return m_resultingAsset; }
    std::uint64_t processedEditUnits() const { return m_processedEditUnits; }
    bool hasCommitted() const { return m_committed; }
    void requestAbort() { m_abortRequested = true; }

    bool nextIteration();

private:
    /// One edited track.
    struct TrackElementReaderHolder {
        // Position in the track list of the chain output, by which the input source is found; it
        // is not a position in the file's track list.
        std::size_t inputIndex;
        EssenceTrackInfo_const_ptr m_trackInfo;
        std::shared_ptr<EssenceValidatingProxySource> m_editSource;
        std::shared_ptr<MXF::SDK::DataIO::SliceReader> m_soundSource; ///< Of the same units, for sound.
        // Borrowed from the container helper.
        Vantrel::Op1a::EssenceContainerIndexer* m_indexer = nullptr;
        std::unique_ptr<ElementReader> m_elementReader;
        /// Read before the element ahead of it is written: a walk through the stored elements must not rest where
        /// new fill may go.
        std::optional<ElementReader::EditUnit> m_nextStored;
        // False until the reader has been moved to the start of the edit. Before that, it serves
        // the validation, which reads the first element of the file.
        bool m_positioned = false;
        // Empty until the first fill item of the track is met; the answer found then is kept for
        // the rest of the edit.
        std::optional<bool> m_hasFillIndexed;
        bool m_ended = false;
    };

    void mapTracks(const AssetInfo& chainOutput);
    void checkEditRange(const AssetInfo& chainOutput);
    void initialize();
    bool stageEditUnit();
    bool inputWasCut() const;
    [[noreturn]] void refuse() const;
    void commit();
    void buildValidation(TrackElementReaderHolder& holder, const DataIO::ElementUnitSource_ptr& input);

    void position(TrackElementReaderHolder& holder);
    ElementReader::EditUnit nextStoredElement(TrackElementReaderHolder& holder);
    std::optional<ElementWrite> planEssenceElement(TrackElementReaderHolder& holder);
    std::optional<ElementWrite> planSoundEssenceElement(TrackElementReaderHolder& holder);
    std::uint64_t paddedSpace(TrackElementReaderHolder& holder, const ElementReader::EditUnit& stored);
    void stage(const ElementWrite& element);
    void finish();

    const MediaSessionInternal& m_jobSession;
    const InFileEditTargetAsset& m_targetAsset;
    AssetInfo_const_ptr m_targetAssetInfo;
    IMediaAsset_ptr m_resultingAsset;
    Rational32 m_editRate;
    std::int64_t m_startEditUnit = 0;
    // Zero or less sets no limit: the edit then runs until its tracks end, and no shortage is
    // reported.
    std::int64_t m_editUnitsCount = 0;
    RandomAccessDataSink_ptr m_targetSink;
    Vantrel::Op1a::MXFContainerHelper* m_containerHelper = nullptr;
    std::map<std::size_t, EssenceTrackInfo_const_ptr> m_fileTracks; ///< By input track.
    // A list, so that the address of a holder stays valid while others are added.
    std::list<TrackElementReaderHolder> m_trackReaders;
    /// Every element of the edit, until all have passed their checks.
    std::unique_ptr<StagedEdit> m_staged;
    std::set<std::size_t> m_stagedTracks;
    // Set while a track has its turn and left set when that turn throws, so that `refuse` can name
    // the track.
    const TrackElementReaderHolder* m_currentTrack = nullptr;
    std::unique_ptr<MultiTrackPullInput> m_input;
    bool m_initialized = false;
    // Counts completed rounds over the tracks, including one that only finds the end of the input.
    // Shortage is therefore judged by `m_stagedEditUnits`.
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::atomic<bool> m_committed = false;
    std::atomic<bool> m_abortRequested = false;
    /// Of the edit units that put an element of some track aside.
    std::uint64_t m_stagedEditUnits = 0;
};

MXFInFileEditProcessor::Impl::Impl(MXFInFileEditProcessor& self, AssetInfo_const_ptr chainOutput,
                                   const InFileEditTargetAsset& targetAsset)
    : m_jobSession(self.session()), m_targetAsset(targetAsset)
{
    IAssetEditSession& session = editSession();
    m_targetAssetInfo = session.assetInfo();
    m_editRate = AssetInfoHandler::computeEditRate(*chainOutput);
    session.setChainInputAssetInfo(chainOutput);

    // Equal counts, together with the one-to-one pairing in `mapTracks`, mean that each track of
    // the file gets exactly one input track.
    const std::size_t chainTracks = chainOutput->m_tracks.size();
    const std::size_t fileTracks = m_targetAssetInfo->m_tracks.size();
    KIV_REQUIRE(chainTracks == fileTracks, InvalidStructure,
                L"Chain output AssetInfo tracks count '" << chainTracks << L"' doesn't match in-file tracks count '"
                                                         << fileTracks << L"'.");

    const Rational64& start = targetAsset.editStartPosition();
    const Rational64 startUnits = start * Rational64(m_editRate);
    // The product is an exact fraction, so a denominator other than 1 means a start between two
    // units. At 25/1, a start of 2/5 s gives unit 10, while 1/3 s gives 25/3 and is refused.
    if (startUnits.denominator() != 1)
        KIV_THROW(InvalidValue, L"Vantrel in-file edit start position "
                                    << start << L" is not aligned to the master edit rate: " << m_editRate
                                    << L". Give the start position in whole edit units of the file.");
    m_startEditUnit = Core::convertSecondsToUnits(start, m_editRate);
    m_editUnitsCount = Core::convertSecondsToUnits(chainOutput->m_duration, m_editRate);

    m_input = std::make_unique<MultiTrackPullInput>(self.objectName() + std::wstring(L"_multiTrackInput"), nullptr);
    // The order of these calls fixes the index by which `initialize` later asks for each track's
    // source, and it must be that of `m_tracks`, which `mapTracks` uses for its keys.
    for (const EssenceTrackInfo_ptr& track : chainOutput->m_tracks)
        m_input->push_back(track);

    m_targetSink = session.mediaFileSink(0);
    KIV_ENFORCE(m_targetSink != nullptr, InvalidState, L"In-File edit session don't have media file open for writing.");
    // The cast to a reference throws if the session's container is of another class. The pointer
    // only borrows the helper, which the container keeps.
    m_containerHelper =
        &dynamic_cast<Vantrel::Op1a::Op1aReadingObjectsContainer&>(session.getContainer()).containerHelper();
    // Only the `FileBasedAsset` part of the target is copied, so the result is a plain file asset
    // and no longer an edit target.
    m_resultingAsset = Core::makeShared<FileBasedAsset>(static_cast<const FileBasedAsset&>(targetAsset));

    // Closing would refuse these only after the essence had been overwritten.
    session.validateMetadataUpdate();
    mapTracks(*chainOutput);
    checkEditRange(*chainOutput);
}

/// Pairs each input track with the first file track of its kind that is left.
void MXFInFileEditProcessor::Impl::mapTracks(const AssetInfo& chainOutput)
{
    // A copy, from which each matched track is struck off. With a file of picture, sound A and
    // sound B, an input of sound, picture, sound is paired as A, picture, B: tracks of one kind
    // keep their order.
    std::vector<EssenceTrackInfo_ptr> unused = m_targetAssetInfo->m_tracks;
    for (std::size_t index = 0; index < chainOutput.m_tracks.size(); ++index) {
        const EssenceTrackInfo& input = *chainOutput.m_tracks[index];
        const auto match = std::find_if(unused.begin(), unused.end(),
                                        [&](const EssenceTrackInfo_ptr& file) { return matchesKind(input, *file); });
        KIV_REQUIRE(match != unused.end(), InvalidStructure,
                    L"Failed to map incoming track info to a in-file track of the same essence kind. The input has a "
                    L"track of a kind that the file edited lacks, or more of that kind: give an input of the file's "
                    L"tracks.");
        // Taken before the erase, which invalidates `match`.
        const EssenceTrackInfo_const_ptr edited = editedPart(*match);
        unused.erase(match);
        if (edited->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND)
            checkSoundTrack(dynamic_cast<const SoundTrackInfo&>(*edited));
        checkPictureTrack(input, *edited);
        m_fileTracks.emplace(index, edited);
    }
}

/// Refuses an edit that would run past the stored essence before anything is written.
void MXFInFileEditProcessor::Impl::checkEditRange(const AssetInfo& chainOutput)
{
    if (m_startEditUnit < 0)
        KIV_THROW(InvalidValue, L"Vantrel in-file edit start position " << m_targetAsset.editStartPosition()
                                                                        << L" lies before the start of the file.");
    // A negative duration gives nothing to compare. An edit that is too long then comes to light
    // in `nextStoredElement`, when the reader runs out of elements.
    if (chainOutput.m_duration < 0 || m_targetAssetInfo->m_duration < 0)
        return;
    const std::int64_t fileUnits = Core::convertSecondsToUnits(m_targetAssetInfo->m_duration, m_editRate);
    // In a file of 100 units, 10 units from unit 90 end exactly at 100 and pass; 11 would need 101
    // and are refused.
    if (m_startEditUnit + m_editUnitsCount > fileUnits)
        KIV_THROW(InvalidValue, L"Vantrel in-file edit of "
                                    << m_editUnitsCount << L" edit units from edit unit " << m_startEditUnit
                                    << L" runs past the end of the file, which holds " << fileUnits
                                    << L" edit units: an edit replaces units of the file and cannot lengthen it.");
}

void MXFInFileEditProcessor::Impl::initialize()
{
    m_staged = std::make_unique<StagedEdit>(Utilities::QVPathUtils::decodeIfFileURL(m_targetAsset.mediaFilePath(0)));
    for (const auto& [index, fileTrack] : m_fileTracks) {
        const DataIO::ElementUnitSource_ptr input = m_input->inputTrackSource(index);
        // A track without an input source gets no holder, and its essence in the file stays as it
        // is.
        if (!input)
            continue;

        TrackElementReaderHolder& holder = m_trackReaders.emplace_back();
        holder.inputIndex = index;
        holder.m_trackInfo = fileTrack;
        holder.m_indexer = m_containerHelper->essenceContainerIndexer(fileTrack->m_trackID);
        holder.m_elementReader = m_containerHelper->createElementReader(fileTrack->m_trackID, m_editRate);
        KIV_REQUIRE(!holder.m_elementReader->isCustomWrapped(), InvalidFormat,
                    L"Vantrel doesn't support in-file editing of custom wrapped essence. Make a new file of the edit "
                    L"with a rewrap instead.");
        buildValidation(holder, input);
    }
    m_initialized = true;
}

void MXFInFileEditProcessor::Impl::buildValidation(TrackElementReaderHolder& holder,
                                                   const DataIO::ElementUnitSource_ptr& input)
{
    // Starts as a plain passage from the input; the source and the reference are exchanged below
    // only if the track has an analyser.
    holder.m_editSource = std::make_shared<EssenceValidatingProxySource>(input, nullptr, holder.m_trackInfo);

    // The analyser reads the stored element first, so that a first preload can check the track's edit rate.
    const auto stored = std::make_shared<ElementReaderToElementUnitSource>(*holder.m_elementReader, 1);
    // The reader must stand on the first element before the analyser is created, since creating it
    // may already pull from the stream.
    KIV_ENFORCE(holder.m_elementReader->seek(0), InvalidState,
                L"Failed to seek element reader of track " << holder.m_elementReader->trackNumber()
                                                           << L" to an edit unit " << 0 << L".");
    const auto stream = std::make_shared<DataIO::MultiElementUnitSource>();
    // The order matters: the stored source reports its end after one element, its limit, and the
    // input follows.
    stream->push_back(stored);
    stream->push_back(input);
    if (const auto analyzer = createEssenceAnalyzer(holder.m_trackInfo, stream)) {
        // The two are set together. With a reference alone, the input's first unit would be
        // compared with a count of zero, because nobody would have read the stored element.
        holder.m_editSource->setReference(stored);
        holder.m_editSource->setSource(std::make_shared<EssenceAnalyzerToElementUnitSource>(
            analyzer, editUnitDuration(holder.m_trackInfo->m_editRate)));
    }
    // Turns the units of the proxy into one run of bytes that can be cut at other places than the
    // unit borders. PCM that has passed `checkSoundTrack` has no analyser, so the proxy hands it
    // on unchanged.
    if (holder.m_trackInfo->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND)
        holder.m_soundSource = std::make_shared<MXF::SDK::DataIO::SliceReader>(
            std::make_shared<DataIO::ElementUnitSliceSource>(holder.m_editSource));
}

// Must not run before the track's first read from `m_editSource`. That read lets the analyser take
// the file's first element through this same reader; an earlier seek would make it take the
// element at the start of the edit and leave the reader one element too far.
void MXFInFileEditProcessor::Impl::position(TrackElementReaderHolder& holder)
{
    if (holder.m_positioned)
        return;
    KIV_ENFORCE(holder.m_elementReader->seek(m_startEditUnit), InvalidState,
                L"Failed to seek element reader for track " << holder.inputIndex << L" to an edit unit "
                                                            << m_startEditUnit << L".");
    holder.m_positioned = true;
}

// The edit is all or nothing: every element is checked and kept aside before the first byte of the file changes, so
// that a refusal, a failure, a cancel or an abort on the way leaves the file as it was.
bool MXFInFileEditProcessor::Impl::nextIteration()
{
    // Covers everything up to the commit and nothing after it, because `refuse` tells the user
    // that the file is unchanged.
    try {
        if (!m_initialized)
            initialize();
        // The round that finishes the edit returns false here and falls through, so the same call
        // goes on to commit.
        if (!m_abortRequested && stageEditUnit())
            return true;
        // If 48 of 50 units were staged, the edit is short. With a cut input it then ends quietly
        // with a warning; with an input that simply ended it fails.
        const bool shortOfUnits =
            m_editUnitsCount > 0 && m_stagedEditUnits < static_cast<std::uint64_t>(m_editUnitsCount);
        // A cancel ends the input where it stands, and an abort the edit where it stands: no part of it is put in
        // place.
        if (m_abortRequested || (shortOfUnits && inputWasCut())) {
            VANTREL_LOG_WARN(L"The in-file edit was " << (m_abortRequested ? L"aborted" : L"cancelled") << L" after "
                                                      << m_stagedEditUnits << L" of its " << m_editUnitsCount
                                                      << L" edit units; the target file is unchanged.");
            // Returns like a finished edit, but with `m_committed` still false, which is how a
            // caller tells the two apart.
            m_staged.reset();
            return false;
        }
        if (shortOfUnits)
            KIV_THROW(NotEnoughData, L"The input of the edit ended after " << m_stagedEditUnits << L" of its "
                                                                           << m_editUnitsCount << L" edit units.");
    } catch (...) {
        refuse();
    }
    // An abort requested from here on is no longer looked at. The flag is set last, so it stays
    // false if the commit or the completion of the session throws.
    commit();
    finish();
    m_committed = true;
    return false;
}

bool MXFInFileEditProcessor::Impl::inputWasCut() const
{
    return std::ranges::any_of(m_trackReaders, [this](const TrackElementReaderHolder& holder) {
        // A source that is not a push queue cannot be asked and counts as not cut. One cut track
        // is enough.
        const auto queue =
            std::dynamic_pointer_cast<DataIO::PushPullAdapter>(m_input->inputTrackSource(holder.inputIndex));
        return queue && queue->isCut();
    });
}

/// True while the edit goes on.
bool MXFInFileEditProcessor::Impl::stageEditUnit()
{
    // One round takes at most one element from each track that has not ended. A track that ends
    // early is skipped from then on while the others continue.
    bool allDone = true;
    bool staged = false;
    for (TrackElementReaderHolder& holder : m_trackReaders) {
        if (holder.m_ended)
            continue;
        m_currentTrack = &holder;
        const bool isSound = holder.m_trackInfo->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
        if (std::optional<ElementWrite> element =
                isSound ? planSoundEssenceElement(holder) : planEssenceElement(holder)) {
            stage(*element);
            // Only tracks with staged bytes are entered, and the commit reports just these as
            // modified.
            m_stagedTracks.insert(holder.inputIndex);
            staged = true;
        }
        // Asked again because planning may have set it: a track can deliver its last element and
        // end in the same round.
        if (!holder.m_ended)
            allDone = false;
    }
    // Cleared so that a later failure, such as an input that is too short, is not blamed on the
    // track that came last.
    m_currentTrack = nullptr;
    if (staged)
        ++m_stagedEditUnits;
    // Once the count is reached, input beyond it is not read. A count of zero or less is never met
    // here, so the ends of the tracks decide.
    const bool finished = ++m_processedEditUnits == static_cast<std::uint64_t>(m_editUnitsCount);
    return !allDone && !finished;
}

[[noreturn]] void MXFInFileEditProcessor::Impl::refuse() const
{
    // The number of completed rounds is also the zero-based index of the unit that failed: after 3
    // rounds of an edit that starts at unit 100, the message names unit 3 of the edit and unit 103
    // of the file.
    const std::uint64_t unit = m_processedEditUnits;
    std::wstring where = KIV_TEXT(L" The edit stopped at edit unit "
                                  << unit << L" of the edit (edit unit "
                                  << m_startEditUnit + static_cast<std::int64_t>(unit) << L" of the target file)");
    if (m_currentTrack)
        where += KIV_TEXT(L" on the track with ID " << m_currentTrack->m_trackInfo->m_trackID);
    rethrowWithMore(where + L"; the target file is unchanged.");
}

void MXFInFileEditProcessor::Impl::commit()
{
    // Without staged bytes the file is not touched, but `finish` still completes the session.
    if (m_staged->empty())
        return;
    // The sink must be readable as well, because the commit is given the same object as the source
    // of the bytes it replaces.
    auto* original = dynamic_cast<MXF::SDK::DataIO::RandomAccessDataSource*>(m_targetSink.get());
    KIV_ENFORCE(original != nullptr, InvalidState, L"The in-file edit session cannot read back the file it edits.");
    // An output parameter, since a call that throws returns no value. It starts as `Undone`, so a
    // failure before the commit sets it counts as one that changed nothing.
    StagedEdit::Outcome outcome = StagedEdit::Outcome::Undone;
    try {
        m_staged->commit(*m_targetSink, *original, outcome);
    } catch (...) {
        // After a successful undo the file has its earlier bytes again, so no track is reported as
        // modified.
        if (outcome == StagedEdit::Outcome::Undone)
            rethrowWithMore(L" The edit was undone; the target file is unchanged.");
        // What is left of the edit in the file must not keep the identity of what was there.
        for (const std::size_t track : m_stagedTracks)
            editSession().essenceElementModified(track);
        rethrowWithMore(L" The edit could not be undone: the target file is damaged.");
    }
    m_staged.reset();
    for (const std::size_t track : m_stagedTracks)
        editSession().essenceElementModified(track);
}

ElementReader::EditUnit MXFInFileEditProcessor::Impl::nextStoredElement(TrackElementReaderHolder& holder)
{
    position(holder);
    // Runs one element ahead of the edit: the first call reads units 100 and 101 and returns 100,
    // the second returns 101 and reads 102. The exchange empties the slot, so a held element is
    // handed out once.
    ElementReader::EditUnit stored =
        holder.m_nextStored ? *std::exchange(holder.m_nextStored, std::nullopt) : holder.m_elementReader->read();
    // Zero edit units mark the end of the container, and the reader is not asked again after that.
    if (stored.numberOfEditUnits != 0)
        holder.m_nextStored = holder.m_elementReader->read();
    KIV_REQUIRE(stored.numberOfEditUnits != 0, NotEnoughData,
                L"MXFInFileEditProcesor reached the end of the container being edited on a track with ID '"
                    << holder.m_trackInfo->m_trackID << L"' in MaterialPackage after writing "
                    << m_processedEditUnits.load() << L" edit units.");
    return stored;
}

// Plans one picture or data element. With the stored size, only the value is replaced. With
// another size, the length field is rewritten and the rest of the room is filled, so that the next
// element keeps its offset.
std::optional<ElementWrite> MXFInFileEditProcessor::Impl::planEssenceElement(TrackElementReaderHolder& holder)
{
    std::optional<DataIO::ElementUnit> unit = holder.m_editSource->read();
    // Asked after the read, so that the last unit is still staged in the round that ends the
    // track.
    const bool atEnd = holder.m_editSource->endOfStream();
    holder.m_ended = atEnd;
    if (!unit || unit->empty()) {
        KIV_ENFORCE(atEnd, IOError, L"Received null input slice.");
        return std::nullopt;
    }

    // Taken only when there is a new unit, so the end of the input uses up no stored element.
    const ElementReader::EditUnit stored = nextStoredElement(holder);
    KIV_REQUIRE(stored.numberOfEditUnits == 1 && stored.data, OperationNotAllowed,
                L"Vantrel doesn't support editing ClipWrapped essence containers. Make a new file of the edit with a "
                L"rewrap instead.");
    const MXF::SDK::KLV::Packet& packet = *stored.data;

    ElementWrite element;
    // The size is taken first, as the next line takes the data out of the unit.
    const std::uint64_t newSize = unit->size();
    element.value = unit->extractChainData();
    if (newSize == packet.length()) {
        element.offset = packet.valueAbsoluteOffset();
        return element;
    }

    const std::uint64_t space = paddedSpace(holder, stored);
    // Either nothing is left over or at least 17 bytes are, room for the key of a fill item and
    // one byte of length. In a space of 1000 bytes, 1000 and 983 fit, but 984 would leave 16 and
    // does not.
    const bool fits = newSize == space || newSize + KLV_KEY_LENGTH < space;
    // The length field keeps its place and its size, so it must be able to hold the new length.
    const bool lengthFits = MXF::SDK::ByteCoders::minimumBERSize(newSize) <= packet.berLength();
    KIV_REQUIRE(fits && lengthFits, InvalidElement,
                L"Written edit unit size is too large. The new element of "
                    << newSize << L" bytes does not fit the " << space
                    << L" bytes of the stored element and the fill after it: code the input's pictures at the file's "
                       L"size, or make a new file of the edit with a rewrap.");

    // The key stays, so writing begins at the length field.
    element.offset = packet.keyAbsoluteOffset() + KLV_KEY_LENGTH;
    element.head.resize(packet.berLength());
    // Coded at the stored width even where fewer bytes would do, so that the value starts where it
    // did: 100 in 4 bytes becomes 83 00 00 64 in hexadecimal.
    MXF::SDK::ByteCoders::codeBER(newSize, packet.berLength(), element.head.data());
    // The fill takes exactly what the new value leaves over, so the write ends where the old fill
    // ended.
    MXF::SDK::KLV::appendFill(element.fill, space - newSize);
    return element;
}

/// The value of the stored element and the fill items after it, which are not indexed on their own.
std::uint64_t MXFInFileEditProcessor::Impl::paddedSpace(TrackElementReaderHolder& holder,
                                                        const ElementReader::EditUnit& stored)
{
    MXF::SDK::MXFIO::Reader2& reader = m_containerHelper->containerReader();
    std::uint64_t space = stored.data->length();
    std::uint64_t offset = stored.data->endAbsoluteOffset();
    // Walks item by item from the end of the element and stops at the first one that is not fill,
    // or where no item is found.
    for (auto next = reader.probeKLVAt(offset); next && MXF::SDK::KLV::isFillItem(next->key());
         next = reader.probeKLVAt(offset)) {
        // Looked up at the first fill item of the track only. If the body offset or the index
        // entry cannot be found, the fill counts as not indexed.
        if (!holder.m_hasFillIndexed) {
            std::uint64_t bodyOffset = 0;
            std::uint32_t deltaIndex = 0;
            holder.m_hasFillIndexed =
                holder.m_indexer->essenceContainerBodyOffset(next->keyAbsoluteOffset(), bodyOffset) &&
                holder.m_indexer->deltaEntryIndex(bodyOffset, static_cast<std::uint64_t>(stored.containerEditUnit),
                                                  deltaIndex);
        }
        // An index entry that points to the fill would no longer be right once the size of the
        // value changed.
        KIV_REQUIRE(!*holder.m_hasFillIndexed, OperationNotAllowed,
                    L"Cannot update VBE essence element padded with FillItem because FillItem is indexed.");
        // The whole item counts, key and length field included, since the new value may cover
        // them. A value of 900 bytes with a fill item of 100 in all gives 1000.
        space += next->klvLength();
        offset = next->endAbsoluteOffset();
    }
    return space;
}

/// Stored sound elements keep their sizes: the new samples are one stream, cut to the length of each.
std::optional<ElementWrite> MXFInFileEditProcessor::Impl::planSoundEssenceElement(TrackElementReaderHolder& holder)
{
    MXF::SDK::DataIO::SliceReader& source = *holder.m_soundSource;
    const auto& track = dynamic_cast<const SoundTrackInfo&>(*holder.m_trackInfo);
    const std::uint32_t bytesPerSample = SoundTrackInfoHandler::bytesPerSample(track);

    // Asks for input before a stored element is taken. Bytes left over from the previous element
    // come first, and more is fetched only when none are left.
    if (source.cachedSize() == 0 && !source.fillMore()) {
        KIV_ENFORCE(source.endOfStream(), NotEnoughData, L"PCMAligningProxySource null slice is not expected.");
        holder.m_ended = true;
        return std::nullopt;
    }
    const ElementReader::EditUnit stored = nextStoredElement(holder);
    KIV_REQUIRE(stored.data.has_value(), NotEnoughData, L"Not enough data in the target container.");
    const MXF::SDK::KLV::Packet& packet = *stored.data;
    // The length is taken from each element because it can vary: at 30000/1001 and 48 kHz,
    // elements hold 1601 or 1602 samples.
    const std::uint64_t length = packet.length();
    // An element that ended inside a sample would split that sample between two elements.
    KIV_REQUIRE(length % bytesPerSample == 0, InvalidElement,
                L"Container sound edit unit " << stored.containerEditUnit << L" of size " << length
                                              << L" bytes is not aligned to the sample size " << bytesPerSample
                                              << L".");
    // An empty element takes no samples, so the input waits for the next one and the track has not
    // ended.
    if (length == 0)
        return std::nullopt;

    ElementWrite element;
    // The element keeps its length field and needs no fill, so only the value is written.
    element.offset = packet.valueAbsoluteOffset();
    // A slice may be shorter than asked for, so the loop collects until the element is full: 5760
    // bytes may come as 4096 and 1664. If the input ends inside the element, only its beginning is
    // replaced and the stored samples after that remain.
    while (!source.endOfStream() && element.value.size() < length) {
        MXF::SDK::DataIO::Slice slice = source.nextSlice(length - element.value.size());
        if (!slice) {
            KIV_ENFORCE(source.endOfStream(), NotEnoughData, L"PCMAligningProxySource null slice is not expected.");
            break;
        }
        element.value.push_back(std::move(slice));
    }
    holder.m_ended = source.endOfStream();
    if (element.value.empty())
        return std::nullopt;
    return element;
}

void MXFInFileEditProcessor::Impl::stage(const ElementWrite& element)
{
    // The pieces must be appended in the order in which they lie in the file, because only the
    // start of the run is given. An empty head or fill adds nothing.
    m_staged->begin(element.offset);
    m_staged->append(element.head.data(), element.head.size());
    for (const DataIO::Slice& slice : element.value)
        m_staged->append(slice.data(), slice.size());
    m_staged->append(element.fill.data(), element.fill.size());
}

void MXFInFileEditProcessor::Impl::finish()
{
    // The job succeeds only once the essence and the metadata are in the file, and a failure to put them there fails
    // it: when the media session is destroyed, a failure could only be logged.
    editSession().completeEdit(m_jobSession);
    // Let go only after the session has completed the edit.
    m_targetSink.reset();
}

// `Impl` asks this object for its session and name while it is being constructed, so both bases
// have to be initialised before `m_impl`.
MXFInFileEditProcessor::MXFInFileEditProcessor(const MediaSessionInternal& session, std::wstring name,
                                               AssetInfo_const_ptr chainOutput,
                                               const InFileEditTargetAsset& targetAsset)
    : PullTargetProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(*this, std::move(chainOutput), targetAsset))
{
}

// Defined here, where `Impl` is a complete type, as the destructor of a `std::unique_ptr` needs
// it.
MXFInFileEditProcessor::~MXFInFileEditProcessor() = default;

PullInput& MXFInFileEditProcessor::pullInput()
{
    return m_impl->input();
}

IMediaAsset_ptr MXFInFileEditProcessor::resultingAsset() const
{
    return m_impl->resultingAsset();
}

bool MXFInFileEditProcessor::nextIteration()
{
    return m_impl->nextIteration();
}

// Counts units that were planned and put aside; until the commit, none of them is in the file.
std::uint64_t MXFInFileEditProcessor::processedEditUnitsCount()
{
    return m_impl->processedEditUnits();
}

// Only raises a flag, which `nextIteration` reads before and after it stages a unit. True means
// that the request was taken, not that the edit was stopped; `hasCommittedItsWork` tells how it
// ended.
bool MXFInFileEditProcessor::attemptToAbort()
{
    m_impl->requestAbort();
    return true;
}

bool MXFInFileEditProcessor::hasCommittedItsWork() const
{
    return m_impl->hasCommitted();
}

bool MXFInFileEditProcessor::isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const
{
    return m_impl->editSession().isConstraintTemplateAllowed(constraint);
}

} // namespace Vantrel::Processors::Op1a
