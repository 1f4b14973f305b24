// vantor-messages: the stickers of the projects saved in Vantor, to copy into a conversation.

#include "extensions/messages/MEAppDelegate.h"
#include "platform/host/AppMain.h"

int main(int argc, char** argv)
{
    return host::appMain(argc, argv, [] { return base::makeRef<MEAppDelegate>(); });
}
