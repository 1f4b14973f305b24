#include "editor/collage/LMEditorViewCollage.h"

#include <span>

#include "editor/BundleAddresses.h"
#include "editor/DocumentFields.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/LMCollageUtils.h"
#include "photoedit/BundleImages.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"
#include "shell/NotificationNames.h"

using ui::AutoresizingMask;

namespace LMEditorViewCollage {

namespace {

    bool boolMember(const base::Json& object, std::string_view key)
    {
        auto* value = base::member(object, key);
        return value && value->is_boolean() && value->get<bool>();
    }

    std::optional<std::string> stringMember(const base::Json& object, std::string_view key)
    {
        auto* value = base::member(object, key);
        if (!value || !value->is_string())
            return std::nullopt;
        return value->get<std::string>();
    }

    double numberMember(const base::Json& object, std::string_view key)
    {
        return document_fields::number(object, key);
    }

    void loadPicture(const Ref<ui::ImageView>& imageView, const std::string& address, std::function<void()> done = {})
    {
        WeakRef<ui::View> weak = imageView;
        kit::ImageDownloader::shared().loadImage(address,
            [weak, done = std::move(done)](Ref<gfx::Image> picture, std::optional<base::Error>, const std::string&) {
                if (auto view = weak.lock(); view && picture)
                    static_cast<ui::ImageView&>(*view).setImage(picture);
                if (done)
                    done();
            });
    }

    void applyLayoutFlags(LMEditorView& canvas, const base::Json& information)
    {
        auto& appData = shell::AppData::shared();
        appData.setCollageLayoutOptions(
            boolMember(information, "SVG_EDIT_LAYOUT"), boolMember(information, "HasBackground"));
        if (auto* view = collageViewOf(canvas))
            view->setEditableLayout(appData.isEditableLayoutCollage());
    }

    void changeSelectedMaskInCollageView(LMEditorView& canvas, const base::Notification& notification)
    {
        if (auto* cell = std::any_cast<Ref<MaskView>>(&notification.object); cell && *cell) {
            canvas.objects().setActiveObjectView(*cell);
            canvas.openImageEditTool(LM_ImageEdit_Mode::_COLLAGE_MASK, cell->get());
            return;
        }
        canvas.objects().setActiveObjectView(nullptr);
        if (auto* host = canvas.host())
            host->resetObjectEditState();
    }

