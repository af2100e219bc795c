#pragma once
// The preference store: everything the game remembers between scenes and sessions, a flat map
// from string keys to ints and floats, kept in one JSON file:
//
//   {"version": 1, "ints": {"Level": 2, ...}, "floats": {"Sprintbonus": 1.5, ...}}
//
// Floats are written with the fewest digits that read back as the very same float.
// Saving is atomic: the previous good file is copied to "<file>.bak", the new one is written to
// a temporary file beside it ("<file>.tmp-<process>-<n>"), synced and renamed over the old one,
// so a crash leaves the old or the new file whole. A file that is not this format is renamed
// aside to "<file>.corrupt-<unix time>" (never replacing an older one), reported, and the backup
// is used if it is whole; so is the backup when the file is missing. Restored values are written
// back at once. Anything at the path that is not a regular file that could be read (a folder, a
// pipe, a device, no permission) is refused: one error, nothing read, nothing written there.
// A symbolic link at the path is written through: the file it points to is replaced.
//
// While a store is open it holds an advisory lock on "<file>.lock". A second copy of the game
// finds it held, says so, reads the values and never saves; only the holder removes temporary
// files that a killed save left behind.
#include <map>
#include <string>

#include "platform/core/files.hpp"

namespace tw {

// Where the last load() took the values from.
enum class PrefsSource {
  Memory,   // no file: in-memory store
  Missing,  // the file does not exist yet: empty store
  File,     // read from the file
  Backup,   // the file was corrupt or missing; read from its whole backup
  Empty,    // the file was corrupt and no whole backup exists: empty store
  Refused,  // not a regular file that could be read: nothing read, nothing saved
};

class Prefs {
 public:
  // In-memory store: nothing is read or written; save() succeeds.
  Prefs();
  // Store kept at `path`; loads it now. An empty path gives an in-memory store. `fs` must
  // outlive the store.
  explicit Prefs(std::string path, FileSystem& fs = real_file_system());
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // $XDG_DATA_HOME/totemwood/prefs.json, else ~/.local/share/totemwood/prefs.json, else
  // prefs.json in the current folder. A relative XDG_DATA_HOME is ignored, as XDG asks.
  static std::string default_path();
  static std::string default_path_for(const char* xdg_data_home, const char* home);

  // Replaces what is in memory with the file's contents (see PrefsSource). Never fails: bad
  // data is logged and set aside. Returns where the values came from.
  PrefsSource load();
  PrefsSource source() const { return source_; }

  // A short text for the player when the last load needed attention (the file set aside as
  // corrupt, the backup used, the path refused, the store in use by another copy); empty when
  // all was well. The menu shows it once: take_notice() returns it and clears it.
  const std::string& notice() const { return notice_; }
  std::string take_notice();

  // A set of the other type replaces the key's type. Keys are any valid UTF-8 text (a key that
  // is not is refused with a warning, as it could not be written); a float that is not finite
  // is refused with a warning.
  void set_int(const std::string& key, int value);
  void set_float(const std::string& key, float value);
  // A missing key, or one that holds the other type, reads as the default (0 without one).
  int get_int(const std::string& key, int fallback = 0) const;
  float get_float(const std::string& key, float fallback = 0.0f) const;
  bool has_key(const std::string& key) const;
  void delete_key(const std::string& key);
  void delete_all();

  // Writes every key to the file (also when nothing changed). On failure logs one error line
  // with the system's reason, leaves the old file as it was, removes the temporary file, keeps
  // the values in memory and returns false. An in-memory store returns true; a refused store, or
  // one in use by another copy, returns false without a word (its load said so).
  bool save();

  bool in_memory() const { return path_.empty(); }
  // Refused, or in use by another copy: save() never writes.
  bool read_only() const { return refused_ || in_use_; }
  bool in_use() const { return in_use_; }
  const std::string& path() const { return path_; }
  std::size_t size() const { return values_.size(); }

 private:
  struct Value {
    bool is_float = false;
    int i = 0;
    float f = 0.0f;
  };
  using Map = std::map<std::string, Value>;

  // False if text is not the store's format (reason says why). Entries of the wrong type or
  // out of range are skipped, with a warning naming `file` when warn is set.
  static bool parse(const std::string& text, Map& out, std::string& reason, const std::string& file, bool warn);
  std::string to_json() const;
  // Writes bytes to target through a temporary file and a rename; error says which step failed
  // and why.
  bool write_atomic(const std::string& target, const std::string& bytes, std::string& error);
  std::string corrupt_name() const;
  PrefsSource refuse(const std::string& why);
  void take_lock();
  void remove_stale_temps();
  bool save_failed(const std::string& what);
  void add_notice(const std::string& text);

  std::string path_;
  std::string target_;  // path_ with a link at its end followed: where the bytes live
  FileSystem* fs_ = nullptr;
  Map values_;
  PrefsSource source_ = PrefsSource::Memory;
  int lock_ = -1;        // handle of the held lock, or -1
  bool in_use_ = false;  // another copy holds the lock
  bool refused_ = false;
  std::string notice_;
};

// The store the game uses. Until set_prefs is called this is an in-memory store, so that
// components work in tests; set_prefs(nullptr) goes back to it. The caller keeps ownership.
Prefs& prefs();
void set_prefs(Prefs* store);

}  // namespace tw
