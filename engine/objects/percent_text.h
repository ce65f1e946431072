// The percent indicator that routes and sliders keep beside them: an object
// named in their data that shows a number through a format of its own.
#pragma once

#include <cstdint>
#include <string>

class cObject;

// Shows the percent on the indicator resolved by name from the owner: in its
// graphic named "text", or on it as a static text; nothing when the name or
// the format is empty, or the indicator is neither. The format is a
// string-table id, or the format itself when the table has nothing for it;
// a text that is no percent format is shown as it stands, and the owner is
// told once (said) with a debug line.
void ShowPercentText(cObject* owner, const std::string& indicatorName, const std::string& formatId, int32_t percent,
                     bool& said);
