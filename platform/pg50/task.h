// TTask: something the framework calls back later. The texture-refresh
// listeners of TPlatform are tasks: after the device has lost and recreated
// its textures, every adopted listener's OnTexturesRefreshed runs once, so that
// owners of textures they filled themselves can fill them again.
#pragma once

namespace PG50 {

class TTask {
public:
    virtual ~TTask() = default;

    // Whether the task can run; always true for the listeners here.
    virtual bool Ready() { return true; }

    // Called after a texture refresh. The answer says whether the listener
    // is done; the framework does not call it again either way.
    virtual bool OnTexturesRefreshed() { return true; }
};

}  // namespace PG50
