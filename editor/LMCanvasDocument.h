#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"
#include "shell/DesignBounds.h"

class CanvasDocumentHost;

// The canvas's project document: it reads a stored project or a template into the canvas and writes the
// canvas into its project folder (and the web form), and keeps what lies between the two: where the content
// came from, the web id and title, the scale of the import, the files and addresses the records name, and
// whether the canvas has edits since the last save. The kinds of records are dispatched through
// LMDocumentRegistry. Owned by the canvas; main thread.
class LMCanvasDocument {
public:
    // The message saveProject reports when the document could not be written.
    static constexpr const char* kSaveFailedMessage = "The project could not be saved.";
    // The alert shown when a stored project cannot be opened.
    static constexpr const char* kOpenFailedMessage = "This project could not be opened.";

    // What a design may hold (shell/DesignBounds.h gathers them, with their reasons), checked before anything of it
    // is built.
    static constexpr std::size_t kMaxCanvasObjects = design_bounds::kMaxCanvasObjects;
    static constexpr std::size_t kMaxRecordTextBytes = design_bounds::kMaxRecordTextBytes;
    static constexpr std::size_t kMaxRecordValues = design_bounds::kMaxRecordValues;
    static constexpr std::size_t kMaxRecordDepth = design_bounds::kMaxRecordDepth;
    static constexpr std::size_t kMaxStageParts = design_bounds::kMaxStageParts;
    static constexpr std::size_t kMaxObjectTextCharacters = design_bounds::kMaxTextCharacters;
    // The characters of UTF-8 text as a person counts them: a letter with its accents, an emoji sequence, each one.
    static std::size_t characterCount(std::string_view);
    // What the person is told when a text they entered is past a text's bounds (its characters, or the code points
    // they are made of); nothing when within.
    static std::optional<std::string> textLengthFailure(std::string_view text);
    // What opening a design does with it when it is past those bounds.
    struct BoundsFit {
        // Why nothing of it can be opened: it is refused whole and left as it is.
        std::optional<std::string> refusal;
        // What was cut to open it, each as the person is told; with the design as it opens.
        std::vector<std::string> cuts;
        std::optional<base::Json> cutDocument;
    };
    // Past the objects or a text's characters a design opens with what fits: the objects in front left out, the
    // texts cut. Past the stage's parts or a record's size it is refused.
    static BoundsFit fitWithinBounds(const base::Json& document);
    // Why a document is refused, as the person is told; nothing when it opens (cut or whole).
    static std::optional<std::string> boundsFailure(const base::Json& document);
    // The one alert saying what was cut, and where the design as it was is kept when it was kept.
    static std::string cutMessage(
        const std::vector<std::string>& cuts, const std::optional<std::filesystem::path>& keptWhole);
    // The folder beside the stored project's document where a design that opened cut is kept as it was, with the
    // files it names, before anything can write the cut one over it. Its document is never written again; a folder
    // holding the same document is reused, a different one is kept beside it.
    static constexpr const char* kKeptWholeFolder = "kept whole";
    static base::Expected<std::filesystem::path> keepWhole(const std::string& projectId, const base::Json& document);
    // What the person is told when an object is added to a canvas already holding kMaxCanvasObjects: a design
    // saved past it could not be opened whole again.
    static std::string fullCanvasMessage();
    // A stored design of more objects than this opens them a share at a time on the main loop's turns, the progress
    // HUD saying how far it is, so the window keeps drawing while they are built.
    static constexpr std::size_t kObjectsReadAtOnce = 1000;
    static constexpr const char* kOpeningStatus = "Opening the design...";

    explicit LMCanvasDocument(CanvasDocumentHost&);
    ~LMCanvasDocument();
    LMCanvasDocument(const LMCanvasDocument&) = delete;
    LMCanvasDocument& operator=(const LMCanvasDocument&) = delete;

    // Opening, from the canvas's set-up: forgets what an earlier set-up read, then reads the stored project or
    // the template the canvas's inputs name. False when they name neither (the canvas starts new content). A
    // stored project that cannot be read fails the opening: openFailed() and the screen's alert.
    bool open();

    // Reading.
    // While one lives, the stored project's document is parsed once: opening it asks for its clip's kind, its mode
    // (twice) and then the whole of it, and a design of thousands of objects takes a good part of a second to parse.
    // For the opening's own span only (nothing may write the project meanwhile); one at a time. Main thread.
    class [[nodiscard]] StoredDocumentKept {
    public:
        explicit StoredDocumentKept(std::string projectId);
        ~StoredDocumentKept();
        StoredDocumentKept(const StoredDocumentKept&) = delete;
        StoredDocumentKept& operator=(const StoredDocumentKept&) = delete;
    };
    static shell::LM_MODE storedProjectMode(const std::string& projectId);
    // What the stored project's background was made from: its clip's kind, or an image when it has no clip (the
    // "video" entry wins over a "gif" one, as reading it does).
    static shell::LM_EDIT_SOURCE_TYPE storedProjectSourceType(const std::string& projectId);
    // False when the document is missing, unreadable, has no valid "mode", is refused by the bounds above, or is to
    // be cut and cannot be kept whole first: the canvas is left unchanged.
    bool loadProjectDocument(const std::string& projectId);
    void loadStageChildren(const std::optional<base::Json>& document);
    void loadTemplateDocument(const std::optional<base::Json>& document);
    // The objects of a "StickerContainer", scaled and moved, added on top of the canvas.
    void importObjects(const std::string& projectId, const base::Json& container, bool isLocal, double scale,
        double dx = 0, double dy = 0);
    void restorePhoto(const std::string& projectId, const base::Json& record);

