// Conversion of configuration files written in the record's older layouts.
// A layout is known by the file's size alone; each step turns one layout
// into the next and the file passes through every intermediate size on disk,
// so a conversion that stops half-way resumes from there next time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The record's sizes, oldest first; the last is the present 839-byte layout.
inline constexpr std::array<size_t, 10> kConfigLayoutSizes = {32, 129, 374, 376, 379, 380, 384, 629, 674, 839};

// Takes the size of the file: the index into kConfigLayoutSizes of its
// layout, or -1 when the file is missing or its size is none of them.
int RecogniseConfigLayout(const std::string& path);

// Step 1..9: the record of layout step-1 (kConfigLayoutSizes[step-1] bytes)
// rebuilt as a record of the next layout. A record of the wrong size, or a
// step outside 1..9, is RunError 201.
std::vector<uint8_t> UpgradeConfigStep(int step, const std::vector<uint8_t>& old);

// Brings the file to the present layout in place: an older layout through
// every later step (each read, converted and written whole), 839 bytes left
// alone, any other size (or no file) replaced by the default record.
// Input/output failures are RunError with the DOS number.
void UpgradeConfig(const std::string& path);

}  // namespace qm
