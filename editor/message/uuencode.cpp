#include "editor/message/uuencode.h"

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/editor_state.h"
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

bool EncodeFile(EditorState& ed, const std::string& path, int at) {
    const std::string name = ResolvePath(path);
    const long long size = FileSize(name);
    if (size >= 0 && !CanAddLines(ed, DataLineCount(size) + kFrameLines)) {
        // "The file is too large: its encoding would take the document past
        // 6000 lines:" / the name
        ErrorBox(ed, ":תורוש 6000-מ רתוי ךמסמל איבי ודודיק ,ידמ לודג ץבוקה"_cp862, path);
        return false;
    }
    ShowReadingBox(ed);
    std::optional<std::string> contents = size >= 0 ? ReadWholeFile(name) : std::nullopt;
    if (!contents) {
        ErrorBox(ed, ":ץבוקה תא אורקל ןתינ אל"_cp862, path);  // the file cannot be read:
        return false;
    }
    std::vector<std::string> lines = UUEncodeLines(*contents, EncodedFileName(path));
    // Checked again: the file may have grown since its size was taken.
    if (!InsertLines(ed, at, int(lines.size()))) return false;
    for (int k = 0; k < int(lines.size()); ++k) {
        LineAt(ed, at + k) = PadLine(lines[size_t(k)]);
        FlagAt(ed, at + k) = k == int(lines.size()) - 2 ? 1 : 0;  // the terminator ends a paragraph
    }
    ed.documentSaved = false;
    return true;
}

void KeyUUEncode(EditorState&) {}

}  // namespace qm
