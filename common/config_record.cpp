/*
 * Converts the configuration record between its in-memory form and its fixed 839-byte disk image,
 * and moves that image to and from a file. VisitLayout names the fields once, in disk order, and
 * is run with an Encoder to write or a Decoder to read, so the two directions cannot drift apart.
 * Both visitors share the same method names and carry a running position, which makes the order of
 * the calls the file format itself. Reading checks the length before decoding; writing encodes the
 * whole record before the file is replaced.
 */
#include "common/config_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/files.h"
#include "common/run_error.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// One description of the layout serves both directions: the visitor is
// handed every field in disk order with its encoding.
template <class Io, class Rec>
void VisitLayout(Io& io, Rec& r) {
    io.Byte(r.hebrewRightMargin);
    io.Byte(r.hebrewLeftMargin);
    io.Byte(r.englishLeftMargin);
    io.Byte(r.englishRightMargin);
    io.Byte(r.reserved4);
    io.Byte(r.screenSaverMinutes);
    io.Byte(r.reserved6);
    io.Byte(r.finalMemCharacter);
    io.Byte(r.hebrewMarginFiller);
    // A text takes its capacity plus one length byte: this one starts at offset 9 and fills 62
    // bytes, so colorText lands at 71.
    io.Text(r.externalCommand, 61);
    io.Byte(r.colorText);
    io.Byte(r.colorStatusLines);
    io.Byte(r.colorHorizontalRuler);
    io.Byte(r.colorTagline);
    io.Byte(r.colorTearline);
    io.Byte(r.colorOrigin);
    io.Byte(r.colorQuote);
    io.Text(r.tearline, 55);
    // Each entry takes 5 bytes of marker and 1 of attribute, so the 15 of them fill offsets 134 to
    // 223 and emphasisStopChars begins at 224.
    for (auto& e : r.emphasis) {
        io.Text(e.marker, 4);
        io.Byte(e.attribute);
    }
    io.Text(r.emphasisStopChars, 50);
    io.Text(r.importFileBegin, 50);
    io.Text(r.importFileEnd, 50);
    io.Word(r.startLine);
    io.Byte(r.autosaveMinutes);
    io.Byte(r.linesPerPage);
    io.Byte(r.showHorizontalRuler);
    io.Byte(r.showVerticalRuler);
    io.Byte(r.colorVerticalRuler);
    io.Byte(r.autoAlignment);
    io.Byte(r.lockQuotedLines);
    io.Byte(r.emphasisSpaceReplace);
    io.Signed(r.englishIndent);
    io.Signed(r.hebrewIndent);
    io.Text(r.nodelistDirectory, 40);
    io.Text(r.importBlockBegin, 50);
    io.Text(r.importBlockEnd, 50);
    io.Text(r.encodedFileBegin, 50);
    io.Text(r.encodedFileEnd, 50);
    io.Text(r.goldedDirectory, 39);
    io.Byte(r.handwritingFont);
    io.Byte(r.lastTableCharacter);
    io.Byte(r.lineDrawingSet);
    io.Text(r.englishTabStops, kLineWidth);
    // The last field: it begins at 758 and its 81 bytes bring the position to exactly 839.
    io.Text(r.hebrewTabStops, kLineWidth);
}

struct Encoder {
    // Zeroed at the start, because Text skips the unused tail of a field without writing it.
    ConfigBytes out{};
    size_t pos = 0;
    void Byte(uint8_t v) { out[pos++] = v; }
    void Signed(int8_t v) { out[pos++] = static_cast<uint8_t>(v); }
    void Word(uint16_t v) {
        // Low byte first: 300 (0x012C) is stored as 2C 01.
        out[pos++] = uint8_t(v & 0xFF);
        out[pos++] = uint8_t(v >> 8);
    }
    void Text(const std::string& s, size_t capacity) {
        size_t n = s.size() < capacity ? s.size() : capacity;
        out[pos] = uint8_t(n);
        for (size_t i = 0; i < n; ++i) out[pos + 1 + i] = static_cast<uint8_t>(s[i]);
        // Moves on by the full capacity, not by n, so a short text does not shift the fields
        // behind it.
        pos += capacity + 1;
    }
};

struct Decoder {
    // Only a reference, so the bytes must outlive the decoder.
    const ConfigBytes& in;
    size_t pos = 0;
    void Byte(uint8_t& v) { v = in[pos++]; }
    // The cast restores the sign: 0xFF on disk becomes an indent of -1.
    void Signed(int8_t& v) { v = static_cast<int8_t>(in[pos++]); }
    void Word(uint16_t& v) {
        v = uint16_t(in[pos] | (in[pos + 1] << 8));
        pos += 2;
    }
    void Text(std::string& s, size_t capacity) {
        // The length byte comes from the file, so it is limited here: a 200 in front of a Text[4]
        // marker yields 4 characters and does not run into the next field.
        size_t n = in[pos] < capacity ? in[pos] : capacity;
        s.assign(reinterpret_cast<const char*>(in.data()) + pos + 1, n);
        pos += capacity + 1;
    }
};

}  // namespace

