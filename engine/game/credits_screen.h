// What the controller asks of the credits screen (states/credits_state.h),
// which lives above it: reading the credits description at configuration.
#pragma once

#include <string>

class cCreditsScreen {
public:
    virtual void ReadDescription(const std::string& path) = 0;

protected:
    ~cCreditsScreen() = default;
};
