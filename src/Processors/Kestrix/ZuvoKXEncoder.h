#pragma once

#include "Processors/BaseEncoder.h"
#include "Processors/IPictureTransformFactory.h"

#include <string>

namespace Vantrel::Processors {

/// Encodes uncompressed pictures through a Kestrix transform driver, with the preset that the target's label names.
/// The mapping, and so the output track, is chosen when it is built; the driver is set up with the first unit.
class ZuvoKXEncoder final : public BaseEncoder, public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` when Kestrix has no encoder from exactly `input` to `target`.
    ZuvoKXEncoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                  PictureTrackInfo_const_ptr target, const std::wstring& label);
    ~ZuvoKXEncoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override;
    void setNumWorkers(std::uint32_t count) override;
    std::uint32_t numWorkers() const override;
    /// Also abandons the driver: its threads begin no more pictures, and the processor's thread stops waiting.
    bool attemptToAbort() override;

private:
    class Impl;

    void notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo) override;
    /// Throws `NotImplemented` for a unit with a position offset.
    void encode(DataIO::ElementUnit&& unit) override;
    bool flush() override;

    const std::unique_ptr<Impl> m_impl;
};

/// Offers the uncompressed formats from which Kestrix encodes a compressed picture track.
class ZuvoKXEncoderFactory final : public ChainProcessing::IPictureEncodeTransformFactory {
public:
    IPictureTransformFactory* clone() const override;
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override;
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
    PictureTrackInfo_ptr nativeCompressedFormat(const PictureTrackInfo& compressed) const override;
    void setTargetLabel(const wchar_t* label) override { m_targetLabel = label ? label : L""; }

private:
    std::wstring m_targetLabel;
};

} // namespace Vantrel::Processors
