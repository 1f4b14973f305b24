/*
 * Turns what the user did into named usage events with JSON parameters. Each function picks an
 * event name and its parameter keys, and all of them end in send, the one place that reaches the
 * analytics object. Sticker, stock image, canvas and collage events share logContentEvent, while
 * the others build their parameters themselves. Nothing is kept between calls.
 */
#include "shell/AnalyticsEvents.h"

#include "platform/base/Json.h"
#include "platform/cloud/Analytics.h"
#include "shell/LMTemplate.h"

namespace shell {

namespace {

    void send(std::string_view name, base::Json parameters)
    {
        cloud::Analytics::shared().logEvent(std::string(name), std::move(parameters));
    }

} // namespace

void logScreenView(std::string_view screenName)
{
    send("screen_view", { { "screen_name", screenName } });
}

void logContentSearch(const std::optional<std::string>& searchText, std::string_view area)
{
    // An empty search would only add events without a word to count.
    if (!searchText || searchText->empty())
        return;
    send("content_search_query", { { "content_name", *searchText }, { "content_category", area } });
}

void logLocalGIF()
{
    // Shares its event name with logGIFSelection; content_type tells a local GIF from one of the
    // two services.
    send("content_gif", { { "content_type", "local" }, { "is_sticker", false } });
}

void logGIFSelection(bool isFirstGifService, bool isSticker)
{
    send("content_gif", { { "content_type", isFirstGifService ? "giphy" : "tenor" }, { "is_sticker", isSticker } });
}

void logAIImage(std::string_view prompt, std::string_view styleCaption, OpenAI_SIZE_TYPE size)
{
    send("content_ai_image",
        { { "content_ai_prompt", prompt }, { "content_ai_size", caseName(size) },
            { "content_ai_style", styleCaption } });
}

void logContentEvent(std::string_view value, const std::optional<std::string>& category, std::string_view eventName,
    std::string_view valueKey)
{
    // The parameters are filled in step by step because one key is known only at run time. For
    // example, logCanvas with the name "Square" and no category sends content_canvas with
    // content_name "Square" and content_category "".
    base::Json parameters = base::Json::object();
    parameters[std::string(valueKey)] = value;
    parameters["content_category"] = category.value_or("");
    send(eventName, std::move(parameters));
}

void logStickerSource(std::string_view source, const std::optional<std::string>& category)
{
    logContentEvent(source, category, "content_sticker", "content_source");
}

void logStockImage(std::string_view source, const std::optional<std::string>& category)
{
    logContentEvent(source, category, "content_stock_image", "content_source");
}

void logCanvas(std::string_view name, const std::optional<std::string>& category)
{
    logContentEvent(name, category, "content_canvas", "content_name");
}

void logCollage(std::string_view name, const std::optional<std::string>& category)
{
    logContentEvent(name, category, "content_collage", "content_name");
}

void logTemplate(const LMTemplate& item, const std::optional<std::string>& category)
{
    // Only the first tag is sent; a template without tags sends empty text, as front() on an empty
    // list is undefined.
    send("content_template",
        { { "content_id", item.templateID }, { "content_name", item.caption },
            { "content_tag", item.tags.empty() ? std::string() : item.tags.front() },
            { "content_category", category.value_or("") } });
}

void logFontSelection(std::string_view fontName, const std::optional<std::string>& category)
{
    send("content_font", { { "font_name", fontName }, { "font_category", category.value_or("") } });
}

} // namespace shell
