// The configuration record QMaster.Cfg: one fixed 839-byte record shared by
// the editor and the configuration program, always read and written whole.
// In memory the fields are plain members; Text[n] fields are std::string of
// CP862 bytes (at most n of them), words little-endian on disk.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/line_width.h"

namespace qm {

inline constexpr size_t kConfigRecordSize = 839;
inline constexpr const char* kConfigFileName = "QMaster.Cfg";
inline constexpr size_t kEmphasisCount = 15;  // emphases the record holds

// One emphasis: text between `marker` and the marker reversed is shown in
// `attribute`. On disk Text[4] then the attribute byte (6 bytes).
struct EmphasisEntry {
    std::string marker;  // Text[4]
    uint8_t attribute = 0;
    bool operator==(const EmphasisEntry&) const = default;
};

struct ConfigRecord {
    // Offsets on disk in the comments.
    uint8_t hebrewRightMargin = 0;     // 0   column where Hebrew lines begin
    uint8_t hebrewLeftMargin = 0;      // 1
    uint8_t englishLeftMargin = 0;     // 2   column where English lines begin
    uint8_t englishRightMargin = 0;    // 3
    uint8_t reserved4 = 0;             // 4   read by nobody
    uint8_t screenSaverMinutes = 0;    // 5   0 = never
    uint8_t reserved6 = 0;             // 6   read by nobody
    uint8_t finalMemCharacter = 0;     // 7   stands in the text for final mem (0x8D)
    uint8_t hebrewMarginFiller = 0;    // 8   replaces the leading blank of Hebrew lines
    std::string externalCommand;       // 9   Text[61], "@F" = the edited file
    uint8_t colorText = 0;             // 71
    uint8_t colorStatusLines = 0;      // 72
    uint8_t colorHorizontalRuler = 0;  // 73
    uint8_t colorTagline = 0;          // 74
    uint8_t colorTearline = 0;         // 75
    uint8_t colorOrigin = 0;           // 76
    uint8_t colorQuote = 0;            // 77
    std::string tearline;              // 78  Text[55], "@V" = version; empty = keep
    std::array<EmphasisEntry, kEmphasisCount> emphasis{};  // 134 15 x 6 bytes
    std::string emphasisStopChars;     // 224 Text[50]
    std::string importFileBegin;       // 275 Text[50], "@f" = file name
    std::string importFileEnd;         // 326 Text[50]
    uint16_t startLine = 0;            // 377 word
    uint8_t autosaveMinutes = 0;       // 379 0 = no autosave
    uint8_t linesPerPage = 0;          // 380 0 = continuous printing
    uint8_t showHorizontalRuler = 0;   // 381 switch
    uint8_t showVerticalRuler = 0;     // 382 switch
    uint8_t colorVerticalRuler = 0;    // 383
    uint8_t autoAlignment = 0;         // 384 switch
    uint8_t lockQuotedLines = 0;       // 385 switch
    uint8_t emphasisSpaceReplace = 0;  // 386 switch
    int8_t englishIndent = 0;          // 387 signed
    int8_t hebrewIndent = 0;           // 388 signed
    std::string nodelistDirectory;     // 389 Text[40]
    std::string importBlockBegin;      // 430 Text[50]
    std::string importBlockEnd;        // 481 Text[50]
    std::string encodedFileBegin;      // 532 Text[50]
    std::string encodedFileEnd;        // 583 Text[50]
    std::string goldedDirectory;       // 634 Text[39]
    uint8_t handwritingFont = 0;       // 674 switch
    uint8_t lastTableCharacter = 0;    // 675
    uint8_t lineDrawingSet = 0;        // 676 1..8
    std::string englishTabStops;       // 677 Text[80], "+" stop, "-" none
    std::string hebrewTabStops;        // 758 Text[80]

    bool operator==(const ConfigRecord&) const = default;
};

using ConfigBytes = std::array<uint8_t, kConfigRecordSize>;

// Every field at its default, as a new QMaster.Cfg gets it.
ConfigRecord DefaultConfigRecord();

// Exact disk layout. Texts longer than their capacity are cut to it; the
// bytes behind a text's length are written as zeros.
ConfigBytes EncodeConfigRecord(const ConfigRecord& record);
// A length byte beyond a text's capacity is taken as the capacity.
ConfigRecord DecodeConfigRecord(const ConfigBytes& bytes);

// Reads the first 839 bytes of the file. A file that cannot be opened or
// read, or is shorter than a record, throws RunError with the DOS number.
ConfigRecord ReadConfigRecord(const std::string& path);
// Replaces the file with the whole record (atomically; through a symbolic
// link, its target); RunError on failure.
void WriteConfigRecord(const std::string& path, const ConfigRecord& record);

}  // namespace qm
