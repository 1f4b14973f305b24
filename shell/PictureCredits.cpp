/*
 * Turns a bar-separated list of pictures into credit lines grouped by author and licence, and
 * shows the finished text on a scrolling screen. The bundled list goes through the file overload
 * to the parser, and pictureCreditsPage sets the result between fixed paragraphs. The screen takes
 * ready text and reads no files itself.
 */
#include "shell/PictureCredits.h"

#include <algorithm>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"

namespace shell {

namespace {

    // "usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg" → "Wine"; "nature/LadyBird.jpg" → "LadyBird".
    std::string pictureTitle(std::string_view path)
    {
        auto name = std::filesystem::path(std::string(path)).stem().string();
        // Cut before the underscores become spaces, since "_by_" would no longer match afterwards.
        if (auto by = name.find("_by_"); by != std::string::npos)
            name.erase(by);
        for (auto& c : name) {
            if (c == '_' || c == '-')
                c = ' ';
        }
        return name;
    }

    struct Credit {
        std::string author;
        std::string licence;
        std::vector<std::string> titles;
    };

} // namespace

// Two lines "x|a/Wine_by_Jo.jpg|y|Jo|CC0" and "x|b/Red_Sky.png|y|Jo|CC0" give "Wine, Red Sky by Jo
// (CC0)".
std::string pictureCreditsText(std::string_view list)
{
    std::vector<Credit> credits;
    for (const auto& line : base::splitDroppingEmpty(list, '\n')) {
        auto trimmed = base::trimmingWhitespaceAndNewlines(line);
        // Tested after trimming, so indented "#" lines and lines of blanks are skipped too.
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // The "<=" lets a bar at the very end still yield an empty last field: "a|b|" gives "a",
        // "b" and "".
        for (size_t bar = trimmed.find('|'); start <= trimmed.size(); bar = trimmed.find('|', start)) {
            auto end = bar == std::string::npos ? trimmed.size() : bar;
            fields.push_back(base::trimmingWhitespaceAndNewlines(std::string_view(trimmed).substr(start, end - start)));
            start = end + 1;
        }
        // Field 1 is the path, 3 the author and 4 the licence; 0 and 2 must be present but are not
        // used. A line that falls short is dropped silently.
        if (fields.size() < 5 || fields[1].empty() || fields[3].empty())
            continue;
        auto title = pictureTitle(fields[1]);
        // Groups keep the order in which they first appear. Author and licence are compared
        // exactly, so a different spelling starts a new group.
        auto found = std::find_if(credits.begin(), credits.end(),
            [&](const Credit& credit) { return credit.author == fields[3] && credit.licence == fields[4]; });
        if (found == credits.end())
            credits.push_back({ fields[3], fields[4], { title } });
        else
            found->titles.push_back(title);
    }
    std::string text;
    for (const auto& credit : credits) {
        if (!text.empty())
            text += "\n";
        for (size_t i = 0; i < credit.titles.size(); ++i)
            text += (i ? ", " : "") + credit.titles[i];
        text += " by " + credit.author + " (" + credit.licence + ")";
    }
    return text;
}

std::string pictureCreditsText(const std::filesystem::path& listFile)
{
    auto bytes = base::readFile(listFile);
    // An unreadable file gives an empty text. The explicit view selects the parsing overload, as a
    // path can be built from text as well.
    return bytes.hasValue() ? pictureCreditsText(std::string_view(bytes.value())) : std::string();
}

std::string bundledPictureCreditsText()
{
    return pictureCreditsText(base::Bundle::main().resourcePath() / "licenses" / "picture-sources.txt");
}

std::string pictureCreditsPage(const std::string& pictureCredits)
{
    // Only the middle part comes from the list; the credits around it are fixed text and must be
    // edited here when those sources change.
    return "Photographs and artwork from Debian's wallpaper packages, used under their licences (full texts in the "
           "app's licenses folder):\n\n"
        + pictureCredits
        + "\n\nStickers and GIFs: OpenMoji art (openmoji npm package), CC BY-SA 4.0. Pattern backgrounds, "
          "illustrations, badges and their GIFs: drawn for Vantor from OpenMoji art, CC BY-SA 4.0. Design "
          "templates: made for Vantor from these pictures, OpenMoji art and the bundled fonts, CC BY-SA 4.0.";
}

namespace {

    constexpr double kBarHeight = 52;
    constexpr double kMargin = 20;

    class PictureCreditsScreen final : public ui::ViewController {
    public:
        explicit PictureCreditsScreen(std::string text)
            : m_text(std::move(text))
        {
        }

        void loadView() override
        {
            auto root = ui::View::create(ui::Screen::main().bounds());
            ui::DynamicBackground::set(*root, ui::DynamicColor::systemBackground());
            auto title = ui::Label::create();
            title->setText(std::string("Picture Credits"));
            title->setFont(text::Font::boldSystemFont(17));
            title->setTextColor(ui::DynamicColor::label());
            title->setTextAlignment(text::TextAlignment::Center);
            root->addSubview(title);
            m_title = title;
            auto done = ui::Button::create(ui::ButtonType::System);
            done->setAccessibilityIdentifier("btnCreditsDone");
            done->setTitle(std::string("Done"));
            // Captures a plain this because the screen holds the button; a Ref to the screen would
            // form a cycle.
            done->addAction([this](ui::Control&) { dismiss(true); }, ui::ControlEvent::TouchUpInside);
            root->addSubview(done);
            m_done = done;
            m_scroll = ui::ScrollView::create();
            m_scroll->setAccessibilityIdentifier("creditsScrollView");
            root->addSubview(m_scroll);
            m_body = ui::Label::create();
            m_body->setAccessibilityIdentifier("lblPictureCredits");
            m_body->setText(m_text);
            m_body->setNumberOfLines(0);
            m_body->setFont(text::Font::systemFont(14));
            m_body->setTextColor(ui::DynamicColor::label());
            m_scroll->addSubview(m_body);
            setView(root);
        }

        // Needs the views loadView made. At a width of 400 the title spans 80 to 320 and the
        // button 320 to 392; equal side gaps keep the title centred.
        void viewDidLayoutSubviews() override
        {
            auto bounds = view().bounds();
            m_title->setFrame({ 80, 0, std::max(0.0, bounds.width() - 160), kBarHeight });
            m_done->setFrame({ bounds.width() - 80, 0, 72, kBarHeight });
            m_scroll->setFrame({ 0, kBarHeight, bounds.width(), std::max(0.0, bounds.height() - kBarHeight) });
            // Clamped at zero for windows narrower than the two margins.
            double width = std::max(0.0, bounds.width() - 2 * kMargin);
            // The huge height leaves the measurement bounded by width alone, so the full wrapped
            // text height comes back.
            double height = m_body->sizeThatFits({ width, 1e6 }).height;
            m_body->setFrame({ kMargin, kMargin / 2, width, height });
            // The 1.5 margins are the 10 above the text plus 20 left free below it.
            m_scroll->setContentSize({ bounds.width(), height + kMargin * 1.5 });
        }

    private:
        // Kept because the label that shows it is only made in loadView.
        std::string m_text;
        Ref<ui::Label> m_title;
        Ref<ui::Button> m_done;
        Ref<ui::ScrollView> m_scroll;
        Ref<ui::Label> m_body;
    };

} // namespace

Ref<ui::ViewController> makePictureCreditsScreen(const std::string& pageText)
{
    return base::makeRef<PictureCreditsScreen>(pageText);
}

} // namespace shell
