/*
 * Describes a source file, splits it into packets for each track, and feeds these to a target
 * processor that writes a new file. Entry i of `units` belongs to track i of `info`, and both may
 * be changed until they are used. The order is constraints first, then create(), then harness() or
 * run(), since the harness is built on the processor that create() leaves behind.
 */
#include "tests/Support/Op1aTarget.h"

#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Op1a/Op1aMediaSession.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"

namespace TestSupport {

using namespace Vantrel;
using namespace Vantrel::PresetsAndOverrides;

AssetInfo_ptr describeOp1a(const std::string& path)
{
    startLibrary();
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    // Each char is widened by itself, which gives the right name only for an ASCII path.
    input.pushBackMediaFilePath(std::wstring(path.begin(), path.end()).c_str());
    return Op1a::MXFAssetInfoExtractor().extract(Op1a::Op1aMediaSession(job), false);
}

Op1aTarget::Op1aTarget(const Clip& clip) : Op1aTarget(op1aClip(clip)) {}

Op1aTarget::Op1aTarget(const std::string& source)
{
    info = describeOp1a(source);
    for (const EssenceTrackInfo_ptr& track : info->m_tracks) {
        track->m_framePreCharge = 0;
        // The size is read before the push, so it is this track's index: 0 for the first, 1 for
        // the second.
        units.push_back(streamPackets(source, static_cast<int>(units.size())));
    }
    AssetInfoHandler::pictureTrack(*info, 0)->m_framePreCharge = 0; // That of DV is part of a compound track.

    const std::string target = path();
    locate({target.begin(), target.end()});
    asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    const ProductVersion version(1, 2, 3, 4, ProductVersion::RELEASE_RELEASED);
    asset.setUserProductInfo({L"Acme", L"Host", L"Test", version, L"01234567-89ab-cdef-0123-456789abcdef"});
}

// Defined here because the header only declares ProcessorHarness, and the unique_ptr needs the
// complete type to delete it.
Op1aTarget::~Op1aTarget() = default;

Op1aTarget& Op1aTarget::constrain(ContainerTemplate containerTemplate)
{
    const auto constraint = std::make_shared<ContainerConstraintTemplate>();
    constraint->m_template = containerTemplate;
    constraints.push_back(constraint);
    return *this;
}

Op1aTarget& Op1aTarget::constrainSound(std::uint32_t tracks, std::uint32_t channelsPerTrack)
{
    const auto constraint = std::make_shared<TargetAudioChannelStructure>();
    constraint->m_numberOfAudioTracks = tracks;
    constraint->m_channelsPerAudioTrack = channelsPerTrack;
    constraints.push_back(constraint);
    return *this;
}

Op1aTarget& Op1aTarget::constrainFilePackageUID(const MXF::SDK::Types::UMID32& uid)
{
    const auto constraint = std::make_shared<SingleItemMXFCustomizer>();
    constraint->m_topLevelFilePackageUID = uid;
    constraints.push_back(constraint);
    return *this;
}

void Op1aTarget::removeTrack(std::size_t index)
{
    // Both lists lose the same index, or later tracks would be fed their neighbour's packets. The
    // index must be in range.
    info->m_tracks.erase(info->m_tracks.begin() + index);
    units.erase(units.begin() + index);
}

void Op1aTarget::locate(const std::wstring& pathOrURL)
{
    asset.clearMediaFilePaths();
    asset.pushBackMediaFilePath(pathOrURL.c_str());
}

const MediaSessionInternal& Op1aTarget::newSession()
{
    // Torn down from the user to the used: the harness refers to the processor, which was made
    // with the session. This lets create() be called again on one target.
    m_harness.reset();
    m_processor.reset();
    m_session = std::make_unique<Vantrel::Utilities::MediaSessionGeneric>(job);
    return *m_session;
}

Op1aTarget::Processor& Op1aTarget::adopt(std::unique_ptr<Processor> processor)
{
    m_processor = std::move(processor);
    // The list is handed over here, so a constraint has to be added before create().
    m_processor->setConstraints(constraints);
    return *m_processor;
}

ProcessorHarness& Op1aTarget::harness()
{
    if (!m_harness) {
        m_harness = std::make_unique<ProcessorHarness>(*m_processor);
        // Units are queued once, when the harness is made; later changes to `units` do not reach
        // it until create() has run again.
        for (std::size_t track = 0; track < units.size(); ++track) {
            for (const std::string& unit : units[track])
                m_harness->feed(unitOf({unit.begin(), unit.end()}), track);
        }
    }
    return *m_harness;
}

std::string Op1aTarget::run()
{
    harness().run();
    return path();
}

} // namespace TestSupport
