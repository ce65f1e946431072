// The test-mode records behind GetRecordedErrorBoxes and GetRecordedUrls.
// Internal to platform/desktop.
#pragma once

#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace PG50::desktop::records {

std::vector<stErrorBox>& ErrorBoxes();
std::vector<std::string>& Urls();
std::vector<std::string>& Wallpapers();

}  // namespace PG50::desktop::records
