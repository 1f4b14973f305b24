#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

class CanvasDocumentHost;
class LMImageObjectView;
class LMObjectView;
namespace ui {
class View;
}

// The object views on the canvas: their list (arrayObjects, in imgView's layer order once sorted), the selected
// one and the last text added; adding graphics, stickers, photos, GIFs and cut-outs; the layer moves of the
// object menu; and the playback of objects whose content moves. The canvas stays the objects' delegate and
// decides the selection. Owned by the canvas; main thread.
class LMCanvasObjects {
public:
    explicit LMCanvasObjects(CanvasDocumentHost&);
    ~LMCanvasObjects();
    LMCanvasObjects(const LMCanvasObjects&) = delete;
    LMCanvasObjects& operator=(const LMCanvasObjects&) = delete;

    // The list. A view is listed and unlisted here (each change posts LMDidChangeAnimatedContentNotification);
    // placing it in imgView is the caller's.
    const std::vector<Ref<ui::View>>& arrayObjects() const { return m_arrayObjects; }
    void addToArrayObjects(Ref<ui::View>);
    // Lists the views, in order, right after `after` (at the end when that is not listed): objects read later than
    // others that were listed after them keep their place among the objects read.
    void insertIntoArrayObjects(const std::vector<Ref<ui::View>>& views, const ui::View& after);
    void removeFromArrayObjects(const ui::View&);
    void clearArrayObjects();
    // While one lives, the list's changes post nothing; they post once as the last one ends. For many objects
    // listed together (a document read): a screen that answers each post by looking at every object would
    // otherwise look n squared times.
    class [[nodiscard]] HeldListChanges {
    public:
        explicit HeldListChanges(LMCanvasObjects&);
        ~HeldListChanges();
        HeldListChanges(const HeldListChanges&) = delete;
        HeldListChanges& operator=(const HeldListChanges&) = delete;

    private:
        // The list outlives the hold: both are the reader's, on the stack.
        LMCanvasObjects& m_objects;
    };
    // A person's addition of an object is one undo step on the canvas's stack (undo takes the object away, redo
    // brings it back); the content a canvas opens with is not.
    void recordAdded(const Ref<LMObjectView>&);
    // Orders the list as imgView's layers, back to front; views outside imgView go last.
    void sortObjectsByZOrder();
    LMObjectView* topmostObjectView() const;
    const Ref<LMObjectView>& activeObjectView() const { return m_activeObjectView; }
    void setActiveObjectView(Ref<LMObjectView> object) { m_activeObjectView = std::move(object); }
    // The text a new text takes its style from.
    const Ref<LMObjectView>& lastAddedTextObject() const { return m_lastAddedTextObject; }
    void setLastAddedTextObject(Ref<LMObjectView> object) { m_lastAddedTextObject = std::move(object); }

    // Whether one more object fits under LMCanvasDocument::kMaxCanvasObjects. When it does not, the editing
    // screen shows why and the caller adds nothing: every way of adding asks before it builds anything.
    bool admitsNewObject();

    // Adding. Each new object is placed on top of imgView, listed and (but for an unselected cut-out)
    // selected; the canvas's earlier selection is cleared first.
    // Adds the graphic a picker posts (a picture, a recent sticker or a catalogue item) while the canvas lives.
    void observeGraphicPicks();
    void addGraphicItem(const std::any& item, bool isLarge);
    // Only https is fetched; a download keeps the canvas until it has run.
    void downloadGraphic(const std::optional<std::string>& urlText, bool isBasicShape, bool isLarge);
    // An https sticker, or one of the catalogue's stickers in the app bundle (a file URL inside it).
    void addStickerFromURL(const std::optional<std::string>& urlText, bool isBasicShape, bool isLarge,
        const std::optional<std::string>& recentUrl);
    void addBundleSticker(
        const std::string& url, bool isBasicShape, bool isLarge, const std::optional<std::string>& recentUrl);
    Ref<LMImageObjectView> addGraphicImage(const Ref<gfx::Image>&, bool isLarge, bool isBasicShape,
        const std::optional<std::string>& webUrl, std::optional<gfx::Rect> placement = std::nullopt);
    void addSVGData(const std::string& data, bool isBasicShape, bool isLarge, const std::optional<std::string>& webUrl);
    void addGIFObject(const std::string& data, const std::optional<std::string>& webUrl, bool isLarge);
    void addPhotoObject(const Ref<gfx::Image>&, const std::optional<std::string>& webUrl);
    // A cut-out image as a new image object (no image or a zero side does nothing).
    void placeCutoutImage(const Ref<gfx::Image>&, bool large, bool select);
    // Places, lists and selects a new object; `recorded` makes the addition an undo step.
    void placeNewObject(const Ref<LMObjectView>&, gfx::Point center, bool recorded = true);

    // Layer moves of the active object (the object menu's rows and the object panels). A move that changes the
    // order marks the canvas edited, as a copy does.
    void duplicateObject();
    void sendObjectToBack();
    // One place down among the objects, never under the photo, the paint board or the frame layers.
    void sendObjectBackwardOne();
    // One place up among the objects.
    void bringObjectForwardOne();
    // Over every other object.
    void placeActiveObjectOnTop();
    // The menu's move: on top, its handles hidden and its rows updated.
    void bringActiveObjectToFront();
    void deleteActiveObject();

    // Playback of the moving objects (LMAnimatedContent) around the play button, saving and export.
    bool hasAnimatedObjects() const;
    // An object whose content moves makes the export a video.
    bool hasAnimatedExportContent() const;
    double animationDuration() const;
    void playAnimations();
    void stopAnimations();
    void resumeAnimations();

private:
    // Objects joining or leaving may change whether the canvas has moving content.
    void postListChanged();
    // A new object in imgView joins the list: the canvas is edited, and `recorded` makes it an undo step.
    void listNewObject(const Ref<LMObjectView>&, bool recorded);

    // The canvas owns its objects' list and outlives it.
    CanvasDocumentHost& m_canvas;
    std::vector<Ref<ui::View>> m_arrayObjects;
    Ref<LMObjectView> m_activeObjectView;
    Ref<LMObjectView> m_lastAddedTextObject;
    std::optional<base::ObserverId> m_graphicObserver;
    int m_listChangesHeld { 0 };
    bool m_listChangedWhileHeld { false };
};
