/*
 * Runs the injectors that put processors behind a picture track and compares what they build with
 * short strings of letters. An Injection drives an injector in a fixed order: setupInputLayer,
 * completeInputLayer, then buildNextLayer until it returns false, and after that processingOutput.
 * The expected units carry one letter for each marking processor they pass, so one comparison
 * covers both which processors ran and in what order. The last two groups of tests move no units:
 * they ask the MPEG stream fixer for its plan, and turn a composed picture injector into a line of
 * words by looking at the types of its nested injectors.
 */
#include "BuildingKit.h"

#include "ChainProcessing/Builder/PictureInjectorComposition.h"
#include "ChainProcessing/FillEssence.h"
#include "ChainProcessing/Injectors/EssenceFixingInjectors.h"
#include "ChainProcessing/Injectors/MPEGStreamFixerChainInjector.h"
#include "ChainProcessing/Injectors/VideoProcessingChainInjector.h"
#include "ChainProcessing/Target/BaseChainTargetProvider.h"
#include "EditList/EditListMediaSession.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Processors/BaseDecoder.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

#include <cctype>
#include <typeindex>

namespace {

using namespace BuildingKit;
using namespace Vantrel::Exceptions;
using enum PictureTrackInfo::PictureEssenceEncoding;

constexpr auto d10 = ASSETINFO_PICTUREESSENCEENCODING_D10_50;
constexpr auto avcIntra = ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100;
constexpr auto xavcIntra = ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100;
constexpr auto longGOP = ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;

// Both tracks of an Injection play these same five units, and expected results are derived from
// them.
const Units frames = numberedUnits(5);

PictureTrackInfo_ptr pictureOf(PictureTrackInfo::PictureEssenceEncoding encoding)
{
    // Nothing but the encoding differs from the sample, so a test that depends on the rate or the
    // height has to set it on the returned track.
    PictureTrackInfo_ptr track = samplePictureTrack(1);
    track->m_pictureEssenceEncoding = encoding;
    return track;
}

/// A preloaded source of sound and picture, and whatever an injector puts behind its picture.
class Injection {
public:
    // Sound is listed first, which makes it output 0 of the source and the picture output 1,
    // whatever their track ids say. The tests rely on these positions when they look at or occupy
    // an output.
    explicit Injection(const PictureTrackInfo_ptr& picture = plainPicture(1))
        : source(std::make_shared<TestSourceProcessor>(*assetOf({sampleSoundTrack(2, 1), picture}),
                                                       std::vector{frames, frames}))
    {
        source->preload();
    }

    /// What comes out at the end.
    Units through(IChainInjector& injector)
    {
        LayerObjects layer;
        // The source belongs to the first layer. The injector may add processors to that same
        // layer, which is why "ab" ends up as the single layer "<ab".
        layer.registerProcessor(source);
        injector.setupInputLayer({source});
        // A return of true means that the current layer is complete and another one follows. The
        // exchange hands it to the chain and leaves an empty one to fill. For "A",
        // completeInputLayer returns true, "<" is added, and buildNextLayer puts A into the fresh
        // layer and returns false.
        for (bool more = injector.completeInputLayer(layer); more; more = injector.buildNextLayer(layer))
            chain.add(std::exchange(layer, {}));
        // The layer filled by the call that returned false has not been added yet. Without this
        // line the last processors would be missing from the chain.
        chain.add(layer);

        const auto sink = std::make_shared<CollectingSink>();
        // The sink can be connected only now, because processingOutput throws while nothing has
        // been built, and it must be in place before the chain runs.
        for (const Processor_ptr& last : injector.processingOutput())
            ChainHelper::pushOutputOf(*last).registerOutputTrackSink(0, sink);
        chain.run();
        return sink->units();
    }