ConfigRecord DefaultConfigRecord() {
    ConfigRecord r;
    r.hebrewRightMargin = 64;
    r.hebrewLeftMargin = 7;
    r.englishLeftMargin = 1;
    r.englishRightMargin = 75;
    r.reserved4 = 78;
    r.screenSaverMinutes = 1;
    r.reserved6 = 1;
    r.finalMemCharacter = 'O';
    r.hebrewMarginFiller = 0xFF;
    r.colorText = 0x03;
    r.colorStatusLines = 0x4E;
    r.colorHorizontalRuler = 0x04;
    r.colorTagline = 0x04;
    r.colorTearline = 0x0F;
    r.colorOrigin = 0x0F;
    r.colorQuote = 0x0E;
    r.tearline = "Quillmaster v@V";
    static constexpr struct {
        const char* marker;
        uint8_t attribute;
    } kEmphasis[kEmphasisCount] = {
        {"*", 0x0C},   {"_", 0x0A},    {"/", 0x0E},   {"#", 0x0F},   {"/*", 0x05},
        {"_*", 0x0B},  {"_/*", 0x0D},  {"/_", 0x06},  {"*#", 0x02},  {"/*#", 0x04},
        {"_*#", 0x01}, {"_/*#", 0x07}, {"/#", 0x14},  {"_/#", 0x1E}, {"_#", 0x1F},
    };
    for (size_t i = 0; i < kEmphasisCount; ++i) r.emphasis[i] = {kEmphasis[i].marker, kEmphasis[i].attribute};
    r.emphasisStopChars = " !\\\"$%&()+.,:;<=>@[\\]^`{|}~";
    // The Hebrew in these templates is in visual order, last letter first, and is held as CP862,
    // one byte a character, since the 50 of Text[50] counts bytes.
    r.importFileBegin = "───╢ @f :ץבוק תלחתה ╟───"_cp862;  // start of file: @f
    r.importFileEnd = "───╢  @f :ץבוק ףוס  ╟───"_cp862;  // end of file: @f
    r.startLine = 1;
    r.autosaveMinutes = 1;
    r.linesPerPage = 57;
    r.showHorizontalRuler = 1;
    r.showVerticalRuler = 1;
    r.colorVerticalRuler = 0x08;
    r.autoAlignment = 0;
    r.lockQuotedLines = 0;
    r.emphasisSpaceReplace = 1;
    r.englishIndent = 0;
    r.hebrewIndent = 0;
    r.nodelistDirectory = "C:\\Fd\\NodeList";
    r.importBlockBegin = "───╢ @f :ץבוקמ עטק תלחתה ╟───"_cp862;  // start of a block from file: @f
    r.importBlockEnd = "───╢  @f :ץבוקמ עטק ףוס  ╟───"_cp862;  // end of a block from file: @f
    r.encodedFileBegin = "───╢ @f :דדוקמ ץבוק תלחתה ╟───"_cp862;  // start of an encoded file: @f
    r.encodedFileEnd = "───╢  @f :דדוקמ ץבוק ףוס  ╟───"_cp862;  // end of an encoded file: @f
    r.goldedDirectory = "C:\\Fd\\GoldED";
    r.handwritingFont = 0;
    r.lastTableCharacter = 0;
    r.lineDrawingSet = 1;
    // One mark for each column, all "-", so a new record has no tab stops set.
    r.englishTabStops = std::string(kLineWidth, '-');
    r.hebrewTabStops = std::string(kLineWidth, '-');
    return r;
}

ConfigBytes EncodeConfigRecord(const ConfigRecord& record) {
    Encoder e;
    VisitLayout(e, record);
    // Catches a layout that no longer adds up: dropping a single Byte from VisitLayout would end
    // at 838 and throw.
    if (e.pos != kConfigRecordSize) throw RunError(201, "configuration layout");
    return e.out;
}

ConfigRecord DecodeConfigRecord(const ConfigBytes& bytes) {
    Decoder d{bytes};
    ConfigRecord r;
    VisitLayout(d, r);
    if (d.pos != kConfigRecordSize) throw RunError(201, "configuration layout");
    return r;
}

ConfigRecord ReadConfigRecord(const std::string& path) {
    const std::string p = ResolvePath(path);
    const std::string data = ReadFileStart(p, kConfigRecordSize);
    // A record cut short is a read past the end of the file.
    if (data.size() < kConfigRecordSize) throw RunError(100, "short configuration record in " + p);
    ConfigBytes bytes{};
    // Relies on ReadFileStart returning no more than the size asked for, as the array has room for
    // just that many bytes.
    std::copy(data.begin(), data.end(), bytes.begin());
    return DecodeConfigRecord(bytes);
}

void WriteConfigRecord(const std::string& path, const ConfigRecord& record) {
    // A record reached through a link (shared, or kept with the dotfiles) is
    // written where it lives; the link stays.
    std::string p = WriteTarget(ResolvePath(path));
    // Encoded before the write, so a layout error throws while the old file is still in place.
    ConfigBytes bytes = EncodeConfigRecord(record);
    int err = WriteFileAtomic(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // A nonzero result is an errno value, turned into the DOS number that RunError carries.
    if (err) throw RunError(DosErrorFromErrno(err, true), "cannot write " + p);
}

}  // namespace qm
