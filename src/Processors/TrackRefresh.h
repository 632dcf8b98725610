#pragma once

#include "Processors/ProcessorInput.h"

// The steps of a refresh that all inputs and most listeners have in common.

namespace Vantrel::Processors {

/// Throws `OperationNotAllowed` unless there is a listener and it can refresh.
void enforceRefreshEnabled(const IInputRefreshListener* listener);

/// Throws `InvalidValue` for null.
void enforceInputTrackInfo(const EssenceTrackInfo_const_ptr& trackInfo);

/// Throws `OperationNotAllowed`, listing the differences, unless the descriptions are equal.
void enforceUnchangedTrackInfo(std::size_t trackIndex, const EssenceTrackInfo& current,
                               const EssenceTrackInfo& candidate);

/// A listener for processors that can follow a change of the frame pre-charge, as a seek makes, and no other.
class PreChargeRefreshListener : public IInputRefreshListener {
public:
    bool canRefresh() const override { return true; }
    EssenceTrackInfo_const_ptr preValidateRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr oldTrackInfo,
                                                  EssenceTrackInfo_const_ptr newTrackInfo) override;
};

} // namespace Vantrel::Processors
