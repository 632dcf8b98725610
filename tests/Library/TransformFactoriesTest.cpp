/*
 * Checks which picture and sound transform factories a start-up registers, in what order, and how
 * feature toggles change the set. The registration fills two process-wide registries; the tests
 * run it directly and read the entries back as class names or as counts. It reads the toggles
 * while it runs, so a test sets them first and then registers again.
 */
#include "Library/TransformFactories.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "Processors/Audio/AES3DemultiplexerProcessor.h"
#include "Processors/Audio/AIFFToPCMProcessor.h"
#include "Processors/Audio/EditRate/AudioEditRateConverter.h"
#include "Processors/Audio/PCMDemultiplexerProcessor.h"
#include "Processors/Audio/PCMFloatToPCMProcessor.h"
#include "Processors/Audio/PCMQuantizationChangeProcessor.h"
#include "Processors/Audio/PCMToPCMFloatProcessor.h"
#include "Processors/IPictureTransformFactory.h"
#include "Processors/ISoundTransformFactory.h"
#include "Processors/Kestrix/KXUncompressedProcessor.h"
#include "Processors/Kestrix/ZuvoKXAudioDecoder.h"
#include "Processors/Kestrix/ZuvoKXAudioEncoder.h"
#include "Processors/Kestrix/ZuvoKXDecoder.h"
#include "Processors/Kestrix/ZuvoKXEncoder.h"
#include "Processors/Pellion/ZuvoQPAudioDecoder.h"
#include "Processors/Pellion/ZuvoQPAudioEncoder.h"
#include "Processors/Pellion/ZuvoQPDecoder.h"
#include "Processors/Pellion/ZuvoQPEncoder.h"
#include "Processors/Picture/ColorspaceConversionProcessor.h"
#include "Processors/Picture/FakeInterlaceProcessor.h"
#include "Processors/Picture/InterlaceProcessor.h"
#include "Processors/Picture/RasterConversionProcessor.h"
#include "Utilities/FeatureRegistry.h"
#include "tests/Support/LibraryTest.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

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
    // Runs after the test body, when its scoped toggles have been undone, so the registries are
    // filled once more by the usual toggles and later tests don't meet a reduced set.
    ~TransformFactories() override { registerTransformFactories(); }

    // The sizes tell only how many factories there are; this count tells whether one particular
    // class is among them. The cast gives null for the other classes.
    static std::size_t layerIIDecoders()
    {
        const auto& entries = SoundFactories::instance().entries();
        return std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
            return dynamic_cast<const Processors::ZuvoQPAudioDecoderFactory*>(entry.m_factory.get()) != nullptr;
        });
    }
};

/// The classes of a registry's factories, in the order in which strategies ask them.
template <class Registry>
std::vector<std::string> factoryClasses()
{
    // The dereferenced pointer gives typeid the object's own class, not the interface. The text of
    // these names depends on the compiler, so they are compared only with names obtained the same
    // way.
    std::vector<std::string> classes;
    for (const auto& entry : Registry::instance().entries())
        classes.push_back(typeid(*entry.m_factory).name());
    return classes;
}

template <class... Factories>
std::vector<std::string> classesOf()
{
    // The pack expands in the order in which the classes are written, so the argument list is the
    // expected order.
    return {typeid(Factories).name()...};
}

TEST_F(TransformFactories, WithTheDefaultSettingsEveryOneIsRegisteredOnceByPriorityThenInOrder)
{
    using namespace Processors;
    registerTransformFactories();
    // The whole list is compared, so a missing, doubled or misplaced factory fails. The extra
    // parentheses keep the commas between the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(factoryClasses<PictureFactories>(),
              (classesOf<ZuvoQPDecoderFactory, ZuvoQPEncoderFactory, ZuvoKXFilterProcessorFactory,
                         ZuvoKXColorModelConverterFactory, ColorspaceConversionProcessorFactory,
                         FakeInterlaceProcessorFactory, InterlaceProcessorFactory, RasterConversionProcessorFactory,
                         ZuvoKXDecoderFactory, ZuvoKXEncoderFactory>()));
    // Eleven classes, including the two that convert to and from float PCM, whose toggle is active
    // by default.
    EXPECT_EQ(factoryClasses<SoundFactories>(),
              (classesOf<AIFFToPCMFactory, AudioEditRateConverterFactory, ZuvoKXAudioDecoderFactory,
                         ZuvoKXAudioEncoderFactory, ZuvoQPAudioDecoderFactory, ZuvoQPAudioEncoderFactory,
                         AES3DemultiplexerFactory, PCMFloatToPCMFactory, PCMToPCMFloatFactory, PCMDemultiplexerFactory,
                         PCMQuantizationChangeFactory>()));
}

TEST_F(TransformFactories, EachStartUpReplacesThoseOfTheLastOneByItsOwnToggles)
{
    registerTransformFactories();
    const std::size_t sound = SoundFactories::instance().entries().size();
    const std::size_t picture = PictureFactories::instance().entries().size();
    // Registering again must replace the entries: if it added to them, the sizes would double.
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound);
    EXPECT_EQ(PictureFactories::instance().entries().size(), picture);
    EXPECT_EQ(layerIIDecoders(), 1u);

    // With this toggle two sound factories fall away, 11 becoming 9, and the
    // ZuvoQPAudioDecoderFactory is one of them.
    const TestSupport::ScopedFeature layerII(KX_MPEG_1_LAYER_II);
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound - 2);
    EXPECT_EQ(layerIIDecoders(), 0u);

    // The toggle above is still in force here, so the losses add up: 11 less 2 less 2 leaves 7.
    // The picture factories depend on neither toggle and stay at ten.
    const TestSupport::ScopedFeature noFloat(SUPPORT_32BIT_FLOAT_AUDIO, false);
    registerTransformFactories();
    EXPECT_EQ(SoundFactories::instance().entries().size(), sound - 4);
    EXPECT_EQ(PictureFactories::instance().entries().size(), picture);
}

} // namespace
