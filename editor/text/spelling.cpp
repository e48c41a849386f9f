/*
 * Finds the words in a line of CP862 text kept in visual order and looks them up in a Hebrew and
 * an English hunspell dictionary. LineWords drops lines and tokens that are not prose, then
 * TokenWords and AppendWord cut the rest into runs of one script and give them in reading order as
 * UTF-8; WordCells goes the other way for text put back into a line. A Speller opens its
 * dictionaries on a thread of its own. Calls that use them join that thread first, so only the
 * ready flag is polled under the mutex.
 */
#include "editor/text/spelling.h"

#include <dlfcn.h>
#include <hunspell/hunspell.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "editor/text/bidi_layout.h"
#include "platform/cp862.h"

namespace qm {

// libhunspell is loaded when a dictionary is first needed, not at start-up:
// it brings the shared C++ runtime with it, which doubles the editor's
// start-up time and memory for a feature many runs never use.
struct HunspellLibrary {
    void* handle = nullptr;
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_suggest) suggest = nullptr;
    decltype(&Hunspell_free_list) freeList = nullptr;
    decltype(&Hunspell_add) add = nullptr;

    static std::shared_ptr<HunspellLibrary> Load() {
        auto lib = std::make_shared<HunspellLibrary>();
        for (const char* name : {"libhunspell-1.7.so.0", "libhunspell-1.6.so.0", "libhunspell.so"})
            // Kept loaded to the end: unloading saves nothing worth the risk of
            // a dictionary outliving it.
            if ((lib->handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))) break;
        if (!lib->handle) return nullptr;
        // The cast takes its type from the field, which has it from hunspell's header. A symbol
        // that is not found leaves a null pointer for the check below.
        auto get = [&](auto& f, const char* symbol) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib->handle, symbol)); };
        get(lib->create, "Hunspell_create");
        get(lib->destroy, "Hunspell_destroy");
        get(lib->spell, "Hunspell_spell");
        get(lib->suggest, "Hunspell_suggest");
        get(lib->freeList, "Hunspell_free_list");
        get(lib->add, "Hunspell_add");
        // All or nothing: Dictionary calls these pointers without testing them.
        if (!lib->create || !lib->destroy || !lib->spell || !lib->suggest || !lib->freeList || !lib->add) return nullptr;
        return lib;
    }
};

// One dictionary of the library.
class Dictionary {
public:
    // Takes over h, which the destructor gives back through lib_. Holding the library by shared
    // pointer keeps the function table alive until that last call.
    Dictionary(std::shared_ptr<HunspellLibrary> lib, Hunhandle* h) : lib_(std::move(lib)), h_(h) {}
    ~Dictionary() { lib_->destroy(h_); }
    // A copy would destroy the same handle twice.
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    bool Spell(const std::string& w) { return lib_->spell(h_, w.c_str()) != 0; }
    std::vector<std::string> Suggest(const std::string& w) {
        char** list = nullptr;
        const int n = lib_->suggest(h_, &list, w.c_str());
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(list[i]);
        // The list is hunspell's memory and goes back to it, after the strings have been copied
        // out.
        if (list) lib_->freeList(h_, &list, n);
        return out;
    }
    void Add(const std::string& w) { lib_->add(h_, w.c_str()); }

private:
    std::shared_ptr<HunspellLibrary> lib_;
    Hunhandle* h_;
};

