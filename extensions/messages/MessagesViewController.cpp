/*
 * Sets the two identifiers before the base class's setup runs.
 */
#include "extensions/messages/MessagesViewController.h"

void MessagesViewController::viewDidLoad()
{
    mAppGroupID = "group.com.orvane.vantor";
    mAppStoreID = "6449031562";
    MEMessagesBaseVC::viewDidLoad();
}