    // Open to the tests, so that they can occupy an output before calling through, or inspect it
    // afterwards.
    const std::shared_ptr<TestSourceProcessor> source;
    TurnTaker chain;
};

/// Inserts a processor for each letter: passive for a small one, active for a capital, with a preload for 'P'.
class Row final : public BaseSingleTrackChainInjector {
public:
    explicit Row(std::string marks) : BaseSingleTrackChainInjector(emptySession()), m_marks(std::move(marks)) {}

    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr&, EssenceTrackInfo_const_ptr&,
                                int& complexity) const override
    {
        // The cost is set even when an empty row refuses the track, so a caller that adds it up
        // regardless is noticed: "" would contribute 10. The output track is left as the caller
        // passed it.
        complexity = 10 + static_cast<int>(m_marks.size());
        return !m_marks.empty();
    }

private:
    bool handleTrack(const EssenceTrackInfo_const_ptr& track) override
    {
        return track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    }
    // Turns false for good once the letters are used up, since m_next never goes back. A Row
    // therefore serves one run, and the tests make a new one for each.
    bool canCreateNextProcessor() const override { return m_next < m_marks.size(); }
    Processor_ptr createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                      const UpstreamControls& controls) override
    {
        // Reading a letter also moves past it, so a call is valid only after
        // canCreateNextProcessor has returned true.
        const char mark = m_marks[m_next++];
        if (std::islower(mark))
            return std::make_shared<Passive>(mark, track, track, controls);
        return std::make_shared<Active>(mark, track, track, mark == 'P');
    }

    const std::string m_marks;
    std::size_t m_next = 0;
};

TEST(ChainInjector, GivesEachActiveProcessorALayerAndWaitsForPreloads)
{
    // Passive processors join the layer of whatever feeds them, and an active one opens a new
    // layer. After a 'P' even a passive one has to wait for the next layer, as "Pa" shows. In "PA"
    // that next layer has no passive processor to take, so it stays empty and A opens yet another.
    const std::pair<std::string, Layers> cases[] = {
        {"ab", {L"<ab"}},
        {"A", {L"<", L"A"}},
        {"aBcdEF", {L"<a", L"Bcd", L"E", L"F"}},
        {"Pa", {L"<", L"P", L"a"}},
        {"PA", {L"<", L"P", L"", L"A"}},
    };
    for (const auto& [marks, layers] : cases) {
        SCOPED_TRACE(marks);
        Row row(marks);
        Injection single;
        EXPECT_EQ(single.through(row), marked(frames, marks));
        EXPECT_EQ(single.chain.layers(), layers);
        // Output 0 is the sound, which handleTrack turns down, so it must still be unconnected
        // after the run.
        EXPECT_FALSE(single.source->outputTrackSink(0));
        LayerObjects layer;
        EXPECT_THROW_MESSAGE(row.buildNextLayer(layer), InvalidState, L"injector is in the finished state.");

        // One injector for each processor, with idle ones between them, comes to the same.
        CombinedChainInjector steps;
        for (const char mark : marks) {
            steps.push_back(std::make_unique<Row>(std::string{mark}));
            // An empty Row creates nothing. It must neither break the connection between its
            // neighbours nor open a layer of its own.
            steps.push_back(std::make_unique<Row>(""));
        }
        Injection combined;
        EXPECT_EQ(combined.through(steps), marked(frames, marks));
        EXPECT_EQ(combined.chain.layers(), layers);
    }
}

TEST(ChainInjector, LeavesATrackThatIsTaken)
{
    Injection injection;
    // Output 1 is the picture. With a sink already there the injector must leave it alone, so no
    // processor is built and no unit reaches the sink in through.
    injection.source->registerOutputTrackSink(1, std::make_shared<CollectingSink>());
    Row row("a");
    EXPECT_TRUE(injection.through(row).empty());
    EXPECT_EQ(injection.chain.layers(), Layers{L"<"});
}

TEST(CombinedChainInjector, AddsUpOnlyTheStepsThatAccept)
{
    CombinedChainInjector steps;
    for (const char* marks : {"a", "", "bc"})
        steps.push_back(std::make_unique<Row>(marks));
    const EssenceTrackInfo_const_ptr input = plainPicture(1);
    EssenceTrackInfo_const_ptr output;
    int complexity = -1;
    // One refusing step makes the whole answer false, yet the cost is still reported: 11 for "a"
    // plus 12 for "bc" is 23, without the 10 of the empty row.
    EXPECT_FALSE(steps.computeTrackComplexity(input, output, complexity));
    EXPECT_EQ(complexity, 23);
    EXPECT_EQ(output, input);
    EXPECT_THROW_MESSAGE(steps.processingOutput(), InvalidState, L"No output is ready yet");
}

class Decoder final : public BaseDecoder, public VantrelObjectHelper {
public:
    Decoder(const PictureTrackInfo_const_ptr& input, PictureTrackInfo_const_ptr output)
        : BaseDecoder(emptySession(), input), VantrelObjectHelper(L"D"), m_output(std::move(output))
    {
    }

