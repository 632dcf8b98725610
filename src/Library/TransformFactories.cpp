#include "Library/TransformFactories.h"

#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "Processors/Audio/AES3DemultiplexerProcessor.h"
#include "Processors/Audio/AIFFToPCMProcessor.h"
#include "Processors/Audio/EditRate/AudioEditRateConverter.h"
#include "Processors/Audio/PCMDemultiplexerProcessor.h"
#include "Processors/Audio/PCMFloatToPCMProcessor.h"
#include "Processors/Audio/PCMQuantizationChangeProcessor.h"
#include "Processors/Audio/PCMToPCMFloatProcessor.h"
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

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Vantrel::Utilities {
namespace {

using namespace ChainProcessing;
using namespace Processors;

using Withdrawal = std::function<void()>;

/// Registers a new factory and says how to take it back.
template <class Strategy, class Factory>
Withdrawal add(int priority)
{
    const auto factory = std::make_shared<Factory>();
    Strategy::registerTransformFactory(factory, priority);
    return [factory] { Strategy::unregisterTransformFactory(factory); };
}

struct TransformFactory {
    Withdrawal (*add)(int priority);
    int priority;
    /// With a feature, the row counts only if the feature's state is `whenActive`.
    const wchar_t* feature = nullptr;
    bool whenActive = true;
};

/// A strategy prefers the higher priority and, among equal ones, the earlier row.
const std::initializer_list<TransformFactory> transformFactories = {
    // Picture: decoders, encoders, filter and colour model of the codec libraries
    {add<PictureProcessingStrategy, ZuvoQPDecoderFactory>, 1},
    {add<PictureProcessingStrategy, ZuvoQPEncoderFactory>, 1},
    {add<PictureProcessingStrategy, ZuvoKXDecoderFactory>, 0},
    {add<PictureProcessingStrategy, ZuvoKXEncoderFactory>, 0},
    {add<PictureProcessingStrategy, ZuvoKXFilterProcessorFactory>, 1},
    {add<PictureProcessingStrategy, ZuvoKXColorModelConverterFactory>, 1},

    // Picture: colour space, interlacing, raster
    {add<PictureProcessingStrategy, ColorspaceConversionProcessorFactory>, 1},
    {add<PictureProcessingStrategy, FakeInterlaceProcessorFactory>, 1},
    {add<PictureProcessingStrategy, InterlaceProcessorFactory>, 1},
    {add<PictureProcessingStrategy, RasterConversionProcessorFactory>, 1},

    // Sound: byte order, edit rate
    {add<SoundProcessingStrategy, AIFFToPCMFactory>, 0},
    {add<SoundProcessingStrategy, AudioEditRateConverterFactory>, 0},

    // Sound: decoders and encoders
    {add<SoundProcessingStrategy, ZuvoKXAudioDecoderFactory>, 0},
    {add<SoundProcessingStrategy, ZuvoKXAudioEncoderFactory>, 0},
    {add<SoundProcessingStrategy, ZuvoQPAudioDecoderFactory>, 0, Features::KX_MPEG_1_LAYER_II, false},
    {add<SoundProcessingStrategy, ZuvoQPAudioEncoderFactory>, 0, Features::KX_MPEG_1_LAYER_II, false},

    // Sound: channels and sample formats
    {add<SoundProcessingStrategy, AES3DemultiplexerFactory>, 0},
    {add<SoundProcessingStrategy, PCMFloatToPCMFactory>, 0, Features::SUPPORT_32BIT_FLOAT_AUDIO},
    {add<SoundProcessingStrategy, PCMToPCMFloatFactory>, 0, Features::SUPPORT_32BIT_FLOAT_AUDIO},
    {add<SoundProcessingStrategy, PCMDemultiplexerFactory>, 0},
    {add<SoundProcessingStrategy, PCMQuantizationChangeFactory>, 0},

};

} // namespace

void registerTransformFactories()
{
    // A strategy asks every registered factory at every step of its search, so a second copy of each, left by an
    // earlier start-up, multiplies the ways that it tries: a few start-ups make a search take seconds, and then
    // all the memory. The toggles of an earlier start-up no longer decide either.
    static std::vector<Withdrawal> registered;
    for (const Withdrawal& withdraw : std::exchange(registered, {}))
        withdraw();

    for (const TransformFactory& row : transformFactories) {
        if (!row.feature || isFeatureActive(row.feature) == row.whenActive)
            registered.push_back(row.add(row.priority));
    }
}

} // namespace Vantrel::Utilities
