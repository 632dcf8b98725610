#pragma once

#include "Core/VantrelObjectHelper.h"
#include "DataIO/ElementUnit.h"
#include "Notifications/IHeadFrameExtractor.h"
#include "Processors/PushPushProcessor.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace Vantrel::Processors {

class ITJCompressFunction;
class SingleTrackPushInput;
class SingleTrackPushOutput;

/// Passes a picture track through unchanged and, on the way, writes one of its frames, the head frame, as a JPEG
/// image 400 pixels wide into the target folder, and hands the JPEG bytes to the observers of its event. Frame 0 is
/// written first, in case the head frame lies beyond the end; the head frame then replaces it.
///
/// Passive: everything, its private chain of transforms, the compression, the file and the observers included, runs
/// on the thread that writes into it, before the unit goes on.
class HeadFrameExtractorProcessor final : public PushPushProcessor,
                                          public VantrelObjectHelper,
                                          public IHeadFrameExtractor {
public:
    /// `targetPath` is the folder of the image, or a file URL of it; `headFrameOffset` counts edit units after the
    /// pre-charge. Throws `InvalidState` when no transforms lead to the head-frame format.
    HeadFrameExtractorProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                const UpstreamControls& controls, const std::wstring& targetPath,
                                std::uint64_t headFrameOffset, const PictureTrackInfo_const_ptr& trackInfo);
    ~HeadFrameExtractorProcessor() override;

    /// Whether a head frame can be made of the track, and at what cost: pictures that would have to be enlarged cost
    /// very much more.
    static bool formatSupported(const PictureTrackInfo_const_ptr& trackInfo, int& complexity);

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override;
    PushOutput& pushOutput() override;

    Core::Event<Kiv::DataIO::BufferHolder>& headFrameExtractedEvent() override { return m_headFrameExtractedEvent; }

    /// The format of the frames that reach the compression.
    PictureTrackInfo_const_ptr headFrameTrackInfo() const;

private:
    class SimpleChainController;

    bool tryCreateProcessorsChain();
    void processInputElementUnit(DataIO::ElementUnit&& unit);
    void processHeadframeElementUnit(DataIO::ElementUnit&& frame);
    void close();
    void closePrivateChain();
    std::wstring imagePath() const;

    std::unique_ptr<SingleTrackPushInput> m_pushInput;
    std::unique_ptr<SingleTrackPushOutput> m_pushOutput;
    const PictureTrackInfo_const_ptr m_inputTrackInfo;
    Core::Event<Kiv::DataIO::BufferHolder> m_headFrameExtractedEvent;
    bool m_headFrameDone = false;
    std::uint64_t m_writtenImagesCount = 0;
    const std::uint64_t m_headFrameOffset;
    const std::uint64_t m_firstFrameOffset = 0;
    std::wstring m_targetPath;
    std::uint64_t m_inputUnitsCount = 0;
    std::shared_ptr<ITJCompressFunction> m_compressFunction;
    std::shared_ptr<SimpleChainController> m_chainController;
};

} // namespace Vantrel::Processors
