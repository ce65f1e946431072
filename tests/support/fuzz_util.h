// The text mutator of the fuzz tests: a few random edits of a seed text
// (a byte overwritten, a token inserted, a run erased and, when asked, a run
// copied in place), driven by the test's own generator so a round repeats.
#pragma once

#include <algorithm>
#include <random>
#include <span>
#include <string>

namespace hoe_test {

// Makes 1 to maxEdits edits. With maxCopy 0 no run is copied.
inline std::string MutateText(std::string text, std::mt19937& rng, std::span<const char* const> tokens, int maxEdits,
                              size_t maxCopy) {
    const int edits = 1 + int(rng() % unsigned(maxEdits));
    for (int e = 0; e < edits; ++e) {
        const size_t pos = text.empty() ? 0 : rng() % text.size();
        switch (rng() % (maxCopy > 0 ? 4 : 3)) {
            case 0:
                if (!text.empty()) text[pos] = char(rng() % 256);
                break;
            case 1:
                text.insert(pos, tokens[rng() % tokens.size()]);
                break;
            case 2:
                text.erase(pos, rng() % 16);
                break;
            default: {
                const size_t len = std::min<size_t>(rng() % maxCopy, text.size() - std::min(pos, text.size()));
                text.insert(pos, text.substr(pos, len));
                break;
            }
        }
    }
    return text;
}

}  // namespace hoe_test
