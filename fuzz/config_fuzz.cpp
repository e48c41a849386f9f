// A configuration file of any bytes and any size goes through the start of
// the configuration program (upgrade, then read) and comes out as a record
// that encodes back to itself.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "common/files.h"
#include "common/run_error.h"
#include "config/config_program.h"
#include "fuzz/fuzz_directory.h"

using qm::fuzz::FuzzDirectory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = FuzzDirectory();
    const std::string path = dir + qm::kConfigFileName;
    if (qm::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size)) != 0) abort();

    qm::ConfigRecord r = qm::PrepareConfigFile(dir, true);
    if (qm::FileSize(path) != static_cast<long long>(qm::kConfigRecordSize)) abort();
    if (qm::DecodeConfigRecord(qm::EncodeConfigRecord(r)) != r) abort();
    if (r.externalCommand.size() > 61 || r.goldedDirectory.size() > 39 || r.englishTabStops.size() > qm::kLineWidth) abort();
    for (const auto& e : r.emphasis)
        if (e.marker.size() > 4) abort();
    // A second start finds nothing left to do.
    if (qm::PrepareConfigFile(dir, true) != r) abort();
    return 0;
}
