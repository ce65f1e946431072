-- Run by the loading screen once the game file is read: the demo's Lua
-- globals that its actions' scripts ("RunScript") may use.
demo = { title = "Hollow Lantern", preloaded = true }
print("preload: " .. demo.title)