namespace {

bool IsHebrewLetter(uint8_t b) { return b >= 0x80 && b <= 0x9A; }
bool IsLatinLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsBlankCell(uint8_t b) { return b == ' ' || b == 0xFF || b == 0; }

// The text of a marker line up to its first "@" field, trimmed.
std::string MarkerPrefix(std::string_view marker) {
    // Without an "@" find gives npos and the whole marker is taken. "begin 644 @F" gives "begin
    // 644"; a marker that starts with its field gives an empty prefix.
    std::string s(marker.substr(0, marker.find('@')));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t lead = s.find_first_not_of(' ');
    return lead == std::string::npos ? std::string() : s.substr(lead);
}

// A line of uuencode's data: its first character gives the byte count, and
// the rest is exactly as long as that count needs.
bool IsEncodedData(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (uint8_t(c) < 0x20 || uint8_t(c) > 0x60) return false;
    if (text == "`") return true;
    int bytes = (uint8_t(text[0]) - 0x20) & 0x3F;
    // Three bytes travel as four characters. A first character "M" (4Dh) means 45 bytes, so 15
    // groups, 60 characters and a length of 61; one more character at the end is also accepted.
    size_t length = 1 + size_t((bytes + 2) / 3) * 4;
    return bytes > 0 && (text.size() == length || text.size() == length + 1);
}

std::string Trimmed(std::string_view line) {
    size_t a = 0, b = line.size();
    while (a < b && IsBlankCell(uint8_t(line[a]))) ++a;
    while (b > a && IsBlankCell(uint8_t(line[b - 1]))) --b;
    return std::string(line.substr(a, b - a));
}

bool CaseFreeStart(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(uint8_t(s[i])) != std::tolower(uint8_t(prefix[i]))) return false;
    return true;
}

// A token that names a place rather than saying a word.
bool IsAddressOrNumber(std::string_view token) {
    // One digit anywhere rules out the whole token.
    for (char c : token)
        if (c >= '0' && c <= '9') return true;
    if (token.find('@') != std::string_view::npos) return true;
    if (token.find("://") != std::string_view::npos) return true;
    // Visual order keeps Latin runs as typed, so "www." stands at the start
    // of a Latin token (a Hebrew line's punctuation may stand before it).
    size_t start = 0;
    while (start < token.size() && !IsLatinLetter(uint8_t(token[start]))) ++start;
    return CaseFreeStart(token.substr(start), "www.");
}

// Takes 0-based inclusive bounds, trims what is not a letter of the run's script from both ends,
// and adds nothing when fewer than two cells are left.
void AppendWord(std::vector<SpellWord>& out, std::string_view line, int from, int to, bool hebrew,
                uint8_t finalMem) {
    // Punctuation inside a Hebrew run (geresh, gershayim) stays only between letters.
    auto letter = [&](int i) {
        uint8_t b = uint8_t(line[size_t(i)]);
        return hebrew ? IsHebrewLetter(b) || (finalMem && b == finalMem) : IsLatinLetter(b);
    };
    while (from <= to && !letter(from)) ++from;
    while (to >= from && !letter(to)) --to;
    if (to - from + 1 < 2) return;
    SpellWord w;
    w.first = from + 1;
    w.last = to + 1;
    w.hebrew = hebrew;
    if (hebrew) {
        // Visual order puts the first letter of a Hebrew word in its rightmost cell, so reading
        // from the right end gives logical order.
        for (int i = to; i >= from; --i) {
            uint8_t b = uint8_t(line[size_t(i)]);
            char32_t cp = (finalMem && b == finalMem) ? U'\u05DD' : kCp862ToUnicode[b];
            AppendUtf8(w.word, cp);
        }
    } else {
        w.word = std::string(line.substr(size_t(from), size_t(to - from + 1)));
    }
    out.push_back(std::move(w));
}

// The letter runs of one blank-separated token, split where the script
// changes or a hyphen stands.
void TokenWords(std::vector<SpellWord>& out, std::string_view line, int from, int to, uint8_t finalMem) {
    auto kind = [&](int i) -> int {  // 1 Hebrew, 2 Latin, 3 joins a word, 0 breaks it
        uint8_t b = uint8_t(line[size_t(i)]);
        if (IsHebrewLetter(b)) return 1;
        if (finalMem && b == finalMem) {
            // The stand-in letter is Hebrew beside a Hebrew letter.
            bool left = i > from && IsHebrewLetter(uint8_t(line[size_t(i - 1)]));
            bool right = i < to && IsHebrewLetter(uint8_t(line[size_t(i + 1)]));
            if (left || right) return 1;
        }
        if (IsLatinLetter(b)) return 2;
        if (b == '\'' || b == '"') return 3;
        return 0;
    };
    int i = from;
    while (i <= to) {
        int k = kind(i);
        if (k == 0 || k == 3) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 <= to) {
            int n = kind(j + 1);
            if (n == k) {
                // A quote mark is taken in only together with a letter of the same script right
                // after it: "don't" stays one run, while two marks in a row end it.
                ++j;
            } else if (n == 3 && j + 2 <= to && kind(j + 2) == k) {
                j += 2;
            } else {
                break;
            }
        }
        AppendWord(out, line, i, j, k == 1, finalMem);
        i = j + 1;
    }
}

}  // namespace

