// The slide rows: a frame of the editor moving up and down as its background panel opens and closes over a canvas
// of objects, run by the editor benchmark program, against a whole-window copy and a plain cairo repaint of the same
// screen.

#include "bench/table/TableSupport.h"

namespace table {

void slideRows()
{
    frameAgainstRepaintRows("editor panel slide frame", BenchProgram::Editor, "BM_EditorPanelSlideFrame");
}

} // namespace table
