#include "editor/collage/LMCollageUtils.h"

#include <filesystem>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/ImageCache.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"

bool LMCollageUtils::isSvgDocument(std::string_view bytes)
{
    // A parse is the only sure test: an HTML error page can mention <svg> too.
    return gfx::SvgDocument::parse(bytes).hasValue();
}

void LMCollageUtils::storeSVGData(
    const base::Expected<net::Response>& answer, const std::string& key, Completion completion)
{
    std::optional<std::string> data;
    if (answer.hasValue() && answer.value().isSuccess() && !answer.value().body.empty()
        && isSvgDocument(answer.value().body)) {
        data = answer.value().body;
        (void)kit::ImageCache::shared().storeDataToDisk(*data, key);
    }
    base::DispatchQueue::main().async([completion = std::move(completion), data = std::move(data)]() mutable {
        bool success = data.has_value();
        completion(success, std::move(data));
    });
}

std::optional<std::string> LMCollageUtils::bundleLayout(const std::string& address)
{
    auto url = base::Url::parse(address);
    if (!url || !url->isFileUrl())
        return std::nullopt;
    // The bundle's own layouts are read in place; nothing outside the bundle is.
    auto bundle = base::Bundle::main().resourcePath();
    auto path = std::filesystem::path(url->path()).lexically_normal();
    auto relative = path.lexically_relative(bundle);
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    auto read = base::readFile(path, kMaximumLayoutBytes);
    if (!read.hasValue() || !isSvgDocument(read.value()))
        return std::nullopt;
    return read.value();
}

void LMCollageUtils::loadSVG(const std::string& address, Completion completion)
{
    auto url = base::Url::parse(address);
    if (url && url->isFileUrl()) {
        auto data = bundleLayout(address);
        bool success = data.has_value();
        completion(success, std::move(data));
        return;
    }
    if (!url || (url->scheme() != "https" && url->scheme() != "http")) {
        completion(false, std::nullopt);
        return;
    }
    auto key = url->absoluteString();
    if (auto stored = kit::ImageCache::shared().diskData(key)) {
        completion(true, std::move(stored));
        return;
    }
    auto request = net::Request::get(key);
    request.maximumResponseBytes = kMaximumLayoutBytes;
    net::Session::shared().send(
        request, [key, completion = std::move(completion)](base::Expected<net::Response> answer) {
            storeSVGData(answer, key, completion);
        });
}
