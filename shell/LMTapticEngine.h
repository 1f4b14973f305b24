#pragma once

#include <memory>

#include "shell/FeedbackGenerators.h"

namespace shell {

// Touch feedback through three shared objects that keep their generator prepared between uses. Each is
// made at its first use and kept for the run. Main thread.
class LMTapticEngine {
public:
    class Impact {
    public:
        enum class ImpactStyle {
            light,
            medium,
            heavy,
        };
        Impact();
        // Switches to a generator of the style (a new one only when the style differs), fires one impact
        // and prepares the generator again.
        void feedback(ImpactStyle);
        void prepare(ImpactStyle);

        ImpactStyle style { ImpactStyle::light };
        std::shared_ptr<ImpactFeedbackGenerator> generator;
        // How many generators this object has made, for those who check that styles reuse them.
        size_t generatorsMadeForTesting() const { return m_generatorsMade; }

    private:
        void updateGenerator(ImpactStyle);
        size_t m_generatorsMade { 0 };
    };

    class Selection {
    public:
        Selection();
        void feedback();
        void prepare();

        std::shared_ptr<SelectionFeedbackGenerator> generator;
    };

    class Notification {
    public:
        enum class NotificationType {
            success,
            warning,
            error,
        };
        Notification();
        void feedback(NotificationType);
        void prepare();

        std::shared_ptr<NotificationFeedbackGenerator> generator;
    };

    static Impact& impact();
    static Selection& selection();
    static Notification& notification();
};

} // namespace shell
