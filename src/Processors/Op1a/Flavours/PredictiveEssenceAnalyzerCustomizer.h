#pragma once

#include "Core/TimeUtils.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizer.h"
#include "Processors/Op1a/Flavours/PredictiveMetadataSerializationListener.h"

namespace Vantrel::Processors::Op1a {

/// A long-GOP picture analyser that tells the listener what the header metadata cannot know in advance: the
/// pre-charge and the container's duration. The listener must outlive it.
template <class Analyzer>
class PredictiveEssenceAnalyzerCustomizer : public PictureAnalyzerCustomizer<Analyzer> {
public:
    /// The `arguments` follow the source in the call of the analyser's constructor.
    template <class... Arguments>
    PredictiveEssenceAnalyzerCustomizer(MXF::SDK::DataIO::SliceSource_ptr source, PictureTrackInfo_const_ptr track,
                                        PredictiveMetadataSerializationListener& listener, const ConstraintFlags& flags,
                                        Arguments&&... arguments)
        : PictureAnalyzerCustomizer<Analyzer>(std::move(source), track, flags, std::forward<Arguments>(arguments)...),
          m_listener(listener), m_editRate(track->m_editRate)
    {
    }

    void setDuration(const Rational32& seconds) override
    {
        m_listener.setContainerDuration(Core::convertSecondsToUnits(Rational64(seconds), m_editRate));
        Analyzer::setDuration(seconds);
    }

    void setPreChargeDuration(const Rational32& seconds) override
    {
        m_listener.setPreCharge(Rational64(seconds));
        Analyzer::setPreChargeDuration(seconds);
    }

protected:
    void customizeSpecificDescriptor(Structural::FileDescriptor& descriptor) override
    {
        this->customizePictureDescriptor(dynamic_cast<Structural::GenericPictureEssenceDescriptor&>(descriptor));
        if (const std::optional<std::int64_t> duration = descriptor.containerDuration(); duration && *duration >= 0)
            m_listener.setContainerDuration(*duration);
    }

private:
    PredictiveMetadataSerializationListener& m_listener;
    const Rational32 m_editRate;
};

} // namespace Vantrel::Processors::Op1a
