#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"

class LMBackupManager;
class LMCanvasContentView;
class LMCanvasDocument;
class LMCanvasFrameLayers;
class LMCanvasObjects;
class LMDesignBackground;
class LMEditorHost;
class LMMemeCaptions;
class LMObjectMenu;
class LMObjectView;
class LMObjectViewDelegate;
class LMPaintLayer;
class LMPhotoEffectChain;
class LMVideoBackground;
struct LMCanvasInputs;
namespace ui {
class View;
}

// What the project document, the objects' list and the kinds of records they dispatch to ask of the canvas they
// belong to: its parts, its inputs, the views objects live in, and the few things it does for them. The document
// hands it data (the photo a record states, the records of objects) and the canvas makes and lays out the views, so
// reading and writing a design never reaches into the editing view.
// The canvas owns the document and the list: keeping the canvas (sharedCanvas) keeps them. Main thread.
class CanvasDocumentHost {
public:
    virtual ~CanvasDocumentHost() = default;

    // The canvas itself, for work queued past the call that must keep it (a save, a download) or only find it
    // if it still lives (a later share of a long opening).
    virtual Ref<CanvasDocumentHost> sharedCanvas() = 0;
    virtual WeakRef<CanvasDocumentHost> weakCanvas() = 0;

    // Parts.
    virtual LMCanvasDocument& document() const = 0;
    virtual LMCanvasObjects& objects() const = 0;
    virtual LMObjectMenu& objectMenu() const = 0;
    virtual LMDesignBackground& designBackground() const = 0;
    virtual LMMemeCaptions& meme() const = 0;
    virtual LMVideoBackground& videoBackground() const = 0;
    virtual LMPaintLayer& paintLayer() const = 0;
    virtual LMCanvasFrameLayers& frameLayers() const = 0;
    virtual const Ref<LMPhotoEffectChain>& photoEffectChain() const = 0;
    virtual const Ref<LMBackupManager>& mainBackupManager() const = 0;
    // The editing screen, while it lives.
    virtual LMEditorHost* host() const = 0;

    // Inputs, and those a stored project or template states as it is read.
    virtual const LMCanvasInputs& inputs() const = 0;
    virtual void setEditMode(shell::LM_MODE) = 0;
    virtual void setEmojiEditMode(bool) = 0;
    virtual void setImage(Ref<gfx::Image>, std::optional<std::string> imageUrl) = 0;
    virtual void setMemeBaseImage(Ref<gfx::Image>, std::optional<std::string> memeImageUrl) = 0;
    virtual void setLocalProjectId(std::optional<std::string>) = 0;

    // Views: the container the canvas shows in and imgView inside it (the objects' superview).
    virtual const Ref<ui::View>& viewMainImageContainer() const = 0;
    virtual const Ref<LMCanvasContentView>& imgView() const = 0;
    // The canvas drawn as it shows, for the project's thumbnail: laid out, without the transparency pattern, a
    // video canvas with its clip's first frame over the video holder; null when the container has no size.
    virtual Ref<gfx::Image> drawShownCanvas() = 0;

    // What a written design holds of how the canvas shows: its size (the container's, which a read design's objects
    // are also scaled to), where the photo lies and how see-through it is (none without the photo's view), and how
    // many objects lie below the drawing.
    struct PhotoPlace {
        gfx::Size size;
        gfx::Point center;
        double alpha { 1 };
    };
    virtual gfx::Size canvasSize() const = 0;
    virtual std::optional<PhotoPlace> photoPlace() const = 0;
    virtual size_t objectsBelowDrawing() const = 0;

    // The photo a "Sprite" record states: its picture (the canvas's own when the record names none that could be
    // read) and web address, the size of the content the canvas is laid out for, and whether the picture is still
    // to be downloaded. The canvas shows the photo at once; one downloading has a spinner over it and counts on the
    // loading HUD until showDownloadedPhoto.
    struct PhotoRecord {
        Ref<gfx::Image> picture;
        std::optional<std::string> imageUrl;
        gfx::Size contentSize;
        bool downloading { false };
    };
    virtual void showPhoto(const PhotoRecord&) = 0;
    // The download showPhoto waited for has ended: the picture it brought, none when it brought none.
    virtual void showDownloadedPhoto(std::optional<Ref<gfx::Image>> picture) = 0;
    // The photo shown mirrored so (unmirrored for false, false); false, changing nothing, while there is no photo
    // to show.
    virtual bool showPhotoFlipped(bool horizontal, bool vertical) = 0;
    // The loading HUD the photo's and the objects' loads share.
    virtual void showLoadingIndicator() = 0;
    virtual void hideLoadingIndicator() = 0;

    // Object records to put on the canvas: children [begin, end) of a sticker container, read at `scale` and moved
    // by `offset`, with files under "data/" read from the project's folder when `isLocal`. Of a container read a
    // share at a time, the first share goes on top and each later one right above the share before it, whatever the
    // canvas placed meanwhile; other records go on top.
    struct ObjectRecords {
        enum class Placing { onTop, firstShare, nextShare };
        const std::string& projectId;
        const base::Json& children;
        size_t begin { 0 };
        size_t end { 0 };
        bool isLocal { false };
        double scale { 1 };
        gfx::Point offset;
        Placing placing { Placing::onTop };
    };
    // Makes a view of each record of a kind it knows, lays it out and lists it; how many it made.
    virtual size_t placeObjects(const ObjectRecords&) = 0;

    // Objects: every object's selection cleared (but `except`'s), who new objects report to, and a template photo
    // slot's changes.
    virtual void deselectAll(const LMObjectView* except = nullptr) = 0;
    virtual Ref<LMObjectViewDelegate> objectDelegate() = 0;
    virtual void hotspotViewDidChangeActiveState(LMObjectView& slot, bool isActive) = 0;
    virtual void hotspotViewDidReplaceImage(LMObjectView& slot) = 0;
};
