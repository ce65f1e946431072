// cControllerServices: what scripts, scene objects and widgets read of the
// game in progress beyond the script host: flags and variables, the default
// fade times, the game file and its item-flight animator, the context-cursor
// setting, and messages sent with a flag raised. cGameController implements
// it and SetGameController installs it; while none is installed, callers give
// their own answer (the kInitial... times below for the fades).
//
// It is not part of cScriptHost: the scene tests keep a test host beside a
// real controller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cObject;
class cXmlDocument;

class cControllerServices {
public:
    // Initial values of the configuration members the action parser reads;
    // also its defaults while no controller exists.
    static constexpr float kInitialDefaultFadeTime = 0.0f;
    static constexpr float kInitialLocationFadeTime = 0.3f;
    static constexpr float kInitialLocationAppearTime = 0.3f;

    virtual float GetDefaultFadeTime() const = 0;
    virtual float GetDefaultLocationFadeTime() const = 0;
    virtual float GetDefaultLocationAppearTime() const = 0;

    // A flag's value; false for one never set.
    virtual bool GetFlag(std::string_view name) const = 0;
    // Sets (or makes) a flag; an empty name does nothing.
    virtual void SetFlag(std::string_view name, bool value) = 0;
    // A variable's value; 0 for one never set.
    virtual int32_t GetVar(std::string_view name) const = 0;
    // The variable's value when it exists; false (value untouched) otherwise.
    virtual bool FindVar(std::string_view name, int32_t& value) const = 0;

    // The game file; null when none is open.
    virtual const cXmlDocument* GetGameFile() const = 0;
    // The animator file of the flights that carry items ("drop_effect");
    // empty when the game file names none.
    virtual const std::string& GetDropEffectFile() const = 0;
    // Objects show their own cursors: not in the custom difficulty mode with
    // its context cursors switched off.
    virtual bool AreContextCursorsOn() const = 0;
    // Raises the flag, fires the object's "OnMessage" (recursively or not)
    // and lowers the flag again.
    virtual void SendMessageWithFlag(cObject* object, std::string_view flag, bool recursive) = 0;

protected:
    ~cControllerServices() = default;
};

// The services installed; null while no controller is.
cControllerServices* GetControllerServices();
// Installs the services (not owned); null clears them.
void SetControllerServices(cControllerServices* services);