    EssenceTrackInfo_const_ptr trackInfo() const override { return m_output; }
    void setMaxThreadsCount(std::uint32_t) override {}
    std::uint32_t maxThreadsCount() const override { return 1; }
    void setNumWorkers(std::uint32_t) override {}
    std::uint32_t numWorkers() const override { return 1; }

private:
    // Passes the unit on unchanged and leaves no letter, so decoding does not show in the expected
    // units. Nothing is held back, which is why flush has nothing to do.
    void decode(DataIO::ElementUnit&& unit) override { writeSingleUncompressedFrame(std::move(unit)); }
    void flush() override {}

    const PictureTrackInfo_const_ptr m_output;
};

/// Converts one format into one other.
class Conversion final : public IPictureTransformFactory {
public:
    Conversion(PictureTrackInfo_ptr from, PictureTrackInfo_ptr to) : m_from(from), m_to(to) {}

    IPictureTransformFactory* clone() const override { return new Conversion(*this); }
    bool canRefresh() const override { return true; }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override
    {
        // Asked for the sources of an output, it compares with the target format and offers the
        // source format. targetCapabilities does the same the other way round.
        return offer(output, *m_to, m_from);
    }
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo*) const override
    {
        return offer(input, *m_from, m_to);
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal&, const wchar_t*, const UpstreamControls&,
                                           PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override
    {
        // A compressed input means the decoding half of a transcode; anything else is encoded and
        // marked with 'E'.
        if (PictureTrackInfoHandler::isCompressed(*input))
            return std::make_shared<Decoder>(input, output);
        return std::make_shared<Active>('E', input, output, false);
    }

private:
    static std::list<PictureTrackInfo_ptr> offer(const PictureTrackInfo& asked, const PictureTrackInfo& known,
                                                 const PictureTrackInfo_ptr& other)
    {
        // The encoding alone decides whether formats match; size and rate are not compared. An
        // empty list means that this conversion does not apply.
        if (asked.m_pictureEssenceEncoding != known.m_pictureEssenceEncoding)
            return {};
        // A clone keeps callers from changing the track that the conversion holds.
        return {other->clone()};
    }

    PictureTrackInfo_ptr m_from;
    PictureTrackInfo_ptr m_to;
};

/// Looks at pictures, at a cost that depends on whether they are compressed. A negative cost refuses them.
class Onlooker final : public IChainInjectorExtension, public ISingleTrackProcessorFactory {
public:
    Onlooker(int uncompressed, int compressed) : m_uncompressed(uncompressed), m_compressed(compressed) {}

    bool inputSupported(const EssenceTrackInfo_const_ptr& track, int& complexity) const override
    {
        // The cast to a reference throws std::bad_cast for a track that is not a picture.
        complexity = PictureTrackInfoHandler::isCompressed(dynamic_cast<const PictureTrackInfo&>(*track))
                         ? m_compressed
                         : m_uncompressed;
        return complexity >= 0;
    }
    ISingleTrackProcessorFactory& processorFactory() override { return *this; }
    Processor_ptr createProcessor(const EssenceTrackInfo_const_ptr& track, const UpstreamControls& controls) override
    {
        return std::make_shared<Passive>('x', track, track, controls);
    }

private:
    const int m_uncompressed;
    const int m_compressed;
};

class VideoInjector : public ::testing::Test {
protected:
    VideoInjector()
    {
        // The uncompressed form of the source is the meeting point of the two conversions. Neither
        // reaches the target alone, so a transcode has to chain both: decode to raw, then encode.
        const auto raw = std::static_pointer_cast<PictureTrackInfo>(createFillTrackInfo(*from));
        setup.m_additionalFactories = {std::make_shared<Conversion>(from, raw), std::make_shared<Conversion>(raw, to)};
    }

    // The default duration of -1 sets no limit. Each call builds a new injector and a new source,
    // so a test can call it repeatedly and change the setup or the target in between.
    Units transcode(std::unique_ptr<Onlooker> extension, const Rational64& duration = -1)
    {
        VideoProcessingChainInjector injector(emptySession(), to, duration, setup);
        if (extension)
            injector.insertExtension(std::move(extension));
        return Injection(from).through(injector);
    }

