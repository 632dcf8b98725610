/*
 * Leads a caller from the description of a format to a running driver. The data format manager
 * chooses a set of provider functions by query or preset, and makes an operating point if those
 * functions accept the format. The identifier in that point gets a transform provider from the
 * master, which lists formats, binds a pair of them into a plan and creates drivers from it. The
 * components keep no state that changes after construction, and refusals thrown as `CodecError`
 * become result codes in one helper.
 */
#include "platform/Codecs/Kestrix/HostComponents.h"

#include "platform/Codecs/Kestrix/DriverComponents.h"
#include "platform/Codecs/Kestrix/Providers.h"
#include "platform/Codecs/Log.h"

#include <algorithm>

namespace codecs {
namespace {

using Jovix::Uzo::Implements;
using Jovix::Uzo::makeComponent;

/// Runs `work`, and turns its refusal into a result code and a line in the log.
template <class Work>
UzoResult resultOf(LogLevel level, Work work)
{
    // Catches `CodecError` alone; other exceptions, such as a failed allocation, go on to the
    // caller. The level reflects the question: a refused check is logged as debug, a refused
    // binding as an error.
    try {
        work();
        return UzoResult_OK;
    } catch (const CodecError& refusal) {
        log(level, refusal.what());
        return UzoResult_NotImplemented;
    }
}

class TransformProvider : public Implements<IKXTransformProvider> {
public:
    explicit TransformProvider(const ProviderFunctions& functions) : m_functions(functions) {}

    UzoResult CheckSrc(const IKXNode& source, const IKXNode* parameters, KXNodeList& targets) const override
    {
        return check(false, source, parameters, targets);
    }

    UzoResult CheckDst(const IKXNode& target, const IKXNode* parameters, KXNodeList& sources) const override
    {
        return check(true, target, parameters, sources);
    }

    UzoResult BindConfig(const IKXNode* parameters, const IKXNode* source, const IKXNode* target,
                         KXTransformConfig_ptr& config) const override
    {
        // Both formats are dereferenced below, so they must be present; `parameters` may be null
        // and is handed on as it is.
        if (!source || !target)
            return UzoResult_InvalidArgument;
        return resultOf(LogLevel::Error, [&] {
            // The assignment comes after planning, so a refusal leaves `config` as it was.
            config = std::make_shared<const TransformPlan>(m_functions.plan(parameters, *source, *target));
        });
    }

    UzoResult CreateDriver(const KXTransformConfig_ptr& config, const IKXNode* threads,
                           NIBPtr<IKXTransformDriverSB>& driver) const override
    {
        if (!config)
            return UzoResult_InvalidArgument;
        // The driver receives its own copy of the plan, so one config can serve several drivers
        // and may be released before them.
        driver = createTransformDriver(*config, threads);
        return UzoResult_OK;
    }

private:
    UzoResult check(bool forEncode, const IKXNode& format, const IKXNode* parameters, KXNodeList& offers) const
    {
        // Cleared before any check, so a refusal leaves an empty list and not the offers of an
        // earlier call.
        offers.clear();
        // A provider works in one direction: `CheckSrc` on an encoder, or `CheckDst` on anything
        // else, ends here without a line in the log.
        if (forEncode != m_functions.isEncoder)
            return UzoResult_NotImplemented;
        return resultOf(LogLevel::Debug, [&] { offers = m_functions.offer(format, parameters); });
    }

    // A reference, not a copy, so the functions must outlive this component.
    const ProviderFunctions& m_functions;
};

class Master : public Implements<IKXMaster, IKXRealmSB> {
public:
    UzoResult QueryProviderByID(const _uzoUID& id, ConstNIBPtr<IKXTransformProvider>& provider) const override
    {
        // Each successful query makes a new component, so two queries for one identifier give
        // different objects. An unknown identifier leaves `provider` untouched.
        for (const auto* functions :
             {&pictureDecoder, &pictureEncoder, &pictureConverter, &soundDecoder, &soundEncoder}) {
            if (functions->id == id) {
                provider = makeComponent<TransformProvider>(*functions);
                return UzoResult_OK;
            }
        }
        return UzoResult_NotFound;
    }

