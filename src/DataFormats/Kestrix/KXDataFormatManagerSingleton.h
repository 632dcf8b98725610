#pragma once

#include "platform/Codecs/Kestrix/Kestrix.h"

#include <mutex>
#include <string_view>

namespace Vantrel::Processors {

/// The process's one way into Kestrix. It holds the component that finds operating points from start-up to shut-down;
/// the master, the realm and the providers are looked up afresh for each request.
class KXDataFormatManagerSingleton {
public:
    static KXDataFormatManagerSingleton& instance();

    /// Leaves the singleton empty, without failing, when there is no master. Neither may run beside any other call.
    void initializeSingleton();
    void releaseSingleton();
    bool isNull() const { return m_manager.isNull(); }

    // These give an empty pointer when there is no master.
    NIBPtr<codecs::IKXMaster> queryKXMaster() const;
    NIBPtr<codecs::IKXRealmSB> queryStreamBasedRealm() const;
    ConstNIBPtr<codecs::IKXTransformProvider> queryProvider(const _uzoUID& providerId) const;

    // The operations of `codecs::IKXDataFormatManager`; the singleton must not be empty.
    UzoResult identify(const codecs::IKXNode& query, ConstNIBPtr<codecs::IKXOperatingPoint>& operatingPoint) const;
    UzoResult forgeEncodeOP(std::string_view preset, const codecs::IKXNode& query,
                            ConstNIBPtr<codecs::IKXOperatingPoint>& operatingPoint) const;
    UzoResult queryEncodeChoices(std::string_view preset, const codecs::IKXNode& query,
                                 ConstNIBPtr<codecs::IKXNode>& choices) const;

    /// Held while an operating point is looked for, and so also while a preset table is built or read.
    std::mutex& dfmCS() { return m_mutex; }

private:
    KXDataFormatManagerSingleton() = default;

    NIBPtr<codecs::IKXDataFormatManager> m_manager;
    std::mutex m_mutex;
};

} // namespace Vantrel::Processors