    const PictureTrackInfo_ptr from = pictureOf(ASSETINFO_PICTUREESSENCEENCODING_PRORES_422);
    // Not const, because one test replaces it. The conversions made in the constructor go on
    // holding the first target.
    PictureTrackInfo_ptr to = pictureOf(ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50);
    PictureProcessingSetup setup;
    // Keeps registered factories out of the search, so that a chain can be made from the two
    // conversions in the setup and nothing else.
    const ScopedEmptyRegistry<IPictureTransformFactory> onlyTheseFactories;
};

TEST_F(VideoInjector, DecodesNoMoreThanTheDurationAndEncodes)
{
    EXPECT_EQ(transcode(nullptr), marked(frames, "E"));
    // 3/25 of a second is three pictures at 25 a second, so two of the five units are not
    // delivered.
    EXPECT_EQ(transcode(nullptr, {3, 25}), marked(numberedUnits(3), "E"));

    // Removes the step from raw to the target. The source can still be decoded, but no chain leads
    // to the wanted format any more.
    setup.m_additionalFactories.pop_back();
    EXPECT_THROW_MESSAGE(transcode(nullptr), InvalidFormat, L"Could not resolve transcode processing chain from '");
}

TEST_F(VideoInjector, PutsAnExtensionBehindTheFirstOfTheCheapestSteps)
{
    // With equal costs the earlier place wins, on the raw pictures ahead of the encoder.
    EXPECT_EQ(transcode(std::make_unique<Onlooker>(7, 7)), marked(frames, "xE"));
    // Compressed is cheaper here, and "Ex" puts the extension behind the encoder. The compressed
    // pictures ahead of the decoder are no candidate, as that would read "xE".
    EXPECT_EQ(transcode(std::make_unique<Onlooker>(7, 6)), marked(frames, "Ex"));
    EXPECT_EQ(transcode(std::make_unique<Onlooker>(-1, 9)), marked(frames, "Ex"));
    EXPECT_THROW_MESSAGE(transcode(std::make_unique<Onlooker>(-1, -1)), InvalidValue, L"extension is not supported.");

    // Source and target are now the same, so nothing is decoded or encoded and the extension works
    // directly on the compressed input.
    to = from;
    EXPECT_EQ(transcode(std::make_unique<Onlooker>(-1, 9)), marked(frames, "x"));
}

TEST(MPEGStreamFixer, PlansByEncodingRateAndHeight)
{
    using enum MPEGStreamFixerChainInjector::Fix;
    const MPEGStreamFixerChainInjector forSource(emptySession(), false);
    const MPEGStreamFixerChainInjector forEncoder(emptySession(), true);

    const PictureTrackInfo_ptr film = pictureOf(ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35);
    film->m_editRate = Core::RATE_2398;
    film->m_displayHeight = 1080;
    // The order of the fixes is compared too. The same stream gets all three as a source, and the
    // bit rate fix alone when the flag is true.
    EXPECT_EQ(forSource.createProcessorsSequence(*film), (std::vector{BFrameReferences, BitRate, FrameRate}));
    EXPECT_EQ(forEncoder.createProcessorsSequence(*film), std::vector{BitRate});
    // The frame rate fix depends on the height as well as the rate: at 720 lines it is dropped,
    // although the rate is still 23.98.
    film->m_displayHeight = 720;
    EXPECT_EQ(forSource.createProcessorsSequence(*film), (std::vector{BFrameReferences, BitRate}));
    EXPECT_TRUE(forSource.createProcessorsSequence(*pictureOf(longGOP)).empty());
}

class PictureComposition : public LibraryTest, public BaseChainTargetProvider {
protected:
    void setup(const MediaSessionInternal&, const IMediaAsset&, const MediaParameters&) override {}
    // No target is ever created, because steps looks at the composed injectors without running
    // them.
    PullTargetProcessor_ptr createTargetProcessor(const wchar_t*, AssetInfo_const_ptr) override { return nullptr; }

