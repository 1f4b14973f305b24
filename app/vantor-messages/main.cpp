// vantor-messages: the stickers of the projects saved in Vantor, to copy into a conversation.

#include "extensions/messages/MEAppDelegate.h"
#include "platform/base/ThreadPool.h"
#include "platform/host/AppMain.h"

int main(int argc, char** argv)
{
    return base::endProcess(
        host::appMain(argc, argv, "vantor-messages", [] { return base::makeRef<MEAppDelegate>(); }));
}