    // The collage entry's settings once the layout is in place: import scale, an immediate layout, spacing,
    // corner and the colour between the cells.
    void applyImportedSettings(LMEditorView& canvas, const base::Json& entry)
    {
        auto* view = collageViewOf(canvas);
        double editWidth = canvas.document().projectEditSize().width;
        canvas.document().setProjectImportScale(editWidth != 0 && canvas.viewMainImageContainer()
                ? canvas.viewMainImageContainer()->bounds().width() / editWidth
                : 1.0);
        if (!view)
            return;
        view->layoutIfNeeded();
        view->setSpacingValue(numberMember(entry, "spacing"));
        view->setCornerValue(numberMember(entry, "corner"));
        if (base::member(entry, "fillColor"))
            view->setBackgroundColor(shell::colorFromJsonValue(base::member(entry, "fillColor")));
    }

}

CollageView* collageViewOf(const LMEditorView& canvas)
{
    return dynamic_cast<CollageView*>(canvas.collage().collageView().get());
}

void setupCollage(LMEditorView& canvas)
{
    std::optional<std::string> bytes;
    const auto& information = canvas.inputs().dicCollageInfo;
    if (information)
        bytes = stringMember(*information, "SVG_DATA");
    gfx::Size area = canvas.imgView() ? canvas.imgView()->bounds().size : gfx::Size();
    buildCollageLayout(canvas, bytes, area);

    if (!information)
        return;
    auto path = stringMember(*information, "SVG_BACKGROUND_PATH");
    if (!path || !base::Url::parse(*path))
        return;
    canvas.document().setCollageBackgroundImageWebUrl(*path);
    auto* view = collageViewOf(canvas);
    if (!shell::AppData::shared().isHasCollageOverlay()) {
        if (view) {
            loadPicture(view->imageBG(), *path);
            view->setHasBackgroundImage(true);
        }
    } else if (canvas.collage().collageOverlayImageView()) {
        loadPicture(canvas.collage().collageOverlayImageView(), *path);
    }
}

void buildCollageLayout(LMEditorView& canvas, const std::optional<std::string>& svgBytes, gfx::Size fallbackSize)
{
    gfx::Size area = canvas.imgView() ? canvas.imgView()->bounds().size : gfx::Size();
    if (canvas.collage().collageView())
        canvas.collage().collageView()->removeFromSuperview();
    auto view = CollageView::create({ { 0, 0 }, area });
    canvas.collage().setCollageView(view);
    view->setContainerView(std::static_pointer_cast<LMEditorView>(canvas.shared_from_this()));

    gfx::Size layoutSize = fallbackSize;
    if (svgBytes && view->setLayoutData(*svgBytes))
        layoutSize = view->svgImage()->naturalSize();
    applyLayoutFlags(canvas, canvas.inputs().dicCollageInfo.value_or(base::Json::object()));

    gfx::Size shown = canvas.updateCanvasLayout(layoutSize.width, layoutSize.height);
    view->setFrame({ { 0, 0 }, shown });
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    if (canvas.imgView()) {
        canvas.imgView()->insertSubview(view, 0);
        canvas.imgView()->setMultipleTouchEnabled(true);
    }
    if (shell::AppData::shared().isHasCollageOverlay() && canvas.imgView()) {
        auto overlay = ui::ImageView::create({ { 0, 0 }, shown });
        overlay->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        overlay->setUserInteractionEnabled(false);
        canvas.imgView()->addSubview(overlay);
        canvas.collage().setCollageOverlayImageView(overlay);
    }
    addCellDeleteButton(canvas);
    if (canvas.imgView())
        canvas.setupCanvasLayers(canvas.imgView()->bounds());
    WeakRef<ui::View> weakCanvas = canvas.weak_from_this();
    view->setCanvasSelectionObserver(base::NotificationCenter::defaultCenter().addObserver(
        shell::changeSelectedMaskInCollageNotification, [weakCanvas](const base::Notification& notification) {
            if (auto canvas = weakCanvas.lock())
                changeSelectedMaskInCollageView(static_cast<LMEditorView&>(*canvas), notification);
        }));
}

void addCellDeleteButton(LMEditorView& canvas)
{
    if (canvas.collage().btnDelete())
        canvas.collage().btnDelete()->removeFromSuperview();
    auto button = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 80, 35 });
    button->setImage(photoedit::bundleImageNamed("delete_pop_btn"));
    button->setAccessibilityIdentifier("btnDelete");
    WeakRef<ui::View> weakCanvas = canvas.weak_from_this();
    button->addAction(
        [weakCanvas](ui::Control&) {
            if (auto canvas = weakCanvas.lock())
                deleteSpotMask(static_cast<LMEditorView&>(*canvas));
        },
        ui::ControlEvent::TouchUpInside);
    button->setHidden(true);
    canvas.addSubview(button);
    canvas.collage().setBtnDelete(button);
}

