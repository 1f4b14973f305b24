#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class LMEditorView;
struct LMEditorResult;
struct LMEnlargedExportState;
namespace av {
class ExportSession;
}

// The canvas's exports, after Share's save: a still picture (a custom-size design drawn enlarged to the export
// width), a video of the canvas whose objects move (over blank frames, or over the clip of a video canvas), or
// a GIF of a GIF canvas. The result or the error goes to the editing screen. Owned by the canvas; main thread.
class LMCanvasExporter {
public:
    static constexpr const char* kExportImageError = "Can not export image now. Try again with other image!";
    static constexpr const char* kExportSetupError = "Can not export now. Restart and Try again!";
    static constexpr const char* kExportFailedError = "Export Failed!";
    static constexpr const char* kExportGifError = "Sorry! Cannot export GIF for now.";

    explicit LMCanvasExporter(LMEditorView&);
    ~LMCanvasExporter();
    LMCanvasExporter(const LMCanvasExporter&) = delete;
    LMCanvasExporter& operator=(const LMCanvasExporter&) = delete;

    // Share's save completion leads here: the export when the save lets it go on, its message otherwise.
    void completeSaveForExport(bool saved, bool goOn, const std::optional<std::string>& message);
    // Draws the still picture the export of the canvas as it is now gives, for the export that follows (the next
    // exportContent, or completeSaveForExport) to finish with: Share's save calls it while the project's pictures
    // still encode on other threads. Nothing for exports that are not a picture drawn at the canvas's size
    // (animations, videos, designs drawn enlarged), which run afterwards as always.
    void renderAhead();
    void exportContent();
    // The still result of a drawn picture, or the export error when the picture does not encode and decode.
    void makeImageResult(const Ref<gfx::Image>&);
    // Dismisses the HUD and shows the message (none for an empty one).
    void showExportError(const std::optional<std::string>& message);
    // Documents/export_video.mp4, the one file all video exports would share and overwrite: each export writes a
    // file of its own, so that one running export cannot replace the file another is still sharing.
    const std::filesystem::path& videoExportURL() const { return m_videoExportURL; }

private:
    // The width of a still export, none when the export is an animation or a video; the error when there is no
    // canvas to draw.
    std::optional<double> stillExportWidth() const;
    // Whether the still export is drawn enlarged to `width` (a custom-size design), after its photo is filtered
    // again.
    bool drawsEnlarged(double width) const;
    // Covers the screen and sets the container untransformed for an export's drawing; returns the transform that
    // finishExportRender puts back.
    gfx::AffineTransform beginExportRender();
    // The canvas drawn at its own size as the export draws it, or none.
    Ref<gfx::Image> drawAtCanvasSize();
    // The still result of a drawn picture; null when it does not encode and decode.
    std::shared_ptr<LMEditorResult> imageResult(const Ref<gfx::Image>&) const;
    void renderExportImage(double width);
    void enlargeForExport(LMEnlargedExportState&);
    void renderPhoto(LMEnlargedExportState&);
    // The enlarged render's second half: draws the resized canvas, then puts every view back as it was.
    void renderImage(LMEnlargedExportState&);
    void finishExport(const std::shared_ptr<LMEditorResult>&);
    void exportAnimatedCanvas();
    void exportVideoCanvas();
    // Builds the video over the canvas's clip (or blank frames) and starts it; the animated export draws each
    // visible subview of imgView as a layer of its own, the video canvas's export has them in the overlay.
    void composeExport(const Ref<gfx::Image>& background, const Ref<gfx::Image>& overlay, bool withObjectLayers);
    // With keepsClipFrameTimes the video's frames are the clip's, and a GIF made of it keeps their times.
    void onVideoExportFinished(const std::shared_ptr<av::ExportSession>&, bool keepsClipFrameTimes);
    void onGIFCreated(const std::optional<std::filesystem::path>& gifUrl);
    // A new file for a video export. An earlier result may still be read (a share in flight), so the exporter
    // removes them all at its own end, with the canvas.
    std::filesystem::path newExportFile();
    // What the video exports of processes that ended left, removed as a canvas opens.
    static void removeEndedProcessesExports();
    void removeExportFiles();

    // The canvas owns its exporter and outlives it.
    LMEditorView& m_canvas;
    const std::filesystem::path m_videoExportURL;
    // The running export session (until its completion has run).
    std::shared_ptr<av::ExportSession> m_exportSession;
    // What renderAhead drew for the export to come: the result, or null when it could not be made.
    std::optional<std::shared_ptr<LMEditorResult>> m_renderedAhead;
    // The files the video exports wrote; the last one may be the result the save screen shows.
    std::vector<std::filesystem::path> m_exportFiles;
};