    // Writing. The completion gets (saved, goOn, message). `whileEncoding`, main-thread work for the canvas as it
    // was saved (Share's export), runs once the document is written, while the thumbnail may still be encoding
    // on other threads, and before the completion.
    using SaveCompletion = std::function<void(bool saved, bool goOn, const std::optional<std::string>& message)>;
    void saveProject(SaveCompletion = nullptr, std::function<void()> whileEncoding = nullptr);
    // The canvas written as a project of its own, away from the projects, for the next start to offer back
    // (LMKeptCanvases): for a canvas that cannot be saved as the app ends. The folder, or why no place took it. The
    // canvas still belongs to its own project afterwards. A copy kept before goes, as does the copy once a later
    // save stores the canvas.
    base::Expected<std::filesystem::path> keepCopy();
    // That kept copy, saved elsewhere by the person, is not offered at the next start any more.
    void keptCopySavedElsewhere(const std::filesystem::path& copy)
    {
        if (m_keptCopy == copy)
            discardKeptCopy();
    }
    // Why the last save that failed failed, when it is known.
    const std::optional<base::Error>& lastSaveFailure() const { return m_lastSaveFailure; }
    // The local document as the canvas would write it now into the project (its images stored as new files).
    base::Json buildProjectDictionary(const std::string& projectId, bool isLocal, bool isDesignPreview = false);
    bool buildProjectDocument(const std::string& projectId, const std::function<void()>& whileEncoding = nullptr);
    // Writes the web form of the canvas into the project, where the edition, mode and canvas keep one; its
    // pictures are the files the last local save stored (a save writes this form itself, with the project).
    void buildWebProjectDocument(const std::string& projectId);
    std::optional<std::string> buildDesignPreviewProject();
    base::Json exportObjects(const std::string& projectId, bool isLocal);
    std::optional<base::Json> photoToDictionary(const std::string& projectId, bool isLocal);
    Ref<gfx::Image> renderThumbnail();
    void recordSavedProject(const std::string& projectId, gfx::Size thumbnailSize, gfx::Size thumbnailPixels);

    // Where the content came from and what the import scales by.
    bool isLocalProject() const { return m_isLocalProject; }
    void setLocalProject(bool local) { m_isLocalProject = local; }
    bool isOpenFromTemplate() const { return m_isOpenFromTemplate; }
    double projectImportScale() const { return m_projectImportScale; }
    void setProjectImportScale(double scale) { m_projectImportScale = scale; }
    // The canvas size the document was written at (its "renderer").
    gfx::Size projectEditSize() const { return m_projectEditSize; }
    void setProjectEditSize(gfx::Size size) { m_projectEditSize = size; }
    const std::optional<std::string>& webProjectId() const { return m_webProjectId; }
    void setWebProjectId(std::optional<std::string> id) { m_webProjectId = std::move(id); }
    const std::string& webProjectTitle() const { return m_webProjectTitle; }
    void setWebProjectTitle(std::string title) { m_webProjectTitle = std::move(title); }
    // Set by a collage reader whose layout comes later: the stage's containers, background and cells are then
    // read by the collage once its layout is in place, not by the project reader.
    void setCollageReadsStage(bool reads) { m_collageReadsStage = reads; }

    // Unsaved edits; a save clears them. A design that opened cut has them until the cut one is saved.
    bool hasEdits() const { return m_hasEdits || m_openedCut; }
    void setHasEdits(bool edited) { m_hasEdits = edited; }
    // Objects of the stored design being opened are still to be read. finishOpening reads them at once; every writer
    // of the document does, so a design is never written with part of its objects.
    bool isOpening() const { return m_pendingObjects != nullptr; }
    void finishOpening();
    // Stops reading the design being opened between two shares: what was read is only part of it, so the canvas
    // refuses to save over the project from then on.
    void cancelOpening();

    // A stored project that could not be read is never written over: saveProject refuses.
    bool openFailed() const { return m_openFailed; }
    void setOpenFailedForTesting(bool failed) { m_openFailed = failed; }

