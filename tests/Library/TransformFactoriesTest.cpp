#include "Library/TransformFactories.h"
#include "ChainProcessing/Strategies/IPictureTransformFactory.h"
#include "ChainProcessing/Strategies/ISoundTransformFactory.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "Processors/Pellion/ZuvoQPAudioDecoder.h"
#include "Utilities/FeatureRegistry.h"
#include "tests/Support/LibraryTest.h"

#include <algorithm>

namespace {

using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using Utilities::registerTransformFactories;
using Utilities::Features::KX_MPEG_1_LAYER_II;
using Utilities::Features::SUPPORT_32BIT_FLOAT_AUDIO;

using SoundFactories = TransformFactoryRegistry<ISoundTransformFactory>;
using PictureFactories = TransformFactoryRegistry<IPictureTransformFactory>;

class TransformFactories : public TestSupport::LibraryTest {
protected:
    ~TransformFactories() override { registerTransformFactories(); }

    static std::size_t layerIIDecoders()
    {
        const auto& entries = SoundFactories::instance().entries();
        return std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
            return dynamic_cast<const Processors::ZuvoQPAudioDecoderFactory*>(entry.m_factory.get()) != nullptr;
        });
    }
};

TEST_F(TransformFactories, EachStartUpReplacesThoseOfTheLastOneByItsOwnToggles)
{
    registerTransformFactories();
    const std::size_t sound = SoundFactories::instance().entries().size();
    const std::size_t picture = PictureFactories::instance().entries().size();
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound);
    EXPECT_EQ(PictureFactories::instance().entries().size(), picture);
    EXPECT_EQ(layerIIDecoders(), 1u);

    const TestSupport::ScopedFeature layerII(KX_MPEG_1_LAYER_II);
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound - 2);
    EXPECT_EQ(layerIIDecoders(), 0u);

    const TestSupport::ScopedFeature noFloat(SUPPORT_32BIT_FLOAT_AUDIO, false);
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound - 4);
    EXPECT_EQ(PictureFactories::instance().entries().size(), picture);
}

} // namespace
