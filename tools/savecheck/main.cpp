// Proves that saves of the preference store never lose progress.
//
//   tw_savecheck kill [--trials N] [--seed S] [--max-delay-us U] [--dir D]
//     A child process saves in a loop (every key holds the number of its save, its generation)
//     and reports each save that returned; it is killed with SIGKILL after a random delay (up to
//     the time a writer takes to its third save, measured first, unless U is given). The
//     next start must find the last reported generation or the one after it (the save under way
//     when the kill came), whole: never a mix of two, never the backup or an empty store, no
//     error, and no temporary file left once it has started.
//   tw_savecheck sweep [--dir D]
//     Every file operation of a save is failed in turn, once and for good from then on, with
//     EIO, ENOSPC and EROFS, and every write also as a short write. The save logs one error and
//     returns false (or succeeds when only the folder sync or the read of the old file failed,
//     with one warning), keeps the values in memory, and the next start finds the old values (or
//     the new ones after a successful save) whole and no temporary file. The same faults hit the
//     write-back of values restored from the backup at load: the restored progress and the bytes
//     of the corrupt file are never lost.
//
// Exits 0 when no fault was found, 1 otherwise; prints one line per fault and the counts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kInts = 32, kFloats = 8;

void set_generation(tw::Prefs& p, int g) {
  p.set_int("gen", g);
  for (int i = 0; i < kInts; ++i) p.set_int("k" + std::to_string(i), g);
  for (int i = 0; i < kFloats; ++i) p.set_float("f" + std::to_string(i), static_cast<float>(g) + 0.5f);
}

// The generation every key holds; -1 when keys differ, are missing or are extra.
int generation_of(const tw::Prefs& p) {
  if (p.size() != 1 + kInts + kFloats) return -1;
  const int g = p.get_int("gen", -1);
  for (int i = 0; i < kInts; ++i)
    if (p.get_int("k" + std::to_string(i), -2) != g) return -1;
  for (int i = 0; i < kFloats; ++i)
    if (p.get_float("f" + std::to_string(i), -1.0f) != static_cast<float>(g) + 0.5f) return -1;
  return g;
}

std::string slurp(const fs::path& p);

// The generation a backup file holds, read without opening a store on it; -1 when it is not
// whole or not one generation.
int backup_generation(const std::string& path) {
  auto root = nlohmann::json::parse(slurp(path), nullptr, false);
  if (!root.is_object() || !root.contains("ints") || !root["ints"].is_object() || !root.contains("floats")) return -1;
  const auto& ints = root["ints"];
  const auto& floats = root["floats"];
  if (!ints.contains("gen") || !ints["gen"].is_number_integer()) return -1;
  const int g = ints["gen"].get<int>();
  if (ints.size() != 1 + kInts || floats.size() != kFloats) return -1;
  for (const auto& v : ints)
    if (!v.is_number_integer() || v.get<int>() != g) return -1;
  for (const auto& v : floats)
    if (!v.is_number() || v.get<double>() != g + 0.5) return -1;
  return g;
}

const char* source_name(tw::PrefsSource s) {
  switch (s) {
    case tw::PrefsSource::Memory: return "memory";
    case tw::PrefsSource::Missing: return "missing";
    case tw::PrefsSource::File: return "file";
    case tw::PrefsSource::Backup: return "backup";
    case tw::PrefsSource::Empty: return "empty";
    case tw::PrefsSource::Refused: return "refused";
  }
  return "?";
}

int lines_at(tw::LogLevel level) {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += l.level == level;
  return n;
}

bool logged(tw::LogLevel level, const std::string& part) {
  for (const auto& l : tw::log_lines())
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  return false;
}

