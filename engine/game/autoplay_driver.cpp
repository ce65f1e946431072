/*
 * Holds the installed driver as a plain pointer and never deletes it.
 */
#include "game/autoplay_driver.h"

namespace {

cAutoplayDriver* g_driver = nullptr;

}  // namespace

cAutoplayDriver* GetAutoplayDriver() {
    return g_driver;
}

void SetAutoplayDriver(cAutoplayDriver* driver) {
    g_driver = driver;
}
