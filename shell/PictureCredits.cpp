#include "shell/PictureCredits.h"

#include <algorithm>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"

namespace shell {

namespace {

    // "usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg" → "Wine"; "nature/LadyBird.jpg" → "LadyBird".
    std::string pictureTitle(std::string_view path)
    {
        auto name = std::filesystem::path(std::string(path)).stem().string();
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

std::string pictureCreditsText(std::string_view list)
{
    std::vector<Credit> credits;
    for (const auto& line : base::splitDroppingEmpty(list, '\n')) {
        auto trimmed = base::trimmingWhitespaceAndNewlines(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t bar = trimmed.find('|'); start <= trimmed.size(); bar = trimmed.find('|', start)) {
            auto end = bar == std::string::npos ? trimmed.size() : bar;
            fields.push_back(base::trimmingWhitespaceAndNewlines(std::string_view(trimmed).substr(start, end - start)));
            start = end + 1;
        }
        if (fields.size() < 5 || fields[1].empty() || fields[3].empty())
            continue;
        auto title = pictureTitle(fields[1]);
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
    return bytes.hasValue() ? pictureCreditsText(std::string_view(bytes.value())) : std::string();
}

std::string bundledPictureCreditsText()
{
    return pictureCreditsText(base::Bundle::main().resourcePath() / "licenses" / "picture-sources.txt");
}

AlertRequest pictureCreditsAlert(const std::string& pictureCredits)
{
    return { "Picture Credits",
        "Photographs and artwork from Debian's wallpaper packages, used under their licences (full texts in the "
        "app's licenses folder):\n\n"
            + pictureCredits
            + "\n\nStickers and GIFs: OpenMoji art (openmoji npm package), CC BY-SA 4.0. Pattern backgrounds, "
              "illustrations, badges and their GIFs: drawn for Vantor from OpenMoji art, CC BY-SA 4.0. Design "
              "templates: made for Vantor from these pictures, OpenMoji art and the bundled fonts, CC BY-SA 4.0.",
        { { "OK", AlertRequest::Action::Style::Default, {} } } };
}

AlertRequest pictureCreditsAlert()
{
    return pictureCreditsAlert(bundledPictureCreditsText());
}

} // namespace shell
