// vantor-action FILE: hands a picture, GIF or video to the editor, which opens it.

#include <iostream>

#include "extensions/action/ActionViewController.h"

int main(int argc, char** argv)
{
    if (argc != 2 || std::string_view(argv[1]).empty() || argv[1][0] == '-') {
        std::cerr << "usage: vantor-action FILE (a PNG, JPEG, GIF, MP4 or MOV file to open in Vantor)" << std::endl;
        return 2;
    }
    ActionViewController action;
    action.viewDidLoad();
    std::string message;
    int status = action.handleInputItems(argv[1], message);
    if (status != 0)
        std::cerr << "vantor-action: " << message << std::endl;
    return status;
}
