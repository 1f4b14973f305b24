/*
 * Shows a fixed card of content guidelines over a dimmed backdrop. loadView builds the card at a
 * provisional size taken from the screen and leaves its labels empty. viewDidLoad then gives them
 * text, font and colour, and fitCard measures them and resizes the card around them. The order
 * matters: a measurement taken before the labels have their final text and font would give the
 * wrong height.
 */
#include "cutout/screens/LMAICustomAlertVC.h"

#include <algorithm>

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace {

// Falls back to a fixed white when the named colour cannot be found.
ui::DynamicColor textWhite()
{
    return shell::NamedColors::textWhite().value_or(ui::DynamicColor(gfx::Color::white()));
}

// Each run carries its own font, which is why viewDidLoad sets a font on the header label but none
// on the message.
text::AttributedString run(std::string_view textRun, bool bold)
{
    text::TextAttributes attributes;
    attributes.font = text::Font::systemFont(17, bold ? text::FontWeight::Semibold : text::FontWeight::Regular);
    return text::AttributedString(textRun, attributes);
}

} // namespace

const char* LMAICustomAlertVC::headerText()
{
    return "🌟 Hey there! Unfortunately we can't create this image. Please follow these guidelines:";
}

text::AttributedString LMAICustomAlertVC::guidelines()
{
    text::AttributedString message;
    // Headings and paragraphs alternate as separate runs because the weight differs. The line
    // break belongs to the start of each later heading, so the text does not open with a blank
    // line.
    message.append(run("• Inspired by Modern Artists: ", true));
    message.append(run("Love a certain artist’s style post-1912? We can’t replicate it exactly, but we can create "
                       "something inspired by it. For example, instead of asking for an image \"in the style of "
                       "Quorrin,\" try \"an abstract, cubist-inspired painting with vibrant colors.\"",
        false));
    message.append(run("\n• Reimagining Characters: ", true));
    message.append(run("Let’s steer clear of directly using copyrighted characters. Instead, describe a unique "
                       "character with specific traits for us to bring to life.",
        false));
    message.append(run("\n• Original Takes on Public Figures & Celebrities: ", true));
    message.append(run("We value originality, so please avoid direct references to public figures or celebrities. "
                       "Let’s create something uniquely yours!",
        false));
    message.append(run("\n• Positive and Respectful Creations: ", true));
    message.append(run("Our community is all about uplifting content. Please ensure your image requests are "
                       "respectful and non-offensive.",
        false));
    message.append(run("\n\nWe’re excited to see your creativity shine! 🎨", false));
    return message;
}

void LMAICustomAlertVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    // The see-through backdrop relies on the presenter choosing OverFullScreen, as generate does,
    // which keeps the screen behind visible.
    root->setBackgroundColor(gfx::Color::black().withAlpha(0.6));
    // On a 390 x 844 screen the card is 358 wide at x 16, with a provisional height of min(784,
    // 720) = 720. On a 1024 wide screen the width stops at 520, at x 252. The width is final,
    // while fitCard replaces the height.
    double width = std::min(bounds.width() - 32, 520.0);
    double height = std::min(bounds.height() - 60, 720.0);
    auto card = ui::View::create({ (bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height });
    // "textWhite" turns dark in the light appearance, so the card follows the appearance too.
    ui::DynamicBackground::set(
        *card, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    card->layer().setCornerRadius(16);
    auto header = ui::Label::create({ 16, 44, width - 32, 84 });
    header->setNumberOfLines(0);
    header->setAccessibilityIdentifier("lblHeader");
    auto message = ui::Label::create({ 16, 136, width - 32, height - 152 });
    message->setNumberOfLines(0);
    message->setAccessibilityIdentifier("lblMessage");
    // Ends at y 44 (8 + 36), exactly where the header starts, so the two do not overlap.
    auto close = ui::Button::create(ui::ButtonType::System, { width - 48, 8, 40, 36 });
    close->setAccessibilityIdentifier("btnClose");
    close->setTitle(std::string("✕"));
    close->setTitleColor(textWhite());
    close->setTitleLabelFont(text::Font::systemFont(20));
    close->addAction([this](ui::Control&) { onClose(); }, ui::ControlEvent::TouchUpInside);
    card->addSubview(header);
    card->addSubview(message);
    card->addSubview(close);
    root->addSubview(card);
    lblHeader = header;
    lblMessage = message;
    setView(root);
}

void LMAICustomAlertVC::viewDidLoad()
{
    if (auto header = lblHeader.lock()) {
        header->setText(headerText());
        header->setFont(text::Font::systemFont(20));
        header->setTextColor(textWhite());
    }
    if (auto message = lblMessage.lock()) {
        message->setTextColor(textWhite());
        message->setAttributedText(guidelines());
    }
    // Has to stay last, after both labels have received their texts and fonts.
    fitCard();
}

void LMAICustomAlertVC::fitCard()
{
    auto header = lblHeader.lock();
    auto message = lblMessage.lock();
    // The card is not kept in a field; it is reached as the header's superview, so the header must
    // remain a direct child of the card.
    auto* card = header ? header->superview() : nullptr;
    if (!message || !card)
        return;
    double width = header->frame().width();
    // The width is fixed and 10000 is merely a generous height limit, so the label reports the
    // height its wrapped text needs.
    double headerHeight = header->sizeThatFits({ width, 10000 }).height;
    header->setFrame({ 16, 44, width, headerHeight });
    double messageHeight = message->sizeThatFits({ width, 10000 }).height;
    message->setFrame({ 16, 44 + headerHeight + 16, width, messageHeight });
    auto bounds = view().bounds();
    // The card ends 24 below the message, but is at most the screen height less 40. With a header
    // 72 high and a message 400 high, the message starts at 44 + 72 + 16 = 132 and ends at 532, so
    // the card is 556 high; on an 844 high screen it sits at y 144.
    double height = std::min(bounds.height() - 40, message->frame().maxY() + 24);
    card->setFrame({ card->frame().minX(), (bounds.height() - height) / 2, card->frame().width(), height });
}

void LMAICustomAlertVC::onClose()
{
    dismiss(true);
}
