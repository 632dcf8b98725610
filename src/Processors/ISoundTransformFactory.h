#pragma once

#include "Model/Forward.h"
#include "Processors/Forward.h"

#include <list>

namespace Vantrel::ChainProcessing {

/// One kind of sound conversion: tells what it can do, and makes the processor that does it.
/// A registered factory is shared by all chains, so its const operations must be safe on several threads at once.
class ISoundTransformFactory {
public:
    virtual ~ISoundTransformFactory() = default;

    /// The caller owns the copy.
    virtual ISoundTransformFactory* clone() const = 0;

    /// The formats that can be made of `input`. `goal` is where the caller is heading, or null.
    virtual std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input,
                                                       const SoundTrackInfo* goal) const = 0;

    /// `output` gives the format only: the identity of track and channels is that of `input`.
    virtual Processors::Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                               const Processors::UpstreamControls& controls,
                                                               SoundTrackInfo_const_ptr input,
                                                               SoundTrackInfo_const_ptr output) const = 0;

    /// Whether its processors can follow a seek.
    virtual bool canRefresh() const = 0;
};

/// The factory of an encoder.
class ISoundEncodeTransformFactory : public ISoundTransformFactory {
public:
    /// The encoding label that the job asks for, possibly empty. Called only on a strategy's own clone.
    virtual void setTargetLabel(const wchar_t* label) = 0;
};

} // namespace Vantrel::ChainProcessing
