// The engine binary run as its own process by the end-to-end tests, and the
// saved records they read back from its profile database.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace PG50 {
class TPrefsDB;
}

namespace hoe_e2e {

struct stRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the engine in the folder with the test's environment plus the given
// variables (an empty value removes one).
stRun RunEngine(const std::string& folder, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& variables);

// The record's JSON, decoded by hand from the chunks of the profile at that
// place: the 4-byte size, then one zlib stream of {"<record>":{...}}. Null
// when it is missing.
std::unique_ptr<rapidjson::Document> DecodeRecord(const PG50::TPrefsDB& database, const std::string& name,
                                                  int user = 0);

}  // namespace hoe_e2e
