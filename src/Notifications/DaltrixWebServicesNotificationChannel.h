#pragma once

#include "DataIO/Network/ISOAPRequest.h"
#include "Notifications/AAFNotificationChannel.h"

#include <exception>

namespace Vantrel::Notifications {

/// Checks the AAF into an asset-management service whenever it changes and once an interval, and sets the asset's head
/// frame. A failed request does not fail the job: it is kept for `checkSupressedErrors` until one succeeds.
class DaltrixWebServicesNotificationChannel final : public AAFNotificationChannel {
public:
    DaltrixWebServicesNotificationChannel(const wchar_t* endPoint, const wchar_t* daltrixURI, const wchar_t* userName,
                                          const wchar_t* password);

    void setCustomSOAPRequestImpl(std::shared_ptr<DataIO::ISOAPRequest> request);

    /// May hold credentials.
    const std::wstring& endPoint() const { return m_endPoint; }
    const std::wstring& daltrixURI() const { return m_targetURI; }

    void checkSupressedErrors() override;
    void abort() override;
    void registerChainObject(VantrelObject& object) override;
    void unregisterChainObject(VantrelObject& object) override;

private:
    class DWSHeader;
    class DWSRequestBodyCreator;

    std::wstring logName() const override;
    void storeAAF(const Buffer& aaf) override;
    bool requiresNotify() const override;
    void notify() override;

    void onHeadFrameExtracted(const void* sender, const Buffer& headFrame);
    std::shared_ptr<DWSRequestBodyCreator> takeNextMessage();
    void send(DataIO::ISOAPRequest& request, const DWSRequestBodyCreator& message);
    std::shared_ptr<DataIO::ISOAPRequest> soapRequest() const;
    void keepError(std::exception_ptr error);

    const std::wstring m_endPoint;
    const std::wstring m_targetURI;
    const std::shared_ptr<DWSHeader> m_header;
    std::wstring m_assetURI; ///< As the service returned it; only the scheduler's thread uses it.

    // Guarded by `m_mutex`.
    std::shared_ptr<DataIO::ISOAPRequest> m_request;
    bool m_aafReceived = false;
    Buffer m_pendingAAF;
    Buffer m_pendingHeadFrame;
    std::exception_ptr m_keptError;
};

} // namespace Vantrel::Notifications