SpellLineRules SpellRulesOf(const ConfigRecord& config) {
    return {config.finalMemCharacter, config.encodedFileBegin, config.encodedFileEnd};
}

bool IsUncheckedLine(std::string_view line, const SpellLineRules& rules) {
    // Tested on the untrimmed line because the limit counts columns: a ">" in column 8 is ordinary
    // text.
    if (line.substr(0, std::min<size_t>(line.size(), 7)).find('>') != std::string_view::npos) return true;
    std::string text = Trimmed(line);
    if (text.empty()) return true;
    if (text[0] == '\x01' || line.find('\x01') != std::string_view::npos) return true;
    if (text.starts_with("---")) return true;
    if (text.find(" * Origin:") != std::string::npos || text.starts_with("* Origin:")) return true;
    if (text.starts_with("SEEN-BY:")) return true;
    if (IsEncodedData(text)) return true;
    // The octal digit of the file mode tells "begin 644 name" from prose such as "begin with".
    if (text.starts_with("begin ") && text.size() > 6 && text[6] >= '0' && text[6] <= '7') return true;
    if (text == "end") return true;
    for (const std::string* m : {&rules.encodedBegin, &rules.encodedEnd}) {
        std::string prefix = MarkerPrefix(*m);
        // Every string starts with an empty prefix, so an unset marker has to be skipped or no
        // line would be checked.
        if (!prefix.empty() && text.starts_with(prefix)) return true;
    }
    return false;
}

std::vector<SpellWord> LineWords(std::string_view line, const SpellLineRules& rules) {
    std::vector<SpellWord> out;
    if (IsUncheckedLine(line, rules)) return out;
    int n = int(line.size());
    int i = 0;
    while (i < n) {
        while (i < n && IsBlankCell(uint8_t(line[size_t(i)]))) ++i;
        int j = i;
        while (j < n && !IsBlankCell(uint8_t(line[size_t(j)]))) ++j;
        // The token is judged whole, before it is split; otherwise the parts of an e-mail address
        // would pass as words.
        if (j > i && !IsAddressOrNumber(line.substr(size_t(i), size_t(j - i))))
            TokenWords(out, line, i, j - 1, rules.finalMem);
        i = j;
    }
    return out;
}

std::string WordCells(std::string_view word, bool hebrew, uint8_t finalMem) {
    std::string cells;
    for (char32_t cp : DecodeUtf8(word)) {
        int c = cp == U'\u05DD' && finalMem ? finalMem : UnicodeToCp862(cp);
        // One character that cannot be stored voids the whole word, so the result is never a
        // partial one.
        if (c < 0x20) return {};
        cells += char(c);
    }
    if (hebrew) std::reverse(cells.begin(), cells.end());
    return cells;
}

