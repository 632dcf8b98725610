/*
 * Turns a path into a job and builds a session on it at once; the description, the source
 * processor and the harness follow, each made on first use from the one before and then kept.
 * Changes to the metadata sets must therefore come before the first call that reaches
 * description(), and delivered() already does so through harness() and processor().
 */
#include "tests/Support/Op1aInput.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

#include <Vantrel/FileBasedAsset.h>

namespace TestSupport {

using namespace Vantrel;

JobDefinition op1aJob(const std::string& path, const std::optional<InputMediaCut>& cut)
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    input.pushBackMediaFilePath(Kiv::Utilities::StringHelper::fromUTF8Lossy(path).c_str());
    if (cut)
        job.setCutInfo(Core::makeShared<InputMediaCut>(*cut));
    return job;
}

std::vector<std::wstring> takeWarnings()
{
    std::vector<std::wstring> texts;
    // The queue is shared by the process, so warnings left by earlier work come out here too.
    while (const auto warning = Utilities::WarningHelper::WarningQueue::getInstance().popWarning())
        texts.push_back(warning->asString());
    return texts;
}

Op1aInput::Op1aInput(const std::string& path, const std::optional<InputMediaCut>& cut) : session(op1aJob(path, cut)) {}

void Op1aInput::replaceSoundDescriptor(Op1a::Structural::FileDescriptor& replacement) const
{
    const auto& old = set<Op1a::Structural::GenericSoundEssenceDescriptor>();
    for (const MXF::SDK::Metadata::Element& property : old.elements())
        replacement.setValue(property.label, property.value);

    // Removing and inserting at the same index keeps the order: with the old descriptor at 1 of 3,
    // the replacement is at 1 again and the one at 2 stays there.
    auto& descriptors = set<Op1a::Structural::MultipleDescriptor>().subDescriptors;
    for (std::size_t i = 0; i < descriptors.count(); ++i) {
        if (descriptors(i) == &old) {
            descriptors.remove(i);
            descriptors.insert(i, replacement);
        }
    }
}

const AssetInfo& Op1aInput::description()
{
    if (!m_description)
        m_description = Op1a::MXFAssetInfoExtractor().extract(session, false);
    return *m_description;
}

Processors::Op1a::MXFSourceProcessor& Op1aInput::processor()
{
    if (!m_processor)
        m_processor.emplace(L"Source", session, description().clone());
    // The processor is given a clone, not the object that description() hands out.
    return *m_processor;
}

ProcessorHarness& Op1aInput::harness()
{
    if (!m_harness)
        m_harness.emplace(processor());
    return *m_harness;
}

std::vector<Op1aInput::Elements> Op1aInput::delivered()
{
    // Sized by the track count, so a track without units still has an empty list at its index.
    std::vector<Elements> tracks(processor().trackCount());
    for (std::size_t track = 0; track < tracks.size(); ++track) {
        for (const Bytes& unit : harness().output(track).units())
            tracks[track].emplace_back(unit.begin(), unit.end());
    }
    return tracks;
}

std::vector<Op1aInput::Elements> Op1aInput::readAll()
{
    harness().run();
    return delivered();
}

} // namespace TestSupport
