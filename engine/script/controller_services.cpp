/*
 * Keeps one process-wide services pointer, null until the setter runs; nothing here deletes it.
 */
#include "script/controller_services.h"

namespace {

cControllerServices* g_services = nullptr;

}  // namespace

cControllerServices* GetControllerServices() {
    return g_services;
}

void SetControllerServices(cControllerServices* services) {
    g_services = services;
}
