/*
 * Gives the destructor its one out-of-line definition, with default behaviour.
 */
#include "states/local_callback.h"

cLocalCallback::~cLocalCallback() = default;
