#pragma once

#include "extensions/messages/MEMessagesBaseVC.h"

// The sticker browser of this edition: its group and store identifier.
class MessagesViewController : public MEMessagesBaseVC {
public:
    void viewDidLoad() override;
};
