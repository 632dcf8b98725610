#pragma once

#include "Processors/ISoundTransformFactory.h"

#include <string>

namespace Vantrel::Processors {

using SoundCapabilities = std::list<SoundTrackInfo_ptr>;

/// What the factories of the processors that need no codec have in common. They hold no state.
class SoundTransformFactory : public ChainProcessing::ISoundTransformFactory {
public:
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr output) const final;
    bool canRefresh() const final { return true; }

protected:
    /// The names of the two classes, as literals.
    SoundTransformFactory(const wchar_t* factoryName, const wchar_t* processorName)
        : m_factoryName(factoryName), m_processorName(processorName)
    {
    }

    /// What a processor is made from.
    struct Request {
        const MediaSessionInternal& session;
        const wchar_t* name; ///< The processor's whole name.
        const UpstreamControls& controls;
        SoundTrackInfo_const_ptr source;
        SoundTrackInfo_const_ptr wanted;

        /// Throws `InvalidValue` if no format is wanted.
        const SoundTrackInfo& target() const;
    };

    virtual Processor_ptr create(const Request& request) const = 0;

    /// Warns that the source cannot be taken for its word length.
    void reportUnsupportedBits(const SoundTrackInfo& source) const;
    /// Whether the source is packed samples of whole bytes; warns if it is not.
    bool checkSampleLayout(const SoundTrackInfo& source) const;

private:
    const wchar_t* m_factoryName;
    const wchar_t* m_processorName;
};

} // namespace Vantrel::Processors