void changeCollageLayout(LMEditorView& canvas, const base::Json& information)
{
    if (!information.is_object() || information.empty())
        return;
    auto bytes = stringMember(information, "SVG_DATA");
    if (!bytes)
        return;
    canvas.setDicCollageInfo(information);
    auto* view = collageViewOf(canvas);
    if (view) {
        view->keepCurrentImages();
        view->clearCells();
    }
    applyLayoutFlags(canvas, information);
    gfx::Size layoutSize = canvas.imgView() ? canvas.imgView()->bounds().size : gfx::Size();
    if (view && view->setLayoutData(*bytes))
        layoutSize = view->svgImage()->naturalSize();
    gfx::Size shown = canvas.updateCanvasLayout(layoutSize.width, layoutSize.height);
    if (view)
        view->setFrame({ { 0, 0 }, shown });

    bool overlay = shell::AppData::shared().isHasCollageOverlay();
    if (!overlay) {
        if (canvas.collage().collageOverlayImageView())
            canvas.collage().collageOverlayImageView()->removeFromSuperview();
        canvas.collage().setCollageOverlayImageView(nullptr);
    } else if (!canvas.collage().collageOverlayImageView()) {
        auto overlayView = ui::ImageView::create({ { 0, 0 }, shown });
        overlayView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        overlayView->setUserInteractionEnabled(false);
        if (canvas.imgView()) {
            if (view && view->superview() == canvas.imgView().get())
                canvas.imgView()->insertSubviewAbove(overlayView, *view);
            else
                canvas.imgView()->addSubview(overlayView);
        }
        canvas.collage().setCollageOverlayImageView(overlayView);
    } else {
        canvas.collage().collageOverlayImageView()->setFrame({ { 0, 0 }, shown });
    }

    if (auto path = stringMember(information, "SVG_BACKGROUND_PATH"); path && base::Url::parse(*path)) {
        canvas.document().setCollageBackgroundImageWebUrl(*path);
        if (!overlay) {
            if (view) {
                loadPicture(view->imageBG(), *path);
                view->setHasBackgroundImage(true);
            }
        } else {
            loadPicture(canvas.collage().collageOverlayImageView(), *path);
        }
    }
    canvas.layoutIfNeeded();
    if (view) {
        view->layoutIfNeeded();
        view->assignImages();
    }
    base::NotificationCenter::defaultCenter().post(shell::didUpdateCollageInfoNotification);
}

void deleteSpotMask(LMEditorView& canvas)
{
    auto* view = collageViewOf(canvas);
    if (!view || !view->selectedMaskView())
        return;
    auto cell = view->selectedMaskView();
    cell->deleteImage();
    if (auto cellDelegate = cell->maskViewDelegate.lock())
        cellDelegate->maskViewWillRemoveDeleteButton(*cell);
}

bool deleteButtonTakesTap(const LMEditorView& canvas, ui::GestureRecognizer& recognizer)
{
    const auto& button = canvas.collage().btnDelete();
    auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
    if (!button || !tap || tap->numberOfTapsRequired() != 1 || button->isHidden())
        return false;
    return button->bounds().contains(recognizer.location(button.get()));
}

void setCollageBackground(LMEditorView& canvas, Ref<gfx::Image> picture, const std::optional<std::string>& webUrl)
{
    canvas.document().setCollageBackgroundImageWebUrl(webUrl.value_or(""));
    if (auto* view = collageViewOf(canvas)) {
        view->showBackgroundPicture(picture);
    }
}

base::Json exportCollage(LMEditorView& canvas, const std::string& projectId, bool isLocal)
{
    auto* view = collageViewOf(canvas);
    if (!view)
        return base::Json::object();
    auto bounds = view->bounds();
    gfx::Color fill = view->backgroundColor().value_or(gfx::Color::white());
    base::Json entry = base::Json::object();
    entry["type"] = "Graphics";
    entry["width"] = bounds.width();
    entry["height"] = bounds.height();
    entry["x"] = 0;
    entry["y"] = 0;
    entry["lineColor"] = 0;
    entry["lineWidth"] = 0;
    if (isLocal)
        entry["fillColor"] = shell::hexString(fill);
    else
        entry["fillColor"] = shell::rgbIntValue(fill);
    entry["spacing"] = view->spacingValue();
    entry["corner"] = view->cornerValue();
    if (canvas.inputs().dicCollageInfo) {
        const auto& information = *canvas.inputs().dicCollageInfo;
        base::Json item = base::Json::object();
        for (const char* key : { "HasBackground", "icon", "key" }) {
            if (auto* value = base::member(information, key))
                item[key] = *value;
        }
        // The bundle's own layouts are named relative to it: another build or an installed app has it elsewhere.
        if (auto icon = stringMember(information, "icon"))
            item["icon"] = storedBundleAddress(*icon);
        item["isRectangle"] = shell::AppData::shared().isEditableLayoutCollage();
        auto source = stringMember(information, "src");
        if (isLocal) {
            if (view->svgImageData()) {
                const auto& data = *view->svgImageData();
                item["src"] = LMProjectManager::shared().saveAssetData(projectId,
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                    "svg");
            } else if (source) {
                item["src"] = storedBundleAddress(*source);
            }
            if (source)
                item["webUrl"] = storedBundleAddress(*source);
        } else {
            item["src"] = source && imagePathKind(*source) == LMImagePathKind::web ? *source : std::string();
        }
        entry["collageItem"] = item;
    }
    return entry;
}

