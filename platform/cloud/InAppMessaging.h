#pragma once

#include <string>

#include "platform/base/Error.h"
#include "platform/base/Ref.h"

namespace cloud {

// A message of the in-app messaging service.
struct InAppMessage {
    std::string campaignName;
};

// What the app hears about in-app messages; every callback does nothing unless overridden.
class InAppMessagingDisplayDelegate {
public:
    virtual ~InAppMessagingDisplayDelegate() = default;
    virtual void messageClicked(const InAppMessage&, const std::string& actionUrl) { (void)actionUrl; }
    virtual void messageDismissed(const InAppMessage&, int dismissType) { (void)dismissType; }
    virtual void impressionDetected(const InAppMessage&) { }
    virtual void displayError(const InAppMessage&, const base::Error&) { }
};

// Stands in for the in-app messaging client. No campaign service reaches this platform, so no message is
// ever shown and the delegate is never called; the app can still register it as it does with the service.
// Main thread.
class InAppMessaging {
public:
    static InAppMessaging& shared();

    // Held weakly: the delegate's owner decides its lifetime.
    void setDisplayDelegate(WeakRef<InAppMessagingDisplayDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    WeakRef<InAppMessagingDisplayDelegate> m_delegate;
};

} // namespace cloud
