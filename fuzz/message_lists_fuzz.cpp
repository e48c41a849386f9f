// Any bytes as a nodelist, a pointlist, an area list, a template and a
// message: the readers keep their field limits, the list order is a
// permutation, and the merge keeps every message line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/screen.h"
#include "editor/message/carbon_copies.h"
#include "editor/message/cross_post.h"
#include "editor/message/organiser.h"
#include "editor/message/templates.h"
#include "editor/message/uuencode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(text);

    std::vector<Person> people;
    ReadNodelist(lines, people);
    ReadPointlist(lines, people);
    std::vector<std::string> names;
    for (const Person& p : people) {
        if (p.name.size() > 36 || p.address.size() > 20 || CarbonCopyRow(p).size() != 57) abort();
        names.push_back(p.name);
    }
    std::vector<size_t> order = InsertionOrder(names);
    std::vector<bool> seen(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (order[k] >= order.size() || seen[order[k]]) abort();
        seen[order[k]] = true;
        if (k > 0 && names[order[k]] < names[order[k - 1]]) abort();
    }
    for (const std::string& l : lines) {
        Area a = ParseAreaLine(l);
        if (a.tag.size() > 40 || a.description.size() > 40 || CrossPostRow(a).size() != 66) abort();
    }

    // The first half as the template, the rest as the message.
    const std::vector<std::string> tpl(lines.begin(), lines.begin() + long(lines.size() / 2));
    const std::vector<std::string> message(lines.begin() + long(lines.size() / 2), lines.end());
    MergedTemplate m = MergeTemplate(tpl, &message, [](const std::string&) { return std::vector<std::string>{}; });
    size_t messageSlots = 0;
    for (const std::string& t : tpl)
        if (UpperCase(t) == "@MESSAGE") ++messageSlots;
    if (m.lines.size() < messageSlots * message.size()) abort();

    const std::vector<std::string> encoded = UUEncodeLines(text, "f");
    if (encoded.size() != (size + 44) / 45 + 3) abort();
    return 0;
}