std::string exportCollageBackground(LMEditorView& canvas, const std::string& projectId)
{
    auto* view = collageViewOf(canvas);
    if (!view)
        return {};
    Ref<gfx::Image> picture;
    if (shell::AppData::shared().isHasCollageOverlay())
        picture = canvas.collage().collageOverlayImageView() ? canvas.collage().collageOverlayImageView()->image()
                                                             : nullptr;
    else
        picture = view->imageBG() ? view->imageBG()->image() : nullptr;
    std::string path = LMProjectManager::shared().saveAssetImage(projectId, picture);
    canvas.document().setCollageBackgroundImageLocalUrl(path);
    return path;
}

void importCollage(
    LMEditorView& canvas, const std::string& projectId, const base::Json& entry, const base::Json& document)
{
    auto* item = base::member(entry, "collageItem");
    if (!item || !item->is_object())
        return;
    auto source = stringMember(*item, "src");
    if (!source)
        return;
    base::Json information = base::Json::object();
    for (const char* key : { "icon", "key" }) {
        if (auto value = stringMember(*item, key))
            information[key] = *value;
    }
    // Addresses into the app bundle are found in the bundle this app runs with.
    if (auto icon = stringMember(information, "icon"))
        information["icon"] = currentBundleAddress(*icon);
    information["src"] = currentBundleAddress(*source);
    information["HasBackground"] = boolMember(*item, "HasBackground");
    if (auto* editable = base::member(entry, "isEditableLayout"); editable && editable->is_boolean())
        information["SVG_EDIT_LAYOUT"] = editable->get<bool>();
    else
        information["SVG_EDIT_LAYOUT"] = boolMember(*item, "isRectangle");
    auto kind = imagePathKind(*source);
    std::optional<std::string> bytes;
    if (kind == LMImagePathKind::dataFile) {
        if (auto webUrl = stringMember(*item, "webUrl"))
            information["src"] = currentBundleAddress(*webUrl);
        else
            information.erase("src");
        // One file of the project's own folder; anything else is not read.
        if (isProjectDataReference(*source)) {
            if (auto url = LMProjectManager::shared().assetURL(projectId, *source); url && url->isFileUrl()) {
                auto read = base::readFile(url->path(), LMCollageUtils::kMaximumLayoutBytes);
                if (read.hasValue())
                    bytes = read.value();
            }
        }
    }
    // Without the project's copy, a layout of the app bundle is read where the bundle lies now.
    auto address = stringMember(information, "src");
    if (!bytes && address)
        bytes = LMCollageUtils::bundleLayout(*address);
    canvas.setDicCollageInfo(information);
    gfx::Size fallback { numberMember(entry, "width"), numberMember(entry, "height") };
    if (kind != LMImagePathKind::web) {
        if (bytes || kind == LMImagePathKind::dataFile) {
            buildCollageLayout(canvas, bytes, fallback);
            applyImportedSettings(canvas, entry);
        }
        return;
    }
    // The stage waits for the layout: its containers, background and cells are read once, after it.
    canvas.document().setCollageReadsStage(true);
    canvas.showLoadingIndicator();
    WeakRef<ui::View> weakCanvas = canvas.weak_from_this();
    LMCollageUtils::loadSVG(*source, [weakCanvas, entry, document, fallback](bool, std::optional<std::string> bytes) {
        auto strong = weakCanvas.lock();
        if (!strong)
            return;
        auto& canvas = static_cast<LMEditorView&>(*strong);
        buildCollageLayout(canvas, bytes, fallback);
        applyImportedSettings(canvas, entry);
        canvas.hideLoadingIndicator();
        canvas.document().loadStageChildren(document);
    });
}

