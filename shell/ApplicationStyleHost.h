#pragma once

#include "shell/InterfaceStyleHost.h"

namespace shell {

// The application's visible windows and the main screen's system style, as AppData applies its
// interface style to them. Main thread.
class ApplicationStyleHost final : public InterfaceStyleHost {
public:
    static ApplicationStyleHost& shared();

    size_t windowCount() const override;
    int firstWindowStyle() const override;
    int systemStyle() const override;
    void setOverrideStyleOfAllWindows(int style) override;
};

} // namespace shell
