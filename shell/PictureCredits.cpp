#include "shell/PictureCredits.h"

#include <algorithm>
#include <vector>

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

} // namespace shell
