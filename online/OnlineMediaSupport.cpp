/*
 * Gathers the helpers for fetching online media, presenting alerts, finding host screens and
 * reading catalogue values. A download goes through fetch, which takes a bundle file from the
 * image loader or sends a web request, then puts both through isAcceptableBody, so callers get
 * either an accepted body or none. downloadGifVideo adds the step that saves the body to a file.
 * PickGate is a single flag shared by all callers, and the catalogue readers turn missing or
 * mistyped values into fallbacks.
 */
#include "online/OnlineMediaSupport.h"

#include "controls/ScreenBuilders.h"
#include "controls/UIViewExtensions.h"
#include "online/LMPhotoChooser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ViewController.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"
#include "shell/LMAssetList.h"

namespace onlinemedia {

namespace {

    // Pictures and GIFs the screens hand on are small; videos are clips of a few seconds.
    constexpr std::size_t kMaximumPictureBytes = 32 * 1024 * 1024;
    constexpr std::size_t kMaximumVideoBytes = 128 * 1024 * 1024;

    // One flag for the whole process, without a lock because it is used on the main thread only.
    bool s_pickInFlight = false;

    void deliverLater(DataCompletion completion, std::optional<std::string> body)
    {
        // Queued even though the answer is already known, so the completion does not run inside
        // the caller's own call to fetch. The lambda is mutable because it moves the body out.
        base::DispatchQueue::main().async([completion = std::move(completion), body = std::move(body)]() mutable {
            if (completion)
                completion(std::move(body));
        });
    }

} // namespace

void presentAlert(ui::ViewController* screen, shell::AlertRequest alert)
{
    auto& presenter = services::WebServiceEnvironment::current().presentAlert;
    if (presenter)
        presenter(screen, std::move(alert));
    else
        shell::presentAlertController(screen, std::move(alert));
}

shell::AlertRequest gifLoadFailedAlert()
{
    return { "Loading GIF Data Failed!", std::nullopt, { { "OK", shell::AlertRequest::Action::Style::Default, {} } } };
}

shell::AlertRequest imageLoadFailedAlert()
{
    return { "Failed!", std::string("Can not get image now. Try again!"),
        { { "OK", shell::AlertRequest::Action::Style::Default, {} } } };
}

bool isAcceptableBody(Payload payload, int status, std::string_view body)
{
    if (status < 200 || status >= 300 || body.empty())
        return false;
    // The four bytes are common to both GIF signatures, GIF87a and GIF89a. A shorter body yields a
    // shorter piece and fails the comparison. Images and videos are judged by status and size
    // alone, so an HTML page sent with status 200 would pass for them.
    if (payload == Payload::Gif)
        return body.substr(0, 4) == "GIF8";
    return true;
}

void fetch(const std::optional<base::Url>& url, Payload payload, DataCompletion completion)
{
    if (!url) {
        deliverLater(std::move(completion), std::nullopt);
        return;
    }
    // The bundle's own catalogue pictures are files; the image loader reads those inside the bundle only.
    if (url->isFileUrl()) {
        kit::ImageDownloader::shared().loadImageData(url->absoluteString(),
            [payload, completion = std::move(completion)](base::Expected<std::string> data, const std::string&) {
                // A file has no HTTP status, so 200 stands in and the body checks decide. The
                // verdict is taken before the data is moved out below.
                bool good = data.hasValue() && isAcceptableBody(payload, 200, data.value());
                if (completion)
                    completion(good ? std::optional<std::string>(std::move(data.value())) : std::nullopt);
            });
        return;
    }
    auto request = net::Request::get(url->absoluteString());
    // GIFs and images share the 32 MiB limit; only videos may reach 128 MiB.
    request.maximumResponseBytes = payload == Payload::Video ? kMaximumVideoBytes : kMaximumPictureBytes;
    services::WebServiceEnvironment::current().httpSession().send(
        std::move(request), [payload, completion = std::move(completion)](base::Expected<net::Response> answer) {
            std::optional<std::string> body;
            // A transport error, a refused status or a wrong payload leaves the body empty, and
            // the completion still runs, so callers can end their waiting state in one place.
            if (answer.hasValue() && isAcceptableBody(payload, answer.value().statusCode, answer.value().body))
                body = std::move(answer.value().body);
            if (completion)
                completion(std::move(body));
        });
}

void downloadGifVideo(const std::optional<base::Url>& url, std::function<void(std::optional<base::Url>)> completion)
{
    fetch(url, Payload::Video, [completion = std::move(completion)](std::optional<std::string> body) {
        // A failed fetch passes through here too, as an empty body. The inner callback borrows
        // `completion` by reference, so it has to run before this lambda returns.
        shell::AppUtils::saveDownloadedVideo(body, [&](bool success, std::optional<base::Url> file) {
            if (completion)
                completion(success ? file : std::nullopt);
        });
    });
}

bool PickGate::begin()
{
    // Only the caller that got true may call end, and it must do so on failure as well as success:
    // the flag has no owner, and while it stays set every later begin returns false.
    if (s_pickInFlight)
        return false;
    s_pickInFlight = true;
    return true;
}

void PickGate::end()
{
    s_pickInFlight = false;
}

bool PickGate::isBusy()
{
    return s_pickInFlight;
}

void keepThumbnailSize(
    shell::LMAssetList& list, const std::string& address, const gfx::Image& thumbnail, ui::CollectionView* grid)
{
    // The size is recorded first, so it is kept even when the grid is null.
    if (list.recordThumbnailSize(address, thumbnail) && grid)
        grid->collectionViewLayout().invalidateLayout();
}

void detachGrids(std::initializer_list<WeakRef<ui::CollectionView>> grids)
{
    for (auto& grid : grids) {
        if (auto strong = grid.lock()) {
            controls::detachList(strong);
            // Grids with another kind of layout only have their list detached.
            if (auto* layout = dynamic_cast<kit::WaterfallLayout*>(&strong->collectionViewLayout()))
                layout->setDelegate(nullptr);
        }
    }
}

std::size_t columnCount()
{
    return shell::AppData::shared().iphoneFlag ? 2 : 4;
}

ui::ViewController* hostScreen(const ui::View& view)
{
    return controls::UIViewExtensions::parentViewController(view);
}

ui::NavigationController* hostNavigation(const ui::View& view)
{
    auto* screen = hostScreen(view);
    if (!screen)
        return nullptr;
    // The screen found may itself be the navigation controller, which is then the answer;
    // otherwise the screen's own one is used, which may be null.
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(screen))
        return navigation;
    return screen->navigationController();
}