void importCollageBackground(LMEditorView& canvas, const std::string& projectId, const base::Json& document)
{
    auto path = stringMember(document, "collageBackground");
    if (!path || path->empty())
        return;
    auto kind = imagePathKind(*path);
    if (kind == LMImagePathKind::web)
        canvas.document().setCollageBackgroundImageWebUrl(*path);
    else if (kind == LMImagePathKind::dataFile)
        canvas.document().setCollageBackgroundImageWebUrl(
            currentBundleAddress(stringMember(document, "collageBackgroundWebUrl").value_or("")));
    if (shell::AppData::shared().isHasCollageOverlay()) {
        if (kind == LMImagePathKind::web && base::Url::parse(*path)) {
            canvas.showLoadingIndicator();
            if (canvas.collage().collageOverlayImageView()) {
                WeakRef<ui::View> weakCanvas = canvas.weak_from_this();
                loadPicture(canvas.collage().collageOverlayImageView(), *path, [weakCanvas] {
                    if (auto strong = weakCanvas.lock())
                        static_cast<LMEditorView&>(*strong).hideLoadingIndicator();
                });
            } else {
                canvas.hideLoadingIndicator();
            }
        } else if (kind == LMImagePathKind::dataFile && canvas.collage().collageOverlayImageView()
            && isProjectDataReference(*path)) {
            canvas.collage().collageOverlayImageView()->setImage(
                LMProjectManager::shared().loadAssetImage(projectId, *path));
        }
        return;
    }
    if (auto* view = collageViewOf(canvas))
        view->setBackgroundImage(projectId, *path);
}

void importCollageCells(LMEditorView& canvas, const std::string& projectId, const base::Json& cells)
{
    auto* view = collageViewOf(canvas);
    if (!view || !cells.is_array())
        return;
    view->restoreCells(cells, projectId, canvas.document().projectImportScale(), canvas.document().isLocalProject());
}

namespace {

    // The collage of a collage canvas: its layout record, cells and background.
    class CollagePart final : public LMStageRecordHooks::Collage {
    public:
        void setup(CanvasDocumentHost& host) const override { setupCollage(LMEditorView::of(host)); }
        std::optional<base::Json> writeCollage(
            CanvasDocumentHost& host, const std::string& projectId, bool isLocal) const override
        {
            return exportCollage(LMEditorView::of(host), projectId, isLocal);
        }
        void read(CanvasDocumentHost& host, const std::string& projectId, const base::Json& record,
            const base::Json& document) const override
        {
            importCollage(LMEditorView::of(host), projectId, record, document);
        }
        std::optional<base::Json> writeCells(
            CanvasDocumentHost& host, const std::string& projectId, bool isLocal) const override
        {
            auto* view = collageViewOf(LMEditorView::of(host));
            if (!view)
                return std::nullopt;
            return view->cellRecords(projectId, isLocal);
        }
        void readCells(CanvasDocumentHost& host, const std::string& projectId, const base::Json& cells) const override
        {
            importCollageCells(LMEditorView::of(host), projectId, cells);
        }
        std::string collageBackgroundValue(CanvasDocumentHost& host, const std::string& projectId) const override
        {
            return exportCollageBackground(LMEditorView::of(host), projectId);
        }
        void readBackground(
            CanvasDocumentHost& host, const std::string& projectId, const base::Json& document) const override
        {
            importCollageBackground(LMEditorView::of(host), projectId, document);
        }
        bool deselectCell(CanvasDocumentHost& host) const override
        {
            auto* view = collageViewOf(LMEditorView::of(host));
            if (!view || !view->selectedMaskView())
                return false;
            view->deselectCell();
            return false;
        }
        Ref<ui::View> firstCell(CanvasDocumentHost& host) const override
        {
            auto* view = collageViewOf(LMEditorView::of(host));
            if (!view || view->arrayMaskViews().empty())
                return nullptr;
            return view->arrayMaskViews().front();
        }
    };

} // namespace

base::HookRegistrations installHooks(LMDocumentRegistry& registry)
{
    base::HookRegistrations registrations;
    registrations.add(registry.stageRecords().install<LMStageRecordHooks::Collage>(std::make_shared<CollagePart>()));
    return registrations;
}

} // namespace LMEditorViewCollage