std::vector<std::string> DictionaryFolders(const char* dicpath) {
    std::vector<std::string> folders;
    if (dicpath) {
        std::string s = dicpath;
        size_t at = 0;
        // The "<=" lets a colon at the end give one last empty part, which is skipped like the one
        // in "a::b".
        while (at <= s.size()) {
            size_t colon = s.find(':', at);
            std::string part = s.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            if (!part.empty()) folders.push_back(part);
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
    }
    // These come last, and Open takes the first folder that has the files, so a dictionary in
    // $DICPATH wins.
    for (const char* f : {"/usr/share/hunspell", "/usr/local/share/hunspell", "/usr/share/myspell",
                          "/usr/share/myspell/dicts"})
        folders.push_back(f);
    return folders;
}

Speller::Speller(Options options) : options_(std::move(options)) {
    // Started in the body, not the initialiser list: opener_ is declared before mutex_ and ready_,
    // which Open uses and which must be constructed first.
    opener_ = std::thread([this] { Open(); });
}

Speller::~Speller() {
    // Open works on this object, and destroying a thread that is still joinable ends the program.
    if (opener_.joinable()) opener_.join();
}

void Speller::Open() {
    auto open = [&](const std::string& name, bool hebrew) -> std::unique_ptr<Dictionary> {
        for (const std::string& folder : options_.folders) {
            std::string base = folder + "/" + name;
            // A folder with only one of the two files is passed over and the search goes on.
            if (access((base + ".aff").c_str(), R_OK) != 0 || access((base + ".dic").c_str(), R_OK) != 0) continue;
            // Loading is tried once, and only after dictionary files were found. With no such
            // files noLibrary_ stays false, although both dictionaries are missing.
            if (!library_ && !noLibrary_) {
                library_ = HunspellLibrary::Load();
                noLibrary_ = !library_;
            }
            if (!library_) return nullptr;
            Hunhandle* h = library_->create((base + ".aff").c_str(), (base + ".dic").c_str());
            if (!h) return nullptr;
            auto d = std::make_unique<Dictionary>(library_, h);
            // An empty file name fails to open, so without a personal directory the loop does not
            // run.
            std::ifstream personal(PersonalFile(hebrew));
            for (std::string w; std::getline(personal, w);) {
                if (!w.empty() && w.back() == '\r') w.pop_back();
                if (!w.empty()) d->Add(w);
            }
            return d;
        }
        return nullptr;
    };
    auto he = open(options_.hebrewName, true);
    auto en = open(options_.englishName, false);
    // The slow reading is done by now; the lock covers only the hand-over, so Ready never waits
    // for a dictionary to load.
    std::lock_guard<std::mutex> lock(mutex_);
    hebrew_ = std::move(he);
    english_ = std::move(en);
    if (!hebrew_) missing_.push_back(options_.hebrewName);
    if (!english_) missing_.push_back(options_.englishName);
    ready_ = true;
}

bool Speller::Ready() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

void Speller::Wait() {
    // After the first join the thread is no longer joinable and later calls return at once.
    // Neither this nor the cache is locked, so the calls that come here belong on one thread.
    if (opener_.joinable()) opener_.join();
}

std::string Speller::PersonalFile(bool hebrew) const {
    if (options_.personalDirectory.empty()) return {};
    return options_.personalDirectory + (hebrew ? "spelling-he.txt" : "spelling-en.txt");
}

bool Speller::Known(const SpellWord& w) {
    Wait();
    // The language letter keeps equal spellings of the two languages apart. Ignored words are
    // looked up before the cache, so Ignore works even after a word was cached as unknown.
    std::string key = (w.hebrew ? "h" : "e") + w.word;
    if (ignored_.count(key)) return true;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    Dictionary* h = For(w.hebrew);
    bool known = !h || h->Spell(w.word);
    cache_.emplace(key, known);
    return known;
}

std::vector<std::string> Speller::Suggest(const SpellWord& w, size_t most) {
    Wait();
    Dictionary* h = For(w.hebrew);
    if (!h) return {};
    std::vector<std::string> s = h->Suggest(w.word);
    if (s.size() > most) s.resize(most);
    return s;
}

bool Speller::AddPersonal(const SpellWord& w) {
    Wait();
    if (Dictionary* h = For(w.hebrew)) h->Add(w.word);
    // Assigned, not emplaced, because emplace would keep an earlier "unknown" answer.
    cache_[(w.hebrew ? "h" : "e") + w.word] = true;
    std::string file = PersonalFile(w.hebrew);
    // False means the word was not saved; it still counts as known for the rest of the run.
    if (file.empty()) return false;
    std::ofstream out(file, std::ios::app);
    out << w.word << '\n';
    // Flushed before the state is read, so that a failed write shows in the result.
    out.flush();
    return bool(out);
}

// Needs no Wait, since Open does not touch ignored_.
void Speller::Ignore(const SpellWord& w) { ignored_.insert((w.hebrew ? "h" : "e") + w.word); }

std::vector<std::string> Speller::Missing() {
    Wait();
    return missing_;
}

bool Speller::LibraryMissing() {
    Wait();
    return noLibrary_;
}

}  // namespace qm
