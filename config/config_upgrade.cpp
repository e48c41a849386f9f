#include "config/config_upgrade.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/config_record.h"
#include "common/files.h"
#include "common/run_error.h"

namespace qm {

namespace {

using Bytes = std::vector<uint8_t>;

struct TextField {
    size_t offset;
    size_t capacity;
};

// The Text fields of each layout (before step 8 widened the tearline, and after).
std::vector<TextField> TextsOfLayout(size_t size) {
    std::vector<TextField> t;
    if (size == 32) return {{6, 25}};
    bool wide = size >= 674;
    size_t shift = wide ? 5 : 0;
    t.push_back({9, 61});
    t.push_back({78, wide ? 55u : 50u});
    if (size >= 374) {
        for (size_t i = 0; i < 15; ++i) t.push_back({129 + shift + 6 * i, 4});
        for (size_t off : {219, 270, 321}) t.push_back({off + shift, 50});
    }
    if (size >= 629) {
        t.push_back({384 + shift, 40});
        for (size_t off : {425, 476, 527, 578}) t.push_back({off + shift, 50});
    }
    if (size >= 674) t.push_back({634, 39});
    if (size >= 839) {
        t.push_back({677, kLineWidth});
        t.push_back({758, kLineWidth});
    }
    return t;
}

// Writes a text into a field: length byte (cut to the capacity), the
// characters, zeros behind them.
void PutText(Bytes& to, TextField f, std::string_view s) {
    size_t n = std::min(s.size(), f.capacity);
    to[f.offset] = uint8_t(n);
    std::fill(to.begin() + long(f.offset) + 1, to.begin() + long(f.offset + 1 + f.capacity), uint8_t(0));
    std::copy(s.begin(), s.begin() + long(n), to.begin() + long(f.offset) + 1);
}

// A text carried from one field to another of at least its capacity; a length
// byte beyond the old capacity is taken as that capacity.
void CarryText(const Bytes& from, TextField src, Bytes& to, TextField dst) {
    size_t n = std::min<size_t>(from[src.offset], src.capacity);
    PutText(to, dst, std::string_view(reinterpret_cast<const char*>(from.data()) + src.offset + 1, n));
}

// The new record with every byte of the old one in the same place, texts
// carried as texts; the reserved bytes, which no step carries, get the
// values a new record has.
Bytes CarryAll(const Bytes& old, size_t newSize) {
    Bytes out(newSize, 0);
    std::copy(old.begin(), old.end(), out.begin());
    for (TextField f : TextsOfLayout(old.size())) CarryText(old, f, out, f);
    out[4] = 78;
    out[6] = 1;
    return out;
}

void PutWord(Bytes& to, size_t off, uint16_t v) {
    to[off] = uint8_t(v & 0xFF);
    to[off + 1] = uint8_t(v >> 8);
}

// Bytes [from, to) of a new record with all defaults.
void PutDefaults(Bytes& out, size_t at, size_t from, size_t to) {
    static const ConfigBytes defaults = EncodeConfigRecord(DefaultConfigRecord());
    std::copy(defaults.begin() + long(from), defaults.begin() + long(to), out.begin() + long(at));
}

// The stop list of the older layouts: the present default without the comma.
constexpr std::string_view kOldStopChars = " !\\\"$%&()+.:;<=>@[\\]^`{|}~";

Bytes Step1(const Bytes& old) {  // 32 -> 129
    Bytes out(129, 0);
    std::copy(old.begin(), old.begin() + 4, out.begin());
    out[7] = old[4];
    out[8] = old[5];
    CarryText(old, {6, 25}, out, {9, 61});
    const uint8_t colours[7] = {0x03, 0x4E, 0x04, 0x04, 0x0F, 0x0F, 0x0E};
    std::copy(colours, colours + 7, out.begin() + 71);
    PutText(out, {78, 50}, "Quillmaster v@V");
    out[4] = 78;
    out[6] = 1;
    return out;
}

Bytes Step2(const Bytes& old) {  // 129 -> 374
    Bytes out = CarryAll(old, 374);
    out[5] = 1;
    PutDefaults(out, 129, 134, 224);  // the fifteen emphasis entries
    PutText(out, {219, 50}, kOldStopChars);
    PutDefaults(out, 270, 275, 377);  // import-file markers
    PutWord(out, 372, 1);
    return out;
}

Bytes Step3(const Bytes& old) {  // 374 -> 376
    Bytes out = CarryAll(old, 376);
    out[5] = 1;
    out[374] = 1;
    out[375] = 55;
    return out;
}

Bytes Step4(const Bytes& old) {  // 376 -> 379
    Bytes out = CarryAll(old, 379);
    out[375] = 55;
    out[376] = 1;
    out[377] = 1;
    out[378] = 0x08;
    return out;
}

Bytes Step5(const Bytes& old) {  // 379 -> 380
    Bytes out = CarryAll(old, 380);
    out[379] = 0;
    return out;
}

Bytes Step6(const Bytes& old) {  // 380 -> 384
    Bytes out = CarryAll(old, 384);
    out[380] = 0;
    out[381] = 1;
    out[382] = 0;
    out[383] = 0;
    return out;
}

Bytes Step7(const Bytes& old) {  // 384 -> 629
    Bytes out = CarryAll(old, 629);
    PutDefaults(out, 384, 389, 634);  // nodelist directory and the four markers
    return out;
}

Bytes Step8(const Bytes& old) {  // 629 -> 674: the tearline widened
    Bytes out(674, 0);
    std::copy(old.begin(), old.begin() + 78, out.begin());
    CarryText(old, {9, 61}, out, {9, 61});
    CarryText(old, {78, 50}, out, {78, 55});
    std::copy(old.begin() + 129, old.end(), out.begin() + 134);
    for (TextField f : TextsOfLayout(629))
        if (f.offset >= 129) CarryText(old, f, out, {f.offset + 5, f.capacity});
    PutDefaults(out, 634, 634, 674);  // GoldED directory
    out[4] = 78;
    out[6] = 1;
    return out;
}

Bytes Step9(const Bytes& old) {  // 674 -> 839
    Bytes out = CarryAll(old, 839);
    PutDefaults(out, 674, 674, 839);  // font, table character, drawing set, tab maps
    return out;
}

Bytes ReadRecordBytes(const std::string& path, size_t size) {
    const std::string data = ReadFileStart(path, size);
    if (data.size() < size) throw RunError(100, "configuration record cut short in " + path);
    return Bytes(data.begin(), data.end());
}

void WriteRecordBytes(const std::string& path, const Bytes& bytes) {
    int err = WriteFileAtomic(WriteTarget(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (err) throw RunError(DosErrorFromErrno(err, true), "cannot write " + path);
}

}  // namespace

int RecogniseConfigLayout(const std::string& path) {
    long long size = FileSize(ResolvePath(path));
    for (size_t i = 0; i < kConfigLayoutSizes.size(); ++i)
        if (size == static_cast<long long>(kConfigLayoutSizes[i])) return int(i);
    return -1;
}

std::vector<uint8_t> UpgradeConfigStep(int step, const std::vector<uint8_t>& old) {
    if (step < 1 || step > 9 || old.size() != kConfigLayoutSizes[size_t(step - 1)])
        throw RunError(201, "configuration upgrade step " + std::to_string(step));
    switch (step) {
        case 1: return Step1(old);
        case 2: return Step2(old);
        case 3: return Step3(old);
        case 4: return Step4(old);
        case 5: return Step5(old);
        case 6: return Step6(old);
        case 7: return Step7(old);
        case 8: return Step8(old);
        default: return Step9(old);
    }
}

void UpgradeConfig(const std::string& path) {
    std::string p = ResolvePath(path);
    int layout = RecogniseConfigLayout(p);
    if (layout == int(kConfigLayoutSizes.size()) - 1) return;
    if (layout < 0) {
        WriteConfigRecord(p, DefaultConfigRecord());
        return;
    }
    for (int step = layout + 1; step <= 9; ++step) {
        Bytes old = ReadRecordBytes(p, kConfigLayoutSizes[size_t(step - 1)]);
        WriteRecordBytes(p, UpgradeConfigStep(step, old));
    }
}

}  // namespace qm
