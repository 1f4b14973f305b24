/*
 * Sets the identifiers first, then runs the base class's viewDidLoad last.
 */
#include "extensions/action/ActionViewController.h"

void ActionViewController::viewDidLoad()
{
    mAppGroupID = "group.com.orvane.vantor";
    mAppStoreID = "6449031562";
    mAppURLScheme = "vantorphotoeditor";
    AEActionBaseVC::viewDidLoad();
}
