#pragma once

// Registers what the text tools add to the app at start: the "Text" record kind of the project document
// and the text screens of the "PhotoEdit" and "EditorTool" storyboards. Main thread, once, before a
// project is opened.
void registerTextModule();
