// Ctrl+D: figures about the document and the state of the switches.
#pragma once
#include <cstdint>

namespace qm {

struct EditorState;

struct DocumentFigures {
    int lines = 0;
    int quotedLines = 0;   // the first ">" of a non-blank line in columns 1..7
    int quotedPercent = 0; // rounded, halves up
    int32_t words = 0;
    int pages = 0;
    int32_t sizeAfterSaving = 0;  // the text and its line ends, not what the writer adds
};

// Pages of lineCount lines at linesPerPage a page, a remainder making one
// more; linesPerPage 0 (printing without page breaks) is one page.
int PageCount(int lineCount, int linesPerPage);

DocumentFigures WorkOutFigures(const EditorState& ed);

}  // namespace qm
