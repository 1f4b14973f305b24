#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What one design may hold, in one place: the editor, the text entry, the collage and the readers of stored and
// web documents all hold these. docs/bounds.md says where each holds and what the person is told.
//
// One policy: typing and pasting are refused past a bound, with the reason; a stored or web design past a bound
// opens with what fits (the rest cut, the cut said once, a stored original kept whole beside the project), unless
// it is past a bound nothing sensible can be opened from (a record too large or too deep to read, a stage of
// too many parts): then it is refused whole and left as it is.
//
// Adjustments have no bound here: each is held to its own slider's range as it is read
// (LMAdjustItem::setStoredValue in photoedit).
namespace design_bounds {

// The objects of a design. Each is a view drawn and hit-tested on every frame; past this the editor can no longer
// show and edit it. Adding past it is refused; a design of more opens the first this many (back to front).
constexpr std::size_t kMaxCanvasObjects = 10000;

// The parts the stage is laid out in besides the objects: its own children (the objects' containers among them)
// and the records of its other containers together. A design past it is refused.
constexpr std::size_t kMaxStageParts = kMaxCanvasObjects;

// One record (an object, a container's own keys, a top-level section): its text (keys and strings together), its
// values and how deep they nest. Reading past these would only fill memory; such a design is refused.
constexpr std::size_t kMaxRecordTextBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaxRecordValues = 4096;
constexpr std::size_t kMaxRecordDepth = 16;

// The characters of one text (a text object, a bubble, a meme caption), counted as a person counts them: a letter
// with its accents is one, an emoji sequence is one. Each layout of a text takes time and memory by its length,
// and a text is laid out several times as it opens (a megabyte took half a minute and 800 MB).
constexpr std::size_t kMaxTextCharacters = 10000;
// A character may hold any number of code points (a letter under forty thousand accents is still one), and the
// layout's work goes by code points: a text holds at most this many, four to a character on average.
constexpr std::size_t kMaxTextCodePoints = 4 * kMaxTextCharacters;

// The cells of a collage. Each is drawn with its own mask on every frame, and a layout of thousands of shapes
// took minutes to open. A layout of more takes the first this many, in layout order, and the person is told.
constexpr std::size_t kMaxCollageCells = 100;

// The steps of one applied effect. Each is a pass over the whole picture as it opens and as it is exported; the
// app's own effects have five at most. A stored effect of more opens with its first this many, and the person is
// told.
constexpr std::size_t kMaxEffectSteps = 64;

// The characters of UTF-8 text as a person counts them (grapheme clusters).
std::size_t characterCount(std::string_view utf8);
// The code points of UTF-8 text (a malformed byte counts as one).
std::size_t codePointCount(std::string_view utf8);
// What the person is told when a text they entered is past a text's bounds; nothing when it is within them.
std::optional<std::string> textLengthFailure(std::string_view utf8);
// The start of the text that is within a text's bounds (all of it when it is), cut between characters.
std::string_view textWithinBounds(std::string_view utf8);
// What is said of one text cut to textWithinBounds, for the person: "a text of 11,050 characters ...".
std::string textCutDescription(std::string_view utf8);
// A count with its thousands grouped, as the person reads it: "10,000".
std::string grouped(std::size_t count);

} // namespace design_bounds
