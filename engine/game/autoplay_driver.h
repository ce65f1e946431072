// What the controller's frame asks of the automatic play, which lives above
// it (states/): the switch and one step. The driver installs itself; without
// one autoplay is off.
#pragma once

class cObject;

class cAutoplayDriver {
public:
    // The switch for the run.
    virtual bool IsAutoplayOn() const = 0;
    // One move; true when it acted on an object as a pick.
    virtual bool StepAutoplay(float sinceLastAct) = 0;
    // The object is being destroyed: the driver lets go of it.
    virtual void ForgetObject(const cObject* object) = 0;

protected:
    ~cAutoplayDriver() = default;
};

// None until a driver installs itself (none again uninstalls).
cAutoplayDriver* GetAutoplayDriver();
void SetAutoplayDriver(cAutoplayDriver* driver);
