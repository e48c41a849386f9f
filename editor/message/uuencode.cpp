#include "editor/message/uuencode.h"

#include <optional>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/document/import.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr size_t kBytesPerLine = 45;

char EncodeSix(unsigned v) { return v == 0 ? '`' : char(v + 32); }

// Header, terminator and "end" around the data lines.
constexpr int kFrameLines = 3;

int DataLineCount(long long size) { return int((size + kBytesPerLine - 1) / kBytesPerLine); }

}  // namespace

std::string UUEncodeLine(std::string_view bytes) {
    std::string line(1, char(bytes.size() + 32));
    for (size_t g = 0; g < bytes.size(); g += 3) {
        unsigned b0 = uint8_t(bytes[g]);
        unsigned b1 = g + 1 < bytes.size() ? uint8_t(bytes[g + 1]) : 0;
        unsigned b2 = g + 2 < bytes.size() ? uint8_t(bytes[g + 2]) : 0;
        line += EncodeSix(b0 >> 2);
        line += EncodeSix(((b0 & 3) << 4) | (b1 >> 4));
        line += EncodeSix(((b1 & 0x0F) << 2) | (b2 >> 6));
        line += EncodeSix(b2 & 0x3F);
    }
    return line;
}

std::vector<std::string> UUEncodeLines(std::string_view contents, std::string_view name) {
    std::vector<std::string> lines;
    lines.push_back("begin 644 " + std::string(name));
    for (size_t at = 0; at < contents.size(); at += kBytesPerLine)
        lines.push_back(UUEncodeLine(contents.substr(at, kBytesPerLine)));
    lines.push_back("`");
    lines.push_back("end");
    return lines;
}

std::string EncodedFileName(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

namespace {

// The encoded lines of the file, padded to 80 with their paragraph flags, or
// nothing (after an error box) when the file cannot be read or the lines
// would not fit below the line limit beside `extra` more lines.
std::optional<std::vector<std::string>> EncodedLines(EditorState& ed, const std::string& path, int extra) {
    const std::string name = ResolvePath(path);
    const long long size = FileSize(name);
    // Refused before reading: a file too large for the room is never half encoded.
    if (size >= 0 && !CanAddLines(ed, DataLineCount(size) + kFrameLines + extra)) {
        TellDocumentFull(ed);
        return std::nullopt;
    }
    ShowReadingBox(ed);
    std::optional<std::string> contents = size >= 0 ? ReadWholeFile(name) : std::nullopt;
    if (!contents) {
        ErrorBox(ed, ":ץבוקה תא אורקל ןתינ אל"_cp862, path);  // the file cannot be read:
        return std::nullopt;
    }
    return UUEncodeLines(*contents, EncodedFileName(path));
}

// Inserts the lines at `at`; the encoded lines (from `first` on) continue
// their paragraph except the terminator. False when they do not fit.
bool InsertEncoded(EditorState& ed, int at, const std::vector<std::string>& text, int first, int count) {
    std::vector<Line> lines;
    for (const std::string& t : text) lines.push_back(PadLine(t));
    if (!InsertDocumentLines(ed, at, lines)) return false;
    for (int k = 0; k < count; ++k) FlagAt(ed, at + first + k) = k == count - 2 ? 1 : 0;
    return true;
}

}  // namespace

bool EncodeFile(EditorState& ed, const std::string& path, int at) {
    std::optional<std::vector<std::string>> encoded = EncodedLines(ed, path, 0);
    return encoded && InsertEncoded(ed, at, *encoded, 0, int(encoded->size()));
}

void KeyUUEncode(EditorState& ed, const KeyPress&) {
    FileNameAnswer a = AskFileName(ed, " ץבוק דודיק "_cp862, 34,  // encode file
                                   ":דדקל ךנוצרבש ץבוקה םש תא בותכ"_cp862, 44, "");  // the name of the file to encode:
    ed.redrawAll = true;
    if (!a.confirmed) return;
    if (!FileExists(a.name)) {
        ErrorBox(ed, ":אצמנ אל ץבוק"_cp862, a.name);  // file not found:
        return;
    }
    std::optional<std::vector<std::string>> encoded = EncodedLines(ed, a.name, 2);
    if (!encoded) return;
    std::vector<std::string> text;
    text.push_back(MarkerLine(ed.config.encodedFileBegin, a.name));
    text.insert(text.end(), encoded->begin(), encoded->end());
    text.push_back(MarkerLine(ed.config.encodedFileEnd, a.name));
    // The cursor stays on its line number: the begin marker.
    InsertEncoded(ed, ed.currentLine, text, 1, int(encoded->size()));
}

}  // namespace qm
