/*
 * Provides the single shared instance, created on first use.
 */
#include "platform/cloud/InAppMessaging.h"

namespace cloud {

InAppMessaging& InAppMessaging::shared()
{
    static InAppMessaging messaging;
    return messaging;
}

} // namespace cloud