    UzoResult EnumerateProviders(const _uzoUID& sourceType, const _uzoUID& targetType,
                                 std::vector<ConstNIBPtr<IKXTransformProvider>>& providers) const override
    {
        providers.clear();
        // Only the picture converter can be found by types; the decoders and encoders are reached
        // by identifier. Other pairs of types give an empty list and still succeed.
        if (sourceType == nib_encType_uvideo && targetType == nib_encType_uvideo)
            providers.emplace_back(makeComponent<TransformProvider>(pictureConverter));
        return UzoResult_OK;
    }
};

class OperatingPoint : public Implements<IKXOperatingPoint> {
public:
    OperatingPoint(const ProviderFunctions& provider, ConstNIBPtr<IKXNode> profile)
        : m_provider(provider), m_profile(std::move(profile))
    {
    }

    UzoResult GetCodecProfile(bool forEncode, ConstNIBPtr<IKXNode>& profile) const override
    {
        // For the other direction the caller's pointer becomes null, so it cannot keep an older
        // profile by mistake.
        profile = forEncode == m_provider.isEncoder ? m_profile : nullptr;
        return profile ? UzoResult_OK : KXResult_NotAvailable;
    }

    UzoResult GetProviderID(bool forEncode, _uzoUID& providerId) const override
    {
        // The identifier is written for either direction, so the result code alone tells whether
        // it applies.
        providerId = m_provider.id;
        return forEncode == m_provider.isEncoder ? UzoResult_OK : KXResult_NotAvailable;
    }

private:
    const ProviderFunctions& m_provider;
    const ConstNIBPtr<IKXNode> m_profile;
};

class DataFormatManager : public Implements<IKXDataFormatManager> {
public:
    bool Initialize(std::string_view options) override
    {
        // For "A = true, B = false" the first round checks "A = true" and removes 9 characters,
        // comma included. The second checks " B = false", whose leading blank does no harm as only
        // the ending counts. An empty list is accepted.
        while (!options.empty()) {
            const std::string_view option = options.substr(0, options.find(','));
            if (!option.ends_with(" = true") && !option.ends_with(" = false"))
                return false;
            // The last option has no comma after it, so the length is capped at what remains.
            options.remove_prefix(std::min(options.size(), option.size() + 1));
        }
        return true;
    }

    UzoResult Identify(const IKXNode& query, ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const override
    {
        // A query without the entry compares unequal and is taken for pictures.
        const bool isSound = query.Find<kxstring_t>("ContainerType") == "MXFAudio";
        return settle(isSound ? soundDecoder : pictureDecoder, copyOf(query), operatingPoint);
    }

    UzoResult ForgeEncodeOP(std::string_view preset, const IKXNode& query,
                            ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const override
    {
        const NIBPtr<IKXNode> profile = copyOf(query);
        // The preset must be in the profile before `settle`, since `offer` is given nothing else
        // that names it. It goes into a copy, which leaves the caller's query unchanged.
        profile->SetString(presetEntry, preset);
        return settle(isSoundPreset(preset) ? soundEncoder : pictureEncoder, profile, operatingPoint);
    }

    UzoResult QueryEncodeChoices(std::string_view preset, const IKXNode& query,
                                 ConstNIBPtr<IKXNode>& choices) const override
    {
        // Other presets are turned down without a log line, and `choices` keeps its value.
        if (preset != "aac")
            return UzoResult_NotImplemented;
        return resultOf(LogLevel::Info, [&] { choices = aacChoices(query); });
    }

private:
    static NIBPtr<IKXNode> copyOf(const IKXNode& node) { return nib_clone(ConstNIBPtr<IKXNode>(&node)); }

    /// An operating point exists where its provider has something to offer.
    static UzoResult settle(const ProviderFunctions& provider, const ConstNIBPtr<IKXNode>& profile,
                            ConstNIBPtr<IKXOperatingPoint>& operatingPoint)
    {
        // After a refusal the caller holds null, not a point from an earlier query.
        operatingPoint.reset();
        return resultOf(LogLevel::Warning, [&] {
            // The offers themselves are dropped; the call matters because it throws when the
            // format is refused, before a point is made.
            provider.offer(*profile, nullptr);
            operatingPoint = makeComponent<OperatingPoint>(provider, profile);
        });
    }
};

} // namespace

NIBPtr<IKXMaster> createMaster()
{
    // Makes a new master at each call; nothing here keeps a single instance.
    return makeComponent<Master>();
}

NIBPtr<IKXDataFormatManager> createDataFormatManager()
{
    return makeComponent<DataFormatManager>();
}

} // namespace codecs
