// What search and replace and file import keep between keys. The block
// bounds belong to the line store (LineStoreState).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

// How the message file's bytes are read: from what they look like, or as a
// command-line switch says.
enum class FileEncoding { Detect, Utf8, Cp862 };

// A paragraph's key is its visual lines joined, an emphasis blank (FFh) read
// as a blank: the view puts those in as it draws, and they change no text.
inline void AppendToParagraphKey(std::string& key, std::string_view line) {
    const size_t at = key.size();
    key += line;
    if (line.find(char(0xFF)) != std::string_view::npos) std::replace(key.begin() + long(at), key.end(), char(0xFF), ' ');
}

// Each paragraph of a UTF-8 file as loaded: its key (its visual lines, each
// 80 cells, joined, an emphasis blank FFh read as a blank) and its file
// line(s). All bytes stand in one buffer, the entries in one vector and the
// keys in an open table of them, so that a load takes no allocation of its
// own per paragraph. The paragraphs of one key are chained in the order
// they were added.
class Utf8Originals {
public:
    static constexpr size_t npos = size_t(-1);
    // The first paragraph of a key, npos where no paragraph has it.
    struct Group {
        size_t first = npos;
        explicit operator bool() const { return first != npos; }
    };

    void clear() {
        bytes_.clear();
        entries_.clear();
        std::fill(slots_.begin(), slots_.end(), uint32_t(0));
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // Room for this many more paragraphs and bytes (keys and texts).
    void reserve(size_t paragraphs, size_t bytes) {
        entries_.reserve(entries_.size() + paragraphs);
        bytes_.reserve(bytes_.size() + bytes);
        Rehash(entries_.size() + paragraphs);
    }
    // Remembers a paragraph after those of its key; its key is returned,
    // good until the next add.
    std::string_view Add(const std::vector<std::string>& lines, std::string_view text) {
        return Add(lines, [](const std::string& l) -> std::string_view { return l; }, text);
    }
    // The same for lines of another kind, `cells(line)` giving each one's cells.
    template <class Lines, class Cells>
    std::string_view Add(const Lines& lines, Cells cells, std::string_view text) {
        const size_t at = bytes_.size();
        for (const auto& l : lines) bytes_ += cells(l);
        const size_t keyLength = bytes_.size() - at;
        bool blanks = false;  // emphasis blanks, as AppendToParagraphKey reads them
        size_t hash = Hash(std::string_view(bytes_).substr(at), blanks);
        if (blanks) {
            std::replace(bytes_.begin() + long(at), bytes_.end(), char(0xFF), ' ');
            hash = Hash(std::string_view(bytes_).substr(at), blanks);
        }
        bytes_ += text;
        const std::string_view key(bytes_.data() + at, keyLength);
        Rehash(entries_.size() + 1);
        const size_t index = entries_.size();
        entries_.push_back({hash, at, uint32_t(keyLength), uint32_t(text.size()), npos, index});
        uint32_t& slot = slots_[Probe(hash, key)];
        if (slot == 0) {
            slot = uint32_t(index + 1);
        } else {
            Entry& head = entries_[slot - 1];
            entries_[head.last].next = index;
            head.last = index;
        }
        return key;
    }
    Group Find(std::string_view key) const {
        if (slots_.empty()) return {};
        bool blanks = false;
        const uint32_t slot = slots_[Probe(Hash(key, blanks), key)];
        return slot ? Group{slot - 1} : Group{};
    }
    // The paragraph after `entry` with its key, npos after the last.
    size_t Next(size_t entry) const { return entries_[entry].next; }
    // The file line(s) of a paragraph.
    std::string_view Text(size_t entry) const {
        const Entry& e = entries_[entry];
        return std::string_view(bytes_).substr(e.at + e.keyLength, e.textLength);
    }

private:
    static uint64_t Word(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    // A key's hash, eight bytes at a time (a key is whole lines of 80
    // cells); `blanks` is set where it holds an FFh.
    static size_t Hash(std::string_view key, bool& blanks) {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        uint64_t h = key.size() * 0x9E3779B97F4A7C15ull, ff = 0;
        size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            const uint64_t w = Word(key.data() + i);
            ff |= (~w - kOnes) & w & kHighs;  // a byte FFh (or more after one)
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        }
        for (; i < key.size(); ++i) {
            ff |= uint8_t(key[i]) == 0xFF;
            h = (h ^ uint8_t(key[i])) * 0xFF51AFD7ED558CCDull;
        }
        blanks = ff != 0;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return size_t(h ^ (h >> 33));
    }
    struct Entry {
        size_t hash;
        size_t at;  // the key's first byte in bytes_, its text just after it
        uint32_t keyLength, textLength;
        size_t next;  // the next paragraph of the key
        size_t last;  // on a key's first paragraph: its last
    };
    std::string_view KeyOf(const Entry& e) const { return std::string_view(bytes_).substr(e.at, e.keyLength); }
    // The slot of the key, or the empty one where it would go.
    size_t Probe(size_t hash, std::string_view key) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t s = slots_[i];
            if (s == 0) return i;
            const Entry& e = entries_[s - 1];
            if (e.hash == hash && KeyOf(e) == key) return i;
        }
    }
    // At least twice as many slots as paragraphs, so that probes stay short.
    void Rehash(size_t paragraphs) {
        if (paragraphs * 2 <= slots_.size()) return;
        size_t n = 16;
        while (n < paragraphs * 2) n *= 2;
        std::vector<uint32_t> old(n, 0);
        old.swap(slots_);
        for (const uint32_t s : old) {
            if (s == 0) continue;
            const size_t mask = n - 1;
            size_t i = entries_[s - 1].hash & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::string bytes_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // a key's first paragraph + 1, 0 for none
};

// A UTF-8 file in logical order, laid out on the visual lines.
struct Utf8FileState {
    FileEncoding encodingSwitch = FileEncoding::Detect;  // --utf8 / --cp862
    bool utf8File = false;  // the message file is read and written as UTF-8
    // The paragraphs as loaded, so that a paragraph the user left alone is
    // written back byte for byte; equal paragraphs are taken in order.
    Utf8Originals utf8Originals;
    // Paragraphs holding characters the screen shows by a marker: kept as
    // they are, never edited here.
    std::unordered_set<std::string> utf8Kept;
};

struct DocumentState : Utf8FileState {
    std::string searchText;      // the last text searched for (up to 75 characters)
    std::string replaceText;     // the last replacement (up to 75 characters)
    std::string lastImportName;  // the name last given to F3, Ctrl+L or Alt+V (kept whole)
};

}  // namespace qm
