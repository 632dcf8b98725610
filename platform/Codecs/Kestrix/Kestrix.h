#pragma once

#include "platform/Codecs/Kestrix/Drivers.h"
#include "platform/Codecs/Kestrix/Keys.h"

#include <memory>
#include <string_view>
#include <vector>

/// Kestrix, the asynchronous face of the codecs. The way to a running transform:
///
///     IKXDataFormatManager -> operating point: a compressed format and a provider's identifier
///     IKXRealmSB -> provider -> CheckSrc or CheckDst: uncompressed formats -> BindConfig -> CreateDriver
///
/// Everything before the driver answers from tables, in a fixed order, and may be called from many threads at once.
namespace codecs {

inline constexpr _uzoUID UzoCompID_KXHost = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B40");
inline constexpr _uzoUID IID_IKXMaster = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B41");
inline constexpr _uzoUID IID_IKXRealmSB = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B42");
inline constexpr _uzoUID IID_IKXTransformProvider = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B43");
inline constexpr _uzoUID UzoCompID_KXDataFormatManager = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B44");
inline constexpr _uzoUID IID_IKXDataFormatManager = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B45");

struct TransformPlan;
/// A transform between two settled formats.
using KXTransformConfig_ptr = std::shared_ptr<const TransformPlan>;

class IKXTransformProvider : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXTransformProvider;

    /// The uncompressed formats that a decoder, the filter (no parameters) or the colour-model converter (a
    /// `node_color_conversion_v1`) can make of `source`.
    virtual UzoResult CheckSrc(const IKXNode& source, const IKXNode* parameters, KXNodeList& targets) const = 0;

    /// The uncompressed formats from which an encoder can make `target`.
    virtual UzoResult CheckDst(const IKXNode& target, const IKXNode* parameters, KXNodeList& sources) const = 0;

    /// The row bytes of an uncompressed picture may be greater than those offered.
    virtual UzoResult BindConfig(const IKXNode* parameters, const IKXNode* source, const IKXNode* target,
                                 KXTransformConfig_ptr& config) const = 0;

    /// `threads` is a `node_driver_allocation`; without one the driver works on one thread.
    virtual UzoResult CreateDriver(const KXTransformConfig_ptr& config, const IKXNode* threads,
                                   NIBPtr<IKXTransformDriverSB>& driver) const = 0;
};

/// The singleton of class `UzoCompID_KXHost`. It also answers `IKXRealmSB`.
class IKXMaster : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXMaster;
};

class IKXRealmSB : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXRealmSB;

    virtual UzoResult QueryProviderByID(const _uzoUID& id, ConstNIBPtr<IKXTransformProvider>& provider) const = 0;

    /// The providers between two encoding types, such as `nib_encType_uvideo` and itself.
    virtual UzoResult EnumerateProviders(const _uzoUID& sourceType, const _uzoUID& targetType,
                                         std::vector<ConstNIBPtr<IKXTransformProvider>>& providers) const = 0;
};

/// A compressed format and the provider that codes it in the direction that was asked for.
class IKXOperatingPoint : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B46");

    /// Both fail for the other direction.
    virtual UzoResult GetCodecProfile(bool forEncode, ConstNIBPtr<IKXNode>& profile) const = 0;
    virtual UzoResult GetProviderID(bool forEncode, _uzoUID& providerId) const = 0;
};

/// Turns queries into operating points. docs/codecs.md lists the presets and the entries of the queries.
class IKXDataFormatManager : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXDataFormatManager;

    /// `options` is a list such as "A = true, B = false"; false when it is not. No codec depends on an option.
    virtual bool Initialize(std::string_view options) = 0;

    /// Finds the decoder of the essence that a query describes as an MXF descriptor would.
    virtual UzoResult Identify(const IKXNode& query, ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const = 0;

    /// Finds the encoder of a preset for the pictures or sound that `query` describes, and logs why if there is none.
    virtual UzoResult ForgeEncodeOP(std::string_view preset, const IKXNode& query,
                                    ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const = 0;

    /// For the preset "aac": a node with the first of "mpeg_version", "channel_count", "sampling_rate" and "bitrate"
    /// that `query` lacks, as a string of the possible numbers with one blank between them.
    virtual UzoResult QueryEncodeChoices(std::string_view preset, const IKXNode& query,
                                         ConstNIBPtr<IKXNode>& choices) const = 0;
};

} // namespace codecs
