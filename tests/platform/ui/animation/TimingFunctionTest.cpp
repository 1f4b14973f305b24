/*
 * Checks timing curves in two ways: a table compares single points with known values, and a sweep
 * checks the shape between the two ends. Both go through evaluate, which maps elapsed time as a
 * fraction to progress.
 */
#include <gtest/gtest.h>

#include "platform/ui/animation/TimingFunction.h"

namespace ui {
namespace {

    TEST(TimingFunctionTest, NamedCurvesMatchTheirKnownValues)
    {
        struct Case {
            const char* name;
            TimingFunction function;
            double time;
            double expected;
        };
        // Ease-out is ease-in turned half way round, so their middle values add up to 1: 0.3153 +
        // 0.6847. Times outside 0 to 1 give the value of the nearer end.
        const Case cases[] = {
            { "linear", TimingFunction::linear(), 0.3, 0.3 },
            { "ease in half way", TimingFunction::easeIn(), 0.5, 0.3153 },
            { "ease out half way", TimingFunction::easeOut(), 0.5, 0.6847 },
            { "ease in-out half way", TimingFunction::easeInEaseOut(), 0.5, 0.5 },
            { "ease in-out early", TimingFunction::easeInEaseOut(), 0.25, 0.1291 },
            { "default half way", TimingFunction::systemDefault(), 0.5, 0.8024 },
            { "before start", TimingFunction::easeIn(), -1, 0 },
            { "after end", TimingFunction::easeOut(), 2, 1 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_NEAR(c.function.evaluate(c.time), c.expected, 1e-3);
        }
    }

    TEST(TimingFunctionTest, CurvesRiseMonotonicallyFromZeroToOne)
    {
        for (auto function : { TimingFunction::easeIn(), TimingFunction::easeOut(), TimingFunction::easeInEaseOut(),
                 TimingFunction::systemDefault(), TimingFunction { 0.9, 0.1, 0.1, 0.9 } }) {
            SCOPED_TRACE(function.toString());
            double previous = 0;
            for (int i = 1; i <= 100; ++i) {
                double value = function.evaluate(i / 100.0);
                // The slack keeps rounding noise on flat stretches from counting as a fall.
                EXPECT_GE(value, previous - 1e-9);
                previous = value;
            }
            // The last sample was at 100 / 100.0, exactly 1, so previous now holds the curve's end
            // value.
            EXPECT_NEAR(previous, 1, 1e-9);
        }
    }

} // namespace
} // namespace ui