    /// One word for each step; an AVC-Intra normalizer with its mode, and "!" when it may turn to XAVC.
    std::string steps(PictureTrackInfo::PictureEssenceEncoding from, PictureTrackInfo::PictureEssenceEncoding to,
                      bool scrubbing = false, bool editList = false)
    {
        const std::map<std::type_index, std::string> words{
            {typeid(GOPCloserChainInjector), "close"},         {typeid(AVCLongGOPNormalizerChainInjector), "avc"},
            {typeid(D10TrimmingChainInjector), "trim"},        {typeid(AspectRatioFixerChainInjector), "ratio"},
            {typeid(MPEGStreamFixerChainInjector), "mpeg"},    {typeid(VideoProcessingChainInjector), "transcode"},
            {typeid(AVCIntraNormalizerChainInjector), "intra"}};
        const Vantrel::Utilities::MediaSessionGeneric generic(job);
        // Both sessions are built from the job on each call, so a test has to change the job or
        // its target before calling steps.
        const EditList::EditListMediaSession editListSession(job);
        // The two sessions have different types, and the casts give both branches the common base
        // that the reference needs.
        const MediaSessionInternal& session = editList ? static_cast<const MediaSessionInternal&>(editListSession)
                                                       : static_cast<const MediaSessionInternal&>(generic);
        const auto combined = composePictureInjector(session, {{pictureOf(from), pictureOf(to)}}, *this, 10, scrubbing);

        std::string text;
        for (std::size_t index = 0; index < combined->nestedInjectorsCount(); ++index) {
            const IChainInjector& step = combined->nestedInjector(index);
            // typeid of a reference yields the actual class of the step. An injector that is
            // missing from the table makes at() throw, which fails the test rather than leaving a
            // gap in the text.
            text += (text.empty() ? "" : " ") + words.at(typeid(step));
            if (const auto* intra = dynamic_cast<const AVCIntraNormalizerChainInjector*>(&step))
                text += std::to_string(static_cast<int>(intra->normalizerMode())) +
                        (intra->xavcOnHeaderMismatch() ? "!" : "");
        }
        return text;
    }

    JobDefinition job;
    // Refers into the job, so job has to be declared first. Changes made through it are seen by
    // the next call of steps.
    FileBasedAsset& target = job.setupFileBasedTarget();
};

TEST_F(PictureComposition, TranscodesForAnotherFormatOrAnyLabel)
{
    EXPECT_EQ(steps(d10, d10), "trim ratio mpeg");
    // The fixers ahead of the transcoder suit the source and those behind it the new format: D10
    // is trimmed before, AVC is normalized after.
    EXPECT_EQ(steps(d10, longGOP), "trim ratio mpeg transcode avc ratio mpeg");
    // Naming a format is enough to force a transcode, even if the source already has that
    // encoding. The fixers then appear on both sides.
    target.videoTemplate(L"AVC-Intra 100");
    EXPECT_EQ(steps(avcIntra, avcIntra), "intra1 ratio mpeg transcode intra1 ratio mpeg");
}

TEST_F(PictureComposition, AlwaysRunsTheClipsOfAnEditListThroughTheTranscoder)
{
    EXPECT_EQ(steps(d10, d10, false, true), "trim ratio mpeg transcode trim ratio mpeg");
}

TEST_F(PictureComposition, OpAtomMayKeepAVCIntraHeadersToTheFirstFrame)
{
    const ScopedFeature feature(Vantrel::Utilities::Features::OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES, false);
    EXPECT_EQ(steps(avcIntra, avcIntra), "intra1 ratio mpeg");
    target.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    EXPECT_EQ(steps(avcIntra, avcIntra), "intra2! ratio mpeg");
    target.videoTemplate(L"AVC-Intra 100");
    // The target label now forces a transcode. The source side goes back to mode 1, and mode 2
    // with its "!" applies to what the encoder delivers.
    EXPECT_EQ(steps(avcIntra, avcIntra), "intra1 ratio mpeg transcode intra2! ratio mpeg");
    // XAVC gets mode 2 on both sides and never the "!", as it has no need to turn into what it
    // already is.
    EXPECT_EQ(steps(xavcIntra, xavcIntra), "intra2 ratio mpeg transcode intra2 ratio mpeg");
}

TEST_F(PictureComposition, ClosesTheFirstGOPOfACutThatStartsLater)
{
    const ScopedFeature feature(Vantrel::Utilities::Features::KX_CUTTER);
    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(0, 1), Core::Rational(1, 1)));
    EXPECT_EQ(steps(longGOP, longGOP), "avc ratio mpeg");
    // One picture into the source is enough to need a closed first GOP, while a cut from 0 is not.
    // The next line shows that scrubbing leaves the step out even then.
    job.cutInfo()->m_inPoint = {1, 25};
    EXPECT_EQ(steps(longGOP, longGOP), "close avc ratio mpeg");
    EXPECT_EQ(steps(longGOP, longGOP, true), "avc ratio mpeg");
}

} // namespace
