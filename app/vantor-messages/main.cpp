// vantor-messages: the stickers of the projects saved in Vantor, to copy into a conversation.

#include "extensions/messages/MEAppDelegate.h"
#include "platform/base/ThreadPool.h"
#include "platform/host/AppMain.h"

int main(int argc, char** argv)
{
    return base::endProcess(host::appMain(
        argc, argv, "vantor-messages", [] { return base::makeRef<MEAppDelegate>(); },
        // The stickers are only read: a home that cannot be written still shows them.
        host::HomeUse::Reads,
        // Its "+" starts the app, whose window must not open on top of it.
        host::WindowPlace::BesideTheApp,
        // Its window is told from the app's by the name its desktop entry shows.
        "Vantor Stickers"));
}
