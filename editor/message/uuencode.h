// Files carried inside message text in the uuencode form, between the
// configured marker lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditorState;

// One encoded line: the length character, then four characters for every
// three bytes (the last group completed with zeros); 0 is written as "`".
std::string UUEncodeLine(std::string_view bytes);

// The whole encoded form of a file's contents: "begin 644 " + name, a line
// for every 45 bytes (a shorter one last), the terminator "`" and "end".
// A file of 45 * n bytes ends with its last full line: the terminator is the
// zero-length line itself, so no empty data line stands before it (uudecode
// would read an empty line as garbage).
std::vector<std::string> UUEncodeLines(std::string_view contents, std::string_view name);

// The name the header carries: the part after the last "\" or "/".
std::string EncodedFileName(std::string_view path);

// Encodes the file before line `at`: the header, the data lines, the
// terminator (the only one of them that ends its paragraph) and "end".
// False, with an error box, when the file cannot be read or its lines would
// take the document past its line limit; nothing is inserted then.
bool EncodeFile(EditorState& ed, const std::string& path, int at);

}  // namespace qm