    // The canvas photo's mirroring in its "Sprite" record.
    bool isFlipHorizontalPhoto() const { return m_isFlipHorizontalPhoto; }
    bool isFlipVerticalPhoto() const { return m_isFlipVerticalPhoto; }
    // Mirrors the canvas photo and its record's flag together, so a save, the thumbnail and a reopened project
    // show the photo the same way. Nothing while the canvas has no photo to show.
    void flipPhoto(bool horizontal);
    // The photo shown as it came again, its flags off (a photo replaced by its crop).
    void clearPhotoFlips();
    void setFlipHorizontalPhotoForTesting(bool on) { m_isFlipHorizontalPhoto = on; }
    void setFlipVerticalPhotoForTesting(bool on) { m_isFlipVerticalPhoto = on; }

    // The files and web addresses the records name, kept from the last read or write for the next write.
    const std::string& imageLocalUrl() const { return m_imageLocalUrl; }
    void setImageLocalUrl(std::string url) { m_imageLocalUrl = std::move(url); }
    const std::string& canvasBackgroundImageLocalUrl() const { return m_canvasBackgroundImageLocalUrl; }
    void setCanvasBackgroundImageLocalUrl(std::string url) { m_canvasBackgroundImageLocalUrl = std::move(url); }
    const std::string& canvasBackgroundImageUrl() const { return m_canvasBackgroundImageUrl; }
    void setCanvasBackgroundImageUrl(std::string url) { m_canvasBackgroundImageUrl = std::move(url); }
    const std::optional<std::string>& canvasBackgroundObjectId() const { return m_canvasBackgroundObjectId; }
    void setCanvasBackgroundObjectId(std::optional<std::string> id) { m_canvasBackgroundObjectId = std::move(id); }
    void setCollageBackgroundImageLocalUrl(std::string url) { m_collageBackgroundImageLocalUrl = std::move(url); }
    void setCollageBackgroundImageWebUrl(std::string url) { m_collageBackgroundImageWebUrl = std::move(url); }

private:
    struct PictureEncodes;
    void discardKeptCopy();
    // Encodes the pictures `started` holds that no thread took yet (alongside the thumbnail's drawing), then
    // writes the project; pictures the canvas shows that `started` lacks are encoded as the document is built.
    bool buildProjectDocument(const std::string& projectId, const std::function<void()>& whileEncoding,
        const std::shared_ptr<PictureEncodes>& started);
    // The web form of the document, none for an edition, mode or canvas that keeps no web copy.
    std::optional<base::Json> webProjectDictionary(const std::string& projectId);
    // The object pictures a local document stores, which are new to the project unless they were encoded before.
    std::vector<Ref<gfx::Image>> objectPictures() const;
    struct PendingObjects;
    // `inShares`: a sticker container of many objects is read a share at a time (the project reader's).
    void readContainer(const std::string& projectId, const base::Json& child, bool inShares = false);
    void readPendingObjects(std::size_t count);
    void readSections(const std::string& projectId, const base::Json& document, bool stageChildrenOnly);
    void readCollageSettings(const std::string& projectId, const base::Json& document);
    void restoreImageSettings(const base::Json& document);
    void showInstructionPopupIfNeeded();
    void startPhotoDownload(const std::string& address);
    void onPhotoDataLoaded(const std::optional<std::string>& data);

    // The canvas owns its document and outlives it.
    CanvasDocumentHost& m_canvas;
    bool m_isLocalProject { false };
    bool m_isOpenFromTemplate { false };
    double m_projectImportScale { 1.0 };
    gfx::Size m_projectEditSize;
    std::optional<std::string> m_webProjectId;
    std::string m_webProjectTitle;
    bool m_collageReadsStage { false };
    // The stored project's containers were read once; a later pass over the same stage skips them.
    bool m_stageContainersRead { false };
    bool m_hasEdits { false };
    bool m_openedCut { false };
    bool m_openFailed { false };
    // What the person is told when the last stored project could not be opened, when it is more than that.
    std::optional<std::string> m_openFailureMessage;
    // What the person is told when the design opened with part of it cut.
    std::optional<std::string> m_openCutMessage;
    std::optional<base::Error> m_lastSaveFailure;
    std::optional<std::filesystem::path> m_keptCopy;
    bool m_isFlipHorizontalPhoto { false };
    bool m_isFlipVerticalPhoto { false };
    std::string m_imageLocalUrl;
    std::string m_canvasBackgroundImageLocalUrl;
    std::string m_canvasBackgroundImageUrl;
    std::optional<std::string> m_canvasBackgroundObjectId;
    std::string m_collageBackgroundImageLocalUrl;
    std::string m_collageBackgroundImageWebUrl;
    // While a stage is read: the background container whose picture the canvas keeps, the only one read.
    const base::Json* m_backgroundPicture { nullptr };
    // The stored project's stage containers of kinds the editor does not read, kept as they were for the next save.
    std::vector<base::Json> m_unknownStageParts;
    // The rest of the sticker container of the design being opened, with the document that holds it.
    std::shared_ptr<PendingObjects> m_pendingObjects;
    // The stored document while the project reader goes through its stage.
    std::shared_ptr<const base::Json> m_pendingDocument;
};