LMPhotoChooser* photoChooserIn(ui::NavigationController* navigation)
{
    if (!navigation)
        return nullptr;
    for (auto& screen : navigation->viewControllers()) {
        if (auto* chooser = dynamic_cast<LMPhotoChooser*>(screen.get()))
            return chooser;
    }
    return nullptr;
}

std::string numberedFileName(std::string_view prefix, std::int64_t digits, std::int64_t number, std::string_view ext)
{
    std::string text = std::to_string(number);
    // A sane width only: the catalogue is not trusted to size a buffer.
    auto width = std::size_t(std::clamp<std::int64_t>(digits, 0, 32));
    // With prefix "bg", 3 digits and extension "png", 7 becomes "bg007.png" and 1234 stays whole
    // as "bg1234.png".
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return std::string(prefix) + text + "." + std::string(ext);
}

std::int64_t integerOr(const base::Json* object, std::string_view key, std::int64_t fallback)
{
    if (!object || !object->is_object())
        return fallback;
    auto* value = base::member(*object, key);
    if (!value || !value->is_number())
        return fallback;
    if (value->is_number_float()) {
        double number = value->get<double>();
        // Written so that NaN, which fails both comparisons, takes the fallback too. The bounds
        // lie just inside the 64-bit range, which keeps the cast defined; it drops the fraction,
        // so 2.9 gives 2.
        if (!(number > -9e18 && number < 9e18))
            return fallback;
        return std::int64_t(number);
    }
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        // Values above the signed range are held at its maximum instead of wrapping to negative.
        return number > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(number);
    }
    return value->get<std::int64_t>();
}

std::string textOr(const base::Json* object, std::string_view key, std::string_view fallback)
{
    if (!object || !object->is_object())
        return std::string(fallback);
    auto* value = base::member(*object, key);
    // A number under the key is not converted to text; it gives the fallback.
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

std::int64_t clampedItemCount(std::int64_t count)
{
    // For example, -3 gives 0 and 25000 gives 10000.
    return std::clamp<std::int64_t>(count, 0, kMaximumItemCount);
}

} // namespace onlinemedia
