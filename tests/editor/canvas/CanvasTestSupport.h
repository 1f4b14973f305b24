#pragma once

#include <any>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/LMEditorHost.h"
#include "editor/LMEditorResult.h"
#include "editor/LMEditorView.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/Window.h"
#include "tests/support/TempHome.h"

namespace editor_canvas_test {

// The editing screen as a recording double: every request of the canvas, in order.
class RecordingHost final : public LMEditorHost {
public:
    void resetObjectEditState() override { ++resetCount; }
    void hideInstructionPopup() override { ++hideInstructionCount; }
    void showInstructionPopup(const std::any&) override { ++instructionPopupCount; }
    bool isAlignmentHintsOn() const override { return alignmentHints; }
    bool isRotationHintsOn() const override { return rotationHints; }
    void pushToolPanel(const LMToolPanelRequest& request) override { panels.push_back(request); }
    void presentPhotoPicker(bool cutout) override { pickerRequests.push_back(cutout); }
    void presentPhotoPickerFor(LMPhotoPickRequest request) override
    {
        pickerRequests.push_back(request.isEnableCropCutout);
        pickRequests.push_back(std::move(request));
    }
    void presentCutoutFlow() override { ++cutoutFlowCount; }
    void showOpenFailedAlert(const std::string& message) override { alerts.push_back(message); }
    void showObjectRefusedAlert(const std::string& message) override { refusals.push_back(message); }
    void showExportCover() override { ++exportCoverCount; }
    void removeExportCover() override { ++exportCoverRemovals; }
    void didFinishExport(const std::shared_ptr<LMEditorResult>& result) override { exportResults.push_back(result); }
    void presentExportErrorAlert(const std::string& message) override { exportAlerts.push_back(message); }

    int resetCount { 0 };
    int hideInstructionCount { 0 };
    int instructionPopupCount { 0 };
    bool alignmentHints { true };
    bool rotationHints { true };
    std::vector<LMToolPanelRequest> panels;
    std::vector<bool> pickerRequests;
    // Requests that name their receiver, in order.
    std::vector<LMPhotoPickRequest> pickRequests;
    int cutoutFlowCount { 0 };
    std::vector<std::string> alerts;
    std::vector<std::string> refusals;
    int exportCoverCount { 0 };
    int exportCoverRemovals { 0 };
    std::vector<std::shared_ptr<LMEditorResult>> exportResults;
    std::vector<std::string> exportAlerts;
};

// Notifications by name, as posted while the recorder lives.
class PostedNames {
public:
    explicit PostedNames(std::vector<std::string> names);
    ~PostedNames();
    PostedNames(const PostedNames&) = delete;
    PostedNames& operator=(const PostedNames&) = delete;
    std::vector<base::Notification> posted;
    size_t count(const std::string& name) const;

private:
    std::vector<base::ObserverId> m_observers;
};

// A temporary home with the project stores set up, the manual clock on the main loop, a phone screen,
// the edition's settings for saving, and a canvas in a window (not yet set up).
class CanvasTest : public testing::Test {
protected:
    CanvasTest();
    ~CanvasTest() override;

    // A canvas of the given size inside a window, with the recording host; setupEditor is not run.
    Ref<LMEditorView> makeCanvas(gfx::Size size = { 390, 600 });
    // A canvas of the given size set up in the given mode on the picture.
    Ref<LMEditorView> makeSetUpCanvas(shell::LM_MODE mode, const Ref<gfx::Image>& image, gfx::Size size = { 390, 600 });
    // A canvas set up in photo mode on a 400 x 300 picture.
    Ref<LMEditorView> makePhotoCanvas();
    // A canvas of the default size set up in the given mode over a clip (a video, or a GIF made a video).
    Ref<LMEditorView> makeClipCanvas(
        shell::LM_MODE mode, shell::LM_EDIT_SOURCE_TYPE source, const std::filesystem::path& clip);
    // A canvas set up on the saved project of that id.
    Ref<LMEditorView> openSavedProject(const std::string& id);
    // A gradient picture (or a flat colour) in points at scale 1.
    static Ref<gfx::Image> makeImage(int width, int height, gfx::Color tint = { 0.2, 0.5, 0.9, 1 });
    std::filesystem::path projectsFolder() const;
    std::filesystem::path projectFolder(const std::string& id) const { return projectsFolder() / id; }
    void advance(double seconds);

    testing_support::TempHome m_home;
    base::ScopedFixedNow m_now { base::Date(1'700'000'000.0) };
    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    base::HookRegistrations m_projectStores;
    Ref<ui::Window> m_window;
    Ref<RecordingHost> m_host;
};

} // namespace editor_canvas_test