std::string all_lines() {
  std::string s;
  for (const auto& l : tw::log_lines()) s += "\n    " + l.text;
  return s;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

// Names that no start may leave behind: temporary files of saves.
std::vector<std::string> leftovers(const fs::path& dir) {
  static const std::set<std::string> kept = {"prefs.json", "prefs.json.bak", "prefs.json.lock"};
  std::vector<std::string> out;
  for (const auto& n : names_in(dir))
    if (!kept.count(n) && n.rfind("prefs.json.corrupt-", 0) != 0) out.push_back(n);
  return out;
}

void clear_dir(const fs::path& dir) {
  for (const auto& n : names_in(dir)) fs::remove_all(dir / n);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path make_work_dir(const std::string& base) {
  std::string tmpl =
      (fs::path(base.empty() ? fs::temp_directory_path().string() : base) / "tw_savecheck_XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "tw_savecheck: cannot make a folder in %s: %s\n", base.c_str(), std::strerror(errno));
    std::exit(2);
  }
  return tmpl;
}

struct Faults {
  int count = 0;
  void operator()(const std::string& what) {
    ++count;
    std::printf("FAULT %s\n", what.c_str());
  }
};

// ---------------------------------------------------------------------------------------------
// Kill during saves

[[noreturn]] void run_writer(const std::string& path, int report_fd) {
  tw::log_set_echo(false);
  tw::Prefs p(path);
  int g = p.get_int("gen", 0);
  for (;;) {
    set_generation(p, ++g);
    if (!p.save()) ::_exit(3);
    if (::write(report_fd, &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(4);
  }
}

// How long a writer takes from its start to its third save, in microseconds: kills spread over
// that much time land in its start, in its first save (no backup yet) and in later ones, on an
// idle machine and on a busy one alike.
int time_three_saves(const fs::path& dir) {
  const std::string path = (dir / "calibrate.json").string();
  int fds[2];
  if (::pipe(fds) != 0) return 8000;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    run_writer(path, fds[1]);
  }
  ::close(fds[1]);
  int g = 0;
  for (int n = 0; n < 3 && ::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g); ++n) {
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[0]);
  for (const auto& n : names_in(dir)) fs::remove_all(dir / n);
  return static_cast<int>(us.count());
}

int kill_test(int trials, unsigned long long seed, int max_delay_us, const std::string& base) {
  const fs::path dir = make_work_dir(base);
  const std::string path = (dir / "prefs.json").string();
  if (max_delay_us <= 0) max_delay_us = time_three_saves(dir);
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> delay(0, max_delay_us);
  Faults fault;
  int committed = 0;  // the generation the last start found
  long long saves = 0;
  int found_reported = 0, found_in_flight = 0, torn = 0, before_first = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int t = 1; t <= trials; ++t) {
    int fds[2];
    if (::pipe(fds) != 0) return std::perror("pipe"), 2;
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid < 0) return std::perror("fork"), 2;
    if (pid == 0) {
      ::close(fds[0]);
      run_writer(path, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    int reported = committed, g = 0;
    while (::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g)) reported = g, ++saves;
    ::close(fds[0]);
    const std::string at = "trial " + std::to_string(t) + ": ";
    if (!WIFSIGNALED(status)) {
      fault(at + "the writer stopped by itself (exit " + std::to_string(WEXITSTATUS(status)) + "): a save failed");
      continue;
    }
    if (!leftovers(dir).empty()) ++torn;

    // The next start.
    tw::log_clear();
    {
      tw::Prefs next(path);
      const int found = next.source() == tw::PrefsSource::Missing ? 0 : generation_of(next);
      if (next.source() != tw::PrefsSource::File && !(next.source() == tw::PrefsSource::Missing && reported == 0))
        fault(at + "the next start read from " + source_name(next.source()) + all_lines());
      else if (found < 0) fault(at + "the next start found a mix of saves");
      else if (found != reported && found != reported + 1)
        fault(at + "the next start found save " + std::to_string(found) + ", the last reported was " +
              std::to_string(reported));
      if (lines_at(tw::LogLevel::Error) + lines_at(tw::LogLevel::Warning) > 0)
        fault(at + "the next start complained:" + all_lines());
      // The backup holds the save before (or, when the kill came between the backup's rename
      // and the file's, the same save), whole.
      if (found > 1) {
        const int b = backup_generation(path + ".bak");
        if (b != found - 1 && b != found)
          fault(at + "the backup holds save " + std::to_string(b) + " beside save " + std::to_string(found));
      }
      if (found == reported + 1) ++found_in_flight;
      else ++found_reported;
      if (found == 0) ++before_first;
      committed = found < 0 ? committed : found;
    }
    for (const auto& n : leftovers(dir)) fault(at + n + " outlived the next start");
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "kill: %d trials, %d faults; %lld saves reported in all; the next start found the last reported save %d "
      "times and the save under way %d times; %d kills left a temporary file, removed by the next start; %d "
      "writers were killed before their first save; delays 0-%d us; %.1f s\n",
      trials, fault.count, saves, found_reported, found_in_flight, torn, before_first, max_delay_us, secs);
  fs::remove_all(dir);
  return fault.count ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Fault sweep

struct Injection {
  int nth = 0;
  bool for_good = false;
  bool short_write = false;
  int error = EIO;
  std::string describe(const std::vector<tw::FileOp>& trace) const {
    const char* op = nth >= 1 && nth <= static_cast<int>(trace.size()) ? tw::file_op_name(trace[nth - 1]) : "?";
    return std::string(short_write ? "short " : "") + op + " (call " + std::to_string(nth) + ") " +
           (for_good ? "for good" : "once") + " with " + std::strerror(error);
  }
  void arm(tw::FailingFileSystem& ffs) const {
    ffs.set_error_code(error);
    ffs.set_short_writes(short_write);
    ffs.fail_nth_call(nth, for_good);
  }
};

// Every injection over a trace of calls: each call, once and for good, with each error; writes
// also short.
std::vector<Injection> injections(const std::vector<tw::FileOp>& trace) {
  std::vector<Injection> out;
  for (int error : {EIO, ENOSPC, EROFS})
    for (bool for_good : {false, true})
      for (int n = 1; n <= static_cast<int>(trace.size()); ++n)
        for (bool short_write : {false, true}) {
          if (short_write && trace[static_cast<std::size_t>(n - 1)] != tw::FileOp::Write) continue;
          out.push_back({n, for_good, short_write, error});
        }
  return out;
}

// A store at generation 2 with its backup at generation 1.
void seed_store(const std::string& path) {
  tw::Prefs s(path);
  set_generation(s, 1);
  s.save();
  set_generation(s, 2);
  s.save();
}

int sweep_saves(const fs::path& dir, Faults& fault, int& cases) {
  const std::string path = (dir / "prefs.json").string();
  std::vector<tw::FileOp> trace;
  {
    clear_dir(dir);
    seed_store(path);
    tw::FailingFileSystem ffs;
    tw::Prefs p(path, ffs);
    set_generation(p, 3);
    ffs.reset();
    p.save();
    trace = ffs.trace();
  }
  for (const Injection& inj : injections(trace)) {
    ++cases;
    const std::string at = "save, " + inj.describe(trace) + ": ";
    clear_dir(dir);
    seed_store(path);
    bool ok = false;
    {
      tw::FailingFileSystem ffs;
      tw::Prefs p(path, ffs);
      set_generation(p, 3);
      tw::log_clear();
      inj.arm(ffs);
      ok = p.save();
      const int errors = lines_at(tw::LogLevel::Error), warnings = lines_at(tw::LogLevel::Warning);
      if (ffs.failures() == 0) fault(at + "the fault was never reached");
      if (!ok && errors != 1) fault(at + "a failed save logged " + std::to_string(errors) + " errors" + all_lines());
      if (!ok && !logged(tw::LogLevel::Error, std::strerror(inj.error)))
        fault(at + "the error does not give the reason" + all_lines());
      if (ok && errors != 0) fault(at + "a save that worked logged an error" + all_lines());
      if (warnings > 1) fault(at + std::to_string(warnings) + " warnings" + all_lines());
      if (generation_of(p) != 3) fault(at + "the values in memory were lost");
    }
    tw::log_clear();
    tw::Prefs next(path);
    const int want = ok ? 3 : 2;
    if (next.source() != tw::PrefsSource::File)
      fault(at + "the next start read from " + source_name(next.source()) + all_lines());
    else if (generation_of(next) != want)
      fault(at + "the next start found save " + std::to_string(generation_of(next)) + ", not " + std::to_string(want));
    for (const auto& n : leftovers(dir)) fault(at + n + " outlived the next start");
  }
  return static_cast<int>(trace.size());
}

// The same faults on the write-back at load: a corrupt file beside a whole backup.
int sweep_restores(const fs::path& dir, Faults& fault, int& cases) {
  const std::string path = (dir / "prefs.json").string();
  const std::string corrupt = "{\"version\":1,\"ints\":{\"gen\":";  // cut short
  auto setup = [&] {
    clear_dir(dir);
    seed_store(path);  // prefs.json.bak holds generation 1
    std::ofstream(path, std::ios::binary | std::ios::trunc) << corrupt;
  };
  std::vector<tw::FileOp> trace;
  {
    setup();
    tw::log_clear();
    tw::FailingFileSystem ffs;
    tw::Prefs p(path, ffs);
    trace = ffs.trace();
  }
  for (const Injection& inj : injections(trace)) {
    ++cases;
    const std::string at = "restore, " + inj.describe(trace) + ": ";
    setup();
    {
      tw::FailingFileSystem ffs;
      inj.arm(ffs);
      tw::log_clear();
      tw::Prefs p(path, ffs);
      if (ffs.failures() == 0) fault(at + "the fault was never reached");
      const int g = generation_of(p);
      if (p.source() == tw::PrefsSource::Backup && g != 1) fault(at + "the backup was restored wrongly");
    }
    tw::log_clear();
    tw::Prefs next(path);
    if (generation_of(next) != 1)
      fault(at + "the next start lost the restored progress (" + source_name(next.source()) + ")" + all_lines());
    bool kept = false;
    for (const auto& n : names_in(dir))
      kept |= (n == "prefs.json" || n.rfind("prefs.json.corrupt-", 0) == 0) && slurp(dir / n) == corrupt;
    if (!kept) fault(at + "the corrupt file's bytes were lost");
    for (const auto& n : leftovers(dir)) fault(at + n + " outlived the next start");
  }
  return static_cast<int>(trace.size());
}

int sweep_test(const std::string& base) {
  const fs::path dir = make_work_dir(base);
  Faults fault;
  int save_cases = 0, restore_cases = 0;
  const int save_ops = sweep_saves(dir, fault, save_cases);
  const int restore_ops = sweep_restores(dir, fault, restore_cases);
  std::printf(
      "sweep: a save makes %d file calls, a load that restores the backup %d; %d faults injected into saves and "
      "%d into restores (each call once and for good, with EIO, ENOSPC and EROFS, writes also short), %d faults "
      "found\n",
      save_ops, restore_ops, save_cases, restore_cases, fault.count);
  fs::remove_all(dir);
  return fault.count ? 1 : 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: tw_savecheck kill [--trials N] [--seed S] [--max-delay-us U] [--dir D]\n"
               "       tw_savecheck sweep [--dir D]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tw::log_set_echo(false);
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  int trials = 200, max_delay_us = 0;  // 0: measured
  unsigned long long seed = 1;
  std::string base;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    char* end = nullptr;
    if (a == "--dir") {
      base = v;
      continue;
    }
    unsigned long long n = std::strtoull(v, &end, 10);
    if (!*v || *end || n > 100000000ULL) return usage();
    if (a == "--trials") trials = static_cast<int>(n);
    else if (a == "--seed") seed = n;
    else if (a == "--max-delay-us") max_delay_us = static_cast<int>(n);
    else return usage();
  }
  if (mode == "kill") return kill_test(trials, seed, max_delay_us, base);
  if (mode == "sweep") return sweep_test(base);
  return usage();
}
