// Ctrl+N: netmail carbon copies picked from the private nodelist and
// pointlist, inserted as "CC: name  address" lines.
#pragma once
#include <string>
#include <vector>

namespace qm {

struct Person {
    std::string name;     // "_" turned into blanks, up to 36 characters
    std::string address;  // zone:net/node or boss.point, up to 20
};

// Field k (1-based) of a comma-separated line; the last one runs to the end.
std::string ListField(const std::string& line, int k);

// Systems of a FidoNet nodelist (ZONE, REGION, HOST set the address; HUB and
// ordinary nodes are people); comments and other keywords are skipped.
void ReadNodelist(const std::vector<std::string>& lines, std::vector<Person>& out);
// Points of a Boss pointlist.
void ReadPointlist(const std::vector<std::string>& lines, std::vector<Person>& out);

// "CC: " name "  " address.
std::string CarbonCopyLine(const Person& p);
// The row of the list window: the name, blanks, the address ending the 57.
std::string CarbonCopyRow(const Person& p);

}  // namespace qm
