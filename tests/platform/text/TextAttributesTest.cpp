/*
 * Checks that removing or merging one text attribute leaves the others alone. A shared table pairs
 * each key with a setter, and the test builds a fully set value and single-attribute values from
 * it. Each key is then removed and merged back, which must give the full value again.
 */
#include "platform/text/TextAttributes.h"

#include <functional>

#include <gtest/gtest.h>

namespace text {
namespace {

    // Each attribute with a value of its own, so an attribute answered for another shows.
    struct Attribute {
        AttributeKey key;
        std::function<void(TextAttributes&)> set;
    };

    // Built on the first call and shared afterwards. The test covers just the keys listed here, so
    // a new attribute needs an entry.
    const std::vector<Attribute>& attributes()
    {
        static const std::vector<Attribute> all {
            { AttributeKey::Font, [](TextAttributes& a) { a.font = Font::systemFont(12); } },
            { AttributeKey::ForegroundColor,
                [](TextAttributes& a) {
                    a.foregroundColor = gfx::Color { 1, 0, 0 };
                } },
            { AttributeKey::BackgroundColor,
                [](TextAttributes& a) {
                    a.backgroundColor = gfx::Color { 0, 1, 0 };
                } },
            { AttributeKey::Kern, [](TextAttributes& a) { a.kern = 2; } },
            { AttributeKey::StrokeColor,
                [](TextAttributes& a) {
                    a.strokeColor = gfx::Color { 0, 0, 1 };
                } },
            { AttributeKey::StrokeWidth, [](TextAttributes& a) { a.strokeWidth = -3; } },
            { AttributeKey::UnderlineStyle, [](TextAttributes& a) { a.underlineStyle = UnderlineStyle::Single; } },
            { AttributeKey::ParagraphStyle, [](TextAttributes& a) { a.paragraphStyle = ParagraphStyle {}; } },
        };
        return all;
    }

    TEST(TextAttributesTest, RemoveAndMergeTouchOnlyTheAttributeNamed)
    {
        TextAttributes every;
        for (const Attribute& attribute : attributes())
            attribute.set(every);

        for (const Attribute& attribute : attributes()) {
            SCOPED_TRACE(int(attribute.key));
            TextAttributes only;
            attribute.set(only);
            // Removing the sole attribute set must leave nothing, which fails if the key clears a
            // different field.
            TextAttributes removed = only;
            removed.remove(attribute.key);
            EXPECT_TRUE(removed.isEmpty());

            TextAttributes without = every;
            without.remove(attribute.key);
            EXPECT_NE(without, every);
            // Merging the single attribute back must restore equality. If the blue stroke colour
            // landed in the foreground, the red there would be lost and the comparison would fail.
            TextAttributes restored = without;
            restored.merge(only);
            EXPECT_EQ(restored, every);
        }

        TextAttributes kept = every;
        kept.merge(TextAttributes {});
        EXPECT_EQ(kept, every) << "unset attributes do not replace set ones";
    }

} // namespace
} // namespace text
