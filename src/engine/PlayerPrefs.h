#pragma once
// Persistent key-value store of texts, ints and floats in <data-dir>/prefs.json.
// Changes are kept in memory and written together by Save, which the engine calls at the end of
// every frame and at quit; Open and process exit save too. So a crash loses at most the changes
// of one frame. Each write is atomic (temp file, fsync, rename), mode 0600.
// A corrupt file is reported once, kept aside as prefs.json.corrupt-<time> and replaced by
// defaults. Main thread only.
#include <string>
#include <vector>

class PlayerPrefs {
  public:
    // Loads <dir>/prefs.json (called by the engine when the data folder is known; tests call it
    // with their own folder). Forgets what was loaded before.
    // Saves what is pending for the folder open before.
    static void Open(const std::string& dir);
    // Writes the pending changes, if any. A folder removed since Open is not made again: its
    // pending changes are dropped with a warning.
    static void Save();
    static std::string GetString(const std::string& key, const std::string& def = {});
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // The stored values as one JSON object text (control channel "prefs").
    static std::string ToJson();
    static std::vector<std::string> Keys();
    // Path of the preferences file in use.
    static std::string FilePath();
};
