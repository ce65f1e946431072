/*
 * Defines the virtual destructor out of line; deleting through a cLocalCallback pointer reaches
 * the derived destructor.
 */
#include "game/local_callback.h"

cLocalCallback::~cLocalCallback() = default;
