// Long (about 1000 lines) on purpose: every command's check (the whole script is checked before
// anything runs) sits beside the code that runs it, in one table; splitting the two apart would
// let them drift. The line splitter and value parsers at the top could move out if it grows.
#include "app/lib/console.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/lib/prefs_port.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

namespace tw {

namespace {

// Absolute slack for the number comparisons in the expect commands: a found 0.30004 equals an
// expected 0.3, while 0.3002 does not. Counts pass 0.0 instead, so they compare exactly.
constexpr double kTolerance = 1e-4;
// The step handed to the engine by frames and advance and by the one-frame key and pad taps, so a
// script's timing does not depend on the machine's speed.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMaxAdvance = 86400;  // a day of game time per line; more is a typo (and overflows)
constexpr double kMaxTimeScale = 100;  // far past any use; huge scales push times out of range

// A bad line: thrown while checking or running a line, caught per line.
struct LineError {
  std::string message;
};

// Being noreturn lets functions such as parse_op and check_enum end in a call to it without
// returning a value. In the checking pass the error is counted and checking goes on; in the
// running pass it ends the script.
[[noreturn]] void bad(std::string message) { throw LineError{std::move(message)}; }

// For a quoted token, text has the quotes and escapes resolved, while begin points at the opening
// quote. Code that cuts a value from the line by offset therefore gets it as it was typed.
struct Token {
  std::string text;
  bool quoted = false;
  std::size_t begin = 0;  // offset in the line, for "the rest of the line" values
};

// Each token's begin is an offset into text, so text must not be altered at its front or middle
// once the tokens are made.
struct Line {
  int number = 0;
  std::string text;  // without the comment
  std::vector<Token> tokens;
};

// Cuts the comment (a `#` outside quotes) and splits on blanks; "quoted text" is one token,
// with \" and \\ inside it.
Line split_line(const std::string& raw, int number) {
  Line l;
  l.number = number;
  std::size_t i = 0;
  bool in_quote = false;
  for (; i < raw.size(); ++i) {
    char c = raw[i];
    // Skipping the escaped character keeps \" from closing the quote during the search for the
    // comment. In `log "a # b" # note` the first # is kept and the line is cut at the second.
    if (in_quote && c == '\\' && i + 1 < raw.size()) {
      ++i;
      continue;
    }
    if (c == '"') in_quote = !in_quote;
    if (c == '#' && !in_quote) break;
  }
  if (in_quote) throw LineError{"unterminated quote"};
  // Only the tail is removed, so a value that runs to the end of the line carries no blanks before
  // a comment and no carriage return from a file with Windows line ends.
  l.text = raw.substr(0, i);
  while (!l.text.empty() && (l.text.back() == ' ' || l.text.back() == '\t' || l.text.back() == '\r')) l.text.pop_back();

  const std::string& s = l.text;
  std::size_t p = 0;
  while (p < s.size()) {
    if (s[p] == ' ' || s[p] == '\t' || s[p] == '\r') {
      ++p;
      continue;
    }
    Token t;
    t.begin = p;
    // A quote opens a quoted token only where a token starts; inside a bare word it is an ordinary
    // character. Text right after a closing quote starts a new token without needing a blank.
    if (s[p] == '"') {
      t.quoted = true;
      ++p;
      while (p < s.size() && s[p] != '"') {
        if (s[p] == '\\' && p + 1 < s.size()) ++p;
        t.text += s[p++];
      }
      ++p;  // closing quote
    } else {
      while (p < s.size() && s[p] != ' ' && s[p] != '\t' && s[p] != '\r') t.text += s[p++];
    }
    l.tokens.push_back(std::move(t));
  }
  return l;
}

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// Handlers call this before they return from a dry run, so a misspelt operator is reported before
// any line has run.
Op parse_op(const std::string& s) {
  if (s == "==") return Op::Eq;
  if (s == "!=") return Op::Ne;
  if (s == "<") return Op::Lt;
  if (s == "<=") return Op::Le;
  if (s == ">") return Op::Gt;
  if (s == ">=") return Op::Ge;
  bad("unknown comparison '" + s + "' (use == != < <= > >=)");
}

const char* op_text(Op op) {
  switch (op) {
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
  }
  return "?";
}

// Near equality is settled first and the ordering operators respect it. With found 1.00005 and
// expected 1, == and >= hold but > does not, so a rounding error can't satisfy a strict
// comparison.
bool compare_numbers(double found, Op op, double expected, double tol = kTolerance) {
  bool eq = std::fabs(found - expected) <= tol;
  switch (op) {
    case Op::Eq: return eq;
    case Op::Ne: return !eq;
    case Op::Lt: return found < expected && !eq;
    case Op::Le: return found < expected || eq;
    case Op::Gt: return found > expected && !eq;
    case Op::Ge: return found > expected || eq;
  }
  return false;
}

// The whole text must be used up: "1.5x" leaves end at the x and is refused. Empty text needs its
// own test, because there end also rests on a terminating zero. The finite test turns away "inf"
// and "nan", which strtod accepts, and overflow such as 1e999.
double parse_number(const std::string& s, const char* what) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v)) bad(std::string(what) + " must be a number, got '" + s + "'");
  return v;
}

long parse_whole(const std::string& s, const char* what, long min, long max = LONG_MAX) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look bad. Text such as "3.5" fails on the character left at end, and base 10 reads
  // "010" as ten.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno) bad(std::string(what) + " must be a whole number, got '" + s + "'");
  if (v < min) bad(std::string(what) + " must be at least " + std::to_string(min) + ", got " + s);
  if (v > max) bad(std::string(what) + " must be at most " + std::to_string(max) + ", got " + s);
  return v;
}

std::string num_text(double v) {
  char buf[64];
  // Seven significant digits hide the noise of a float widened to double: 0.1f prints as 0.1, not
  // 0.1000000015. The largest frame count, 5184000, has just seven digits and still prints in
  // full.
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

// "(1, 2, 3)" or "1 2 3" into numbers; any other text is an error.
std::vector<double> parse_tuple(const std::string& text) {
  // Brackets and commas become blanks, so "(1, 2, 3)" is read just like "1 2 3". Empty text gives
  // an empty list; the caller has to check how many numbers came back.
  std::string s;
  for (char ch : text) s += (ch == '(' || ch == ')' || ch == ',') ? ' ' : ch;
  std::vector<double> out;
  std::istringstream in(s);
  std::string part;
  while (in >> part) out.push_back(parse_number(part, "a component"));
  return out;
}

// Finds one field or operation by name inside a component's field list. The field is only
// valid inside the visit (lists are views made on the fly), so the work is done there.
class FieldFinder : public FieldVisitor {
 public:
  // The callback runs during the visit, while the field reference is still valid. Operations are
  // different: they are copied into the members below, for the caller to run once the visit has
  // ended.
  FieldFinder(std::string name, std::function<void(const FieldRef&)> on_field)
      : name_(std::move(name)), on_field_(std::move(on_field)) {}
  void visit(const char* name, const FieldRef& f) override {
    // The first field with the name wins. Without the flag, a name listed twice would run the
    // callback twice and could write the value twice.
    if (found_field || name_ != name) return;
    found_field = true;
    on_field_(f);
  }
  void visit_op(const char* name, const std::function<void()>& op) override {
    if (!found_op && name_ == name) {
      found_op = true;
      this->op = op;
    }
  }
  void visit_op_args(const char* name, const std::vector<OpParam>& params,
                     const std::function<void(const OpArgs&)>& op) override {
    // Operations with arguments are tracked apart from plain ones, since one name may be listed in
    // both forms and cmd_call then picks between them.
    if (!found_op_args && name_ == name) {
      found_op_args = true;
      this->params = params;
      this->op_args = op;
    }
  }
  bool found_field = false;
  bool found_op = false;
  bool found_op_args = false;
  // Empty until the matching flag is set. Calling an empty std::function throws an exception that
  // run does not catch, so callers test the flag first.
  std::function<void()> op;
  std::vector<OpParam> params;
  std::function<void(const OpArgs&)> op_args;

 private:
  std::string name_;
  std::function<void(const FieldRef&)> on_field_;
};

// State for one script: the failure count, the last position of each touch and the log mark carry
// over from line to line. The engine, both streams and the host are held by reference and must
// outlive it.
class Console {
 public:
  Console(Engine& e, std::string source, std::ostream& out, std::ostream& err, const ConsoleHost& host)
      : engine_(e), source_(std::move(source)), out_(out), err_(err), host_(host), log_mark_(log_total()) {}

  // Exit code 0 means that the script ran and its expectations held, 1 that some failed, and 2
  // that a line was bad. A failed expectation does not stop the script, but an error thrown in the
  // running pass does.
  ConsoleResult run(const std::string& script) {
    ConsoleResult r;
    std::vector<Line> lines;
    // First pass: every line must be a known command with well-formed arguments.
    std::istringstream in(script);
    std::string raw;
    int number = 0, bad_lines = 0;
    while (std::getline(in, raw)) {
      ++number;
      try {
        Line l = split_line(raw, number);
        // Blank and comment-only lines are dropped here, which also assures exec that it can read
        // the first token.
        if (l.tokens.empty()) continue;
        // A dry call checks the arguments and returns before the game is changed. Names of
        // objects, components and fields can't be checked here, because they depend on the scene
        // that is loaded when the line runs; those errors come up in the second pass.
        exec(l, /*dry=*/true);
        lines.push_back(std::move(l));
      } catch (const LineError& e) {
        report_error(number, e.message);
        // Checking goes on after a bad line, so one run reports the errors of the whole script.
        ++bad_lines;
      }
    }
    if (bad_lines) {
      r.exit_code = 2;
      return r;
    }
    for (const Line& l : lines) {
      try {
        exec(l, /*dry=*/false);
        // A line whose expectation failed still counts as run; a line that throws does not.
        ++r.lines_run;
      } catch (const LineError& e) {
        // The lines after this one are not run. The exit code is 2 even when expectations failed
        // earlier, but their count is still handed back.
        report_error(l.number, e.message);
        r.failures = failures_;
        r.exit_code = 2;
        return r;
      }
    }
    r.failures = failures_;
    r.exit_code = failures_ ? 1 : 0;
    return r;
  }

 private:
  void report_error(int line, const std::string& message) {
    err_ << source_ << ":" << line << ": error: " << message << "\n";
  }

  void fail(const Line& l, const std::string& expected, const std::string& found) {
    ++failures_;
    out_ << "FAIL " << l.number << ": " << expected << " / " << found << "\n";
  }

  // The count n leaves out the command word: `seed 5` has two tokens and passes with n = 1.
  // Handlers call this or need_at_least before reading tokens by index, because arg and rest do no
  // bounds check.
  static void need(const Line& l, std::size_t n, const char* usage) {
    if (l.tokens.size() != n + 1) bad(std::string("expected: ") + usage);
  }
  static void need_at_least(const Line& l, std::size_t n, const char* usage) {
    if (l.tokens.size() < n + 1) bad(std::string("expected: ") + usage);
  }
  // Raw text from token i to the end of the line (values with blanks: "(1, 2)").
  static std::string rest(const Line& l, std::size_t i) {
    // Quotes and escapes stay in the result, unlike in the token's own text. Users of the value
    // have to strip them where they don't belong.
    std::string s = l.text.substr(l.tokens[i].begin);
    return s;
  }
  // Returns a copy. Callers that write `const std::string& what = arg(l, 1)` rely on the reference
  // keeping that temporary alive to the end of its scope.
  static std::string arg(const Line& l, std::size_t i) { return l.tokens[i].text; }

  Scene& scene() {
    // This is a bad line, not a failed expectation: a script that asks for an object before a
    // scene is loaded stops with exit code 2.
    if (!engine_.scene()) bad("no scene is loaded");
    return *engine_.scene();
  }

  // OBJECT: a name, a path "Player/axe" or "type:COMPONENT". Active objects win over inactive
  // ones with the same name, so an inactive leftover never hides the live one.
  GameObject* find_object(const std::string& object_text) {
    Scene& s = scene();
    // rfind with position 0 matches only at the start, so this is a prefix test. "type:Enemy"
    // leaves "Enemy" as the type to look for, and the result is the object that carries the
    // component.
    if (object_text.rfind("type:", 0) == 0) {
      std::string type = object_text.substr(5);
      Component* c = s.find_component_by_type_name(type, false);
      if (!c) c = s.find_component_by_type_name(type, true);
      return c ? &c->game_object() : nullptr;
    }
    if (GameObject* g = s.find_path(object_text, false)) return g;
    return s.find_path(object_text, true);
  }

  // For commands that can't go on without the object; the error ends the script. The expect
  // commands call find_object instead and turn a missing object into a failed expectation.
  GameObject& object_or_error(const std::string& object_text) {
    GameObject* g = find_object(object_text);
    if (!g) bad("no object '" + object_text + "' in scene \"" + scene().name() + "\"");
    return *g;
  }

  // A component of an object, or (comp == nullptr) the object's transform, which the console
  // shows as the pseudo component "Transform".
  struct Target {
    // Both pointers are borrowed from the scene. A target is looked up anew for each line and must
    // not be kept, since a later frame or operation may destroy what it points to.
    GameObject* go = nullptr;
    Component* comp = nullptr;
    const char* type() const { return comp ? comp->type_name() : "Transform"; }
  };

  // A null comp together with a true result stands for the transform. On a false result go is set
  // and comp is null as well, so only the return value tells the two cases apart.
  static bool find_target(GameObject& g, const std::string& type, Target& t) {
    t.go = &g;
    t.comp = nullptr;
    if (type == "Transform") return true;
    t.comp = g.find_component(type);
    return t.comp != nullptr;
  }

  Target target_or_error(GameObject& g, const std::string& type, const std::string& object_text) {
    Target t;
    if (!find_target(g, type, t)) bad("object '" + object_text + "' has no component " + type);
    return t;
  }

  // Runs fn on the named field; an unknown field is a bad line. Beyond the component's own list:
  // one axis of a vector or colour ("position.x", "color.a"), an animator's parameters
  // ("param.dead"), and the extra views of extra_field.
  void with_field(const Target& t, const std::string& field, const std::function<void(const FieldRef&)>& fn) {
    // Has to come before the axis rule below: "param.x" would otherwise be read as axis x of a
    // field called "param". On a component that is not an Animator the name falls through to the
    // other rules.
    if (t.comp && field.rfind("param.", 0) == 0)
      if (auto* a = dynamic_cast<Animator*>(t.comp)) return with_animator_param(*a, field.substr(6), fn);
    const std::size_t dot = field.rfind('.');
    // An axis is exactly one character after the last dot, with something before it. In
    // "position.x" the dot is at 8 and the size is 10, so 8 + 2 matches.
    if (dot != std::string::npos && dot + 2 == field.size() && dot > 0) {
      const std::string base = field.substr(0, dot);
      const char axis = field.back();
      // Resolving the base name through with_field again makes axes work on transforms, listed
      // fields and the extra views alike. The caller's fn runs inside the outer visit, so a write
      // through a copy is still seen and written back, or refused if the field is read only.
      return with_field(t, base, [&](const FieldRef& f) {
        int index = -1;
        if (f.kind == FieldKind::Vec2 || f.kind == FieldKind::Vec3) {
          // Choosing the letters by kind limits the axis to what the vector has: "z" gives index 2
          // on a Vec3 but is an error on a Vec2.
          const char* axes = f.kind == FieldKind::Vec2 ? "xy" : "xyz";
          if (const char* p = std::strchr(axes, axis)) index = static_cast<int>(p - axes);
        } else if (f.kind == FieldKind::Color) {
          if (const char* p = std::strchr("rgba", axis)) index = static_cast<int>(p - "rgba");
        } else {
          bad("field '" + base + "' is not a vector or a colour");
        }
        if (index < 0) bad("'" + std::string(1, axis) + "' is not an axis of field '" + base + "'");
        // Vec2, Vec3 and Color are plain floats; a write lands in the field (or in the
        // transform's copy, which is written back).
        fn(FieldRef{FieldKind::Float, static_cast<float*>(f.ptr) + index});
      });
    }
    if (!t.comp) return with_transform_field(t.go->transform(), field, fn);
    FieldFinder finder(field, fn);
    Fields f(finder);
    // The component's own list is asked first, so a listed field wins over an extra view of the
    // same name. The callback has already run by the time fields returns.
    t.comp->fields(f);
    if (finder.found_field) return;
    if (extra_field(*t.comp, field, fn)) return;
    bad(std::string(t.type()) + " has no field '" + field + "'");
  }

  // A value seen through a copy: fn may write the copy; set (nullptr: read only) takes it back.
  template <class T>
  static void through_copy(T value, FieldKind kind, const std::string& name,
                           const std::function<void(const FieldRef&)>& fn, const std::function<void(T)>& set) {
    // The copy taken before fn is how a write is noticed, which lets print and set share one path.
    // Reading, or writing the value already there, calls no setter; for a read-only view only a
    // changed value is an error.
    const T before = value;
    fn(FieldRef{kind, &value});
    if (value == before) return;
    if (!set) bad("field '" + name + "' is read only");
    set(value);
  }

  // Views of a component's state that are not in its field list: the enabled flag of every
  // component, an audio source's playing, paused and time, the sprite's name on a renderer or
  // an image.
  static bool extra_field(Component& c, const std::string& field, const std::function<void(const FieldRef&)>& fn) {
    if (field == "enabled") {
      through_copy<bool>(c.enabled(), FieldKind::Bool, field, fn, [&c](bool v) { c.set_enabled(v); });
      return true;
    }
    if (auto* a = dynamic_cast<AudioSource*>(&c)) {
      // The comma runs through_copy, which returns nothing, and then gives true as the result: the
      // field was found. A null setter makes the view read only.
      if (field == "playing") return through_copy<bool>(a->is_playing(), FieldKind::Bool, field, fn, nullptr), true;
      if (field == "paused") return through_copy<bool>(a->is_paused(), FieldKind::Bool, field, fn, nullptr), true;
      if (field == "time") {
        through_copy<float>(a->time(), FieldKind::Float, field, fn, [a](float v) { a->set_time(v); });
        return true;
      }
    }
    SpriteRef sprite;
    bool has_sprite = false;
    if (auto* r = dynamic_cast<SpriteRenderer*>(&c)) sprite = r->sprite, has_sprite = true;
    if (auto* i = dynamic_cast<Image*>(&c)) sprite = i->sprite, has_sprite = true;
    if (has_sprite && field == "sprite") {
      // Shows the sprite's name, or "null" when there is none, as read-only text. It is reached
      // only when the component's own field list has no "sprite".
      through_copy<std::string>(sprite ? sprite->name : std::string("null"), FieldKind::String, field, fn, nullptr);
      return true;
    }
    return false;
  }

  // An animator parameter by name, of its own kind (a trigger reads as a bool; writing true sets
  // it, false resets it).
  static void with_animator_param(Animator& a, const std::string& name,
                                  const std::function<void(const FieldRef&)>& fn) {
    const AnimParam* param = nullptr;
    std::string names;
    // The loop does not stop at a match, because it also gathers the names for the error message.
    // Without a controller there are no parameters, and the message says "none".
    if (a.controller)
      for (const AnimParam& p : a.controller->params) {
        if (p.name == name) param = &p;
        names += (names.empty() ? "" : ", ") + p.name;
      }
    if (!param) bad("the Animator has no parameter '" + name + "' (" + (names.empty() ? "none" : names) + ")");
    // The prefix is put back so that messages name the field as the script wrote it.
    const std::string field = "param." + name;
    switch (param->type) {
      case AnimParamType::Bool:
        return through_copy<bool>(a.get_bool(name), FieldKind::Bool, field, fn, [&](bool v) { a.set_bool(name, v); });
      case AnimParamType::Trigger:
        return through_copy<bool>(a.get_bool(name), FieldKind::Bool, field, fn, [&](bool v) {
          if (v) a.set_trigger(name);
          else a.reset_trigger(name);
        });
      case AnimParamType::Int:
        return through_copy<int>(a.get_integer(name), FieldKind::Int, field, fn,
                                 [&](int v) { a.set_integer(name, v); });
      case AnimParamType::Float:
        return through_copy<float>(a.get_float(name), FieldKind::Float, field, fn,
                                   [&](float v) { a.set_float(name, v); });
    }
  }

  static void with_transform_field(Transform& tr, const std::string& field,
                                   const std::function<void(const FieldRef&)>& fn) {
    // Lambdas without captures convert to plain function pointers, so the table can be static and
    // shared by all transforms. A new field needs only a row here and its name in the error text
    // below.
    struct Entry {
      const char* name;
      Vec3 (*get)(const Transform&);
      void (*set)(Transform&, Vec3);  // nullptr: read only
    };
    static const Entry kEntries[] = {
        {"position", [](const Transform& t) { return t.position(); }, [](Transform& t, Vec3 v) { t.set_position(v); }},
        {"localPosition", [](const Transform& t) { return t.local_position(); },
         [](Transform& t, Vec3 v) { t.set_local_position(v); }},
        {"eulerAngles", [](const Transform& t) { return t.euler_angles(); },
         [](Transform& t, Vec3 v) { t.set_euler_angles(v); }},
        {"localEulerAngles", [](const Transform& t) { return t.local_euler_angles(); },
         [](Transform& t, Vec3 v) { t.set_local_euler_angles(v); }},
        {"localScale", [](const Transform& t) { return t.local_scale(); },
         [](Transform& t, Vec3 v) { t.set_local_scale(v); }},
        {"lossyScale", [](const Transform& t) { return t.lossy_scale(); }, nullptr},
    };
    for (const Entry& e : kEntries) {
      if (field != e.name) continue;
      Vec3 v = e.get(tr);
      // The setter always gets the whole vector. Writing 5 to "position.x" of an object at (1, 2,
      // 3) changes the copy to (5, 2, 3), and that is what set_position receives; an unchanged
      // copy is not written back.
      const Vec3 before = v;
      fn(FieldRef{FieldKind::Vec3, &v});
      if (!(v == before)) {
        if (!e.set) bad(std::string("Transform ") + e.name + " is read only");
        e.set(tr, v);
      }
      return;
    }
    bad("Transform has no field '" + field +
        "' (position, localPosition, eulerAngles, localEulerAngles, "
        "localScale, lossyScale)");
  }

  // Runs twice for a good line, first dry and then for real, so a branch must do its argument
  // checks before it looks at dry and must touch the game only after. A command tested later than
  // its checks would fail halfway through a script.
  void exec(const Line& l, bool dry) {
    const std::string& cmd = l.tokens[0].text;
    if (cmd == "load") return cmd_load(l, dry);
    if (cmd == "move") return cmd_move(l, dry);
    if (cmd == "seed") {
      need(l, 1, "seed N");
      long long v = parse_whole(arg(l, 1), "the seed", 0);
      if (!dry) random().set_seed(static_cast<std::uint64_t>(v));
      return;
    }
    if (cmd == "pref") return cmd_pref(l, dry);
    if (cmd == "settings") {
      need(l, 1, "settings reset");
      if (arg(l, 1) != "reset") bad("unknown settings command '" + arg(l, 1) + "' (reset)");
      if (!dry) app::settings_reset();
      return;
    }
    if (cmd == "frames") {
      need(l, 1, "frames N");
      long n = parse_whole(arg(l, 1), "the frame count", 0);
      // The limit is 86400 * 60 = 5184000 frames, the same day of game time that advance allows.
      // Testing it before the cast also keeps the count within an int.
      if (n > kMaxAdvance * 60) bad("at most " + num_text(kMaxAdvance * 60) + " frames in one line");
      if (!dry) engine_.run_frames(static_cast<int>(n), kFrame);
      return;
    }
    if (cmd == "advance") {
      need(l, 1, "advance SECONDS");
      double s = parse_number(arg(l, 1), "the seconds");
      if (s < 0 || s > kMaxAdvance) bad("the seconds must be 0 to " + num_text(kMaxAdvance));
      // Whole frames until at least that much real time has passed; the slack keeps 0.5 s
      // at 30 frames, not 31, through rounding.
      int n = static_cast<int>(std::ceil(s / kFrame - 1e-6));
      if (!dry) engine_.run_frames(n, kFrame);
      return;
    }
    if (cmd == "timescale") {
      need(l, 1, "timescale V");
      double v = parse_number(arg(l, 1), "the time scale");
      if (v < 0 || v > kMaxTimeScale) bad("the time scale must be 0 to " + num_text(kMaxTimeScale));
      if (!dry) engine_.time().set_time_scale(static_cast<float>(v));
      return;
    }
    if (cmd == "key") return cmd_key(l, dry);
    if (cmd == "pad") return cmd_pad(l, dry);
    if (cmd == "focus") {
      need(l, 1, "focus lost");
      if (arg(l, 1) != "lost") bad("focus takes lost, got '" + arg(l, 1) + "'");
      if (!dry) engine_.input().push_focus_lost();
      return;
    }
    if (cmd == "mouse") return cmd_mouse(l, dry);
    if (cmd == "touch") return cmd_touch(l, dry);
    if (cmd == "joystick") {
      if (l.tokens.size() == 2 && arg(l, 1) == "off") {
        // An empty optional takes the override away, whereas `joystick 0 0` keeps one in place
        // with the stick at the centre.
        if (!dry) engine_.input().set_joystick_override(std::nullopt);
        return;
      }
      need(l, 2, "joystick X Y (each -1..1) or joystick off");
      double x = parse_number(arg(l, 1), "X"), y = parse_number(arg(l, 2), "Y");
      if (std::fabs(x) > 1 || std::fabs(y) > 1) bad("joystick values are -1..1");
      if (!dry) engine_.input().set_joystick_override(Vec2{static_cast<float>(x), static_cast<float>(y)});
      return;
    }
    if (cmd == "click") return cmd_click(l, dry);
    if (cmd == "call") return cmd_call(l, dry);
    if (cmd == "set") return cmd_set(l, dry);
    if (cmd == "print") return cmd_print(l, dry);
    if (cmd == "expect") return cmd_expect(l, dry);
    if (cmd == "expect-pref") return cmd_expect_pref(l, dry);
    if (cmd == "expect-scene") {
      need(l, 1, "expect-scene NAME");
      // Asks the engine directly and not through scene(), so having no scene loaded is a failed
      // expectation shown as "(none)" and does not end the script.
      if (!dry && engine_.scene_name() != arg(l, 1))
        fail(l, "scene " + arg(l, 1), "scene " + (engine_.scene() ? engine_.scene_name() : std::string("(none)")));
      return;
    }
    if (cmd == "expect-timescale" || cmd == "expect-volume") {
      need(l, 2, cmd == "expect-timescale" ? "expect-timescale OP V" : "expect-volume OP V");
      Op op = parse_op(arg(l, 1));
      double v = parse_number(arg(l, 2), "the value");
      if (dry) return;
      bool ts = cmd == "expect-timescale";
      // Both values pass through the default tolerance, so a time scale stored as the float
      // nearest to 0.1 still equals 0.1.
      double found = ts ? engine_.time().time_scale() : audio_volume();
      if (!compare_numbers(found, op, v))
        fail(l, std::string(ts ? "time scale " : "volume ") + op_text(op) + " " + arg(l, 2), num_text(found));
      return;
    }
    if (cmd == "expect-count" || cmd == "expect-count-all") return cmd_expect_count(l, dry, cmd == "expect-count-all");
    if (cmd == "expect-active") {
      need(l, 2, "expect-active OBJECT true|false");
      const std::string& want = arg(l, 2);
      if (want != "true" && want != "false") bad("expect-active takes true or false, got '" + want + "'");
      if (dry) return;
      GameObject* g = find_object(arg(l, 1));
      // A missing object fails the line whichever state was expected: an object that is gone does
      // not count as inactive.
      if (!g) return fail(l, arg(l, 1) + " active " + want, "no such object");
      bool active = g->active_in_hierarchy();
      if (active != (want == "true")) fail(l, arg(l, 1) + " active " + want, active ? "true" : "false");
      return;
    }
    if (cmd == "expect-log" || cmd == "expect-no-log") return cmd_expect_log(l, dry, cmd == "expect-no-log");
    if (cmd == "screenshot") {
      need(l, 1, "screenshot PATH");
      if (dry) return;
      // This text stands when the host offers no screenshot function; the test before the call
      // keeps an empty function from being run. Otherwise the host can put its own reason here.
      // Either way the script goes on.
      std::string why = "no renderer in this build";
      if (!host_.screenshot || !host_.screenshot(arg(l, 1), why)) fail(l, "screenshot " + arg(l, 1), why);
      return;
    }
    if (cmd == "log") {
      need_at_least(l, 1, "log TEXT");
      // The text is printed as typed, so quotes around it show up in the output.
      if (!dry) out_ << "# " << rest(l, 1) << "\n";
      return;
    }
    bad("unknown command '" + cmd + "'");
  }

  // load SCENE [with OBJECT COMPONENT FIELD VALUE]...: each `with` writes a field of the built
  // scene before its create steps run (values that components read when they wake).
  void cmd_load(const Line& l, bool dry) {
    need_at_least(l, 1, "load SCENE [with OBJECT COMPONENT FIELD VALUE]...");
    const std::string& name = arg(l, 1);
    // Scenes are registered before a script runs, so a misspelt one is caught up front.
    if (!engine_.has_scene(name)) {
      std::string known;
      for (const auto& n : engine_.scene_names()) known += (known.empty() ? "" : ", ") + n;
      bad("no scene \"" + name + "\" (known: " + known + ")");
    }
    struct Preset {
      std::string object, component, field, value;
    };
    std::vector<Preset> presets;
    // Tokens 0 and 1 are the command and the scene. In `load Arena with Player Health max 50 with
    // Door Lock open true` the first group starts at 2 and ends at 7, just the five tokens a group
    // needs at least.
    std::size_t i = 2;
    while (i < l.tokens.size()) {
      // Only a bare with starts a group. Writing "with" in quotes lets the word be used as a name
      // or a value.
      if (l.tokens[i].quoted || arg(l, i) != "with")
        bad("expected 'with' after the scene name, got '" + arg(l, i) + "'");
      std::size_t end = i + 1;
      while (end < l.tokens.size() && (l.tokens[end].quoted || arg(l, end) != "with")) ++end;
      if (end - i < 5) bad("expected: with OBJECT COMPONENT FIELD VALUE");
      // The value is cut from the raw line up to the next with, not joined from tokens, so "(1,
      // 2)" keeps its inner blanks and quoted text its quotes, the form set_field also gets from
      // cmd_set.
      std::size_t value_end = end < l.tokens.size() ? l.tokens[end].begin : l.text.size();
      std::string value = l.text.substr(l.tokens[i + 4].begin, value_end - l.tokens[i + 4].begin);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      presets.push_back({arg(l, i + 1), arg(l, i + 2), arg(l, i + 3), value});
      i = end;
    }
    if (dry) return;
    if (presets.empty()) {
      engine_.load_now(name);
      return;
    }
    // Errors inside the load are kept and reported once the scene is in place.
    std::string error;
    // The exception is caught inside the callback so that it can't unwind through the engine in
    // the middle of a load. Later presets are still tried and the first error is kept. set_field
    // finds objects through engine_.scene() and not the callback's argument, so it depends on the
    // new scene being current by then.
    engine_.load_now(name, [&](Scene&) {
      for (const Preset& p : presets) {
        try {
          set_field(p.object, p.component, p.field, p.value);
        } catch (const LineError& e) {
          if (error.empty()) error = e.message;
        }
      }
    });
    if (!error.empty()) bad(error);
  }

  // move OBJECT X Y | move OBJECT to OTHER: the object and its body jump there (z kept), with
  // nothing left of a move the body was asked for before.
  void cmd_move(const Line& l, bool dry) {
    need_at_least(l, 3, "move OBJECT X Y | move OBJECT to OTHER");
    // Both forms have four tokens, so only the word "to" in the place of X tells them apart.
    const bool to_object = l.tokens.size() == 4 && arg(l, 2) == "to";
    if (!to_object) {
      need(l, 3, "move OBJECT X Y | move OBJECT to OTHER");
      // The result is dropped; the call is there to refuse bad numbers during the dry run.
      point(l, 2);
    }
    if (dry) return;
    GameObject& g = object_or_error(arg(l, 1));
    // The other object's position is read when the line runs, so the jump goes to where it is at
    // that moment and does not follow it afterwards.
    Vec2 p = to_object ? object_or_error(arg(l, 3)).transform().position().xy() : point(l, 2);
    const float z = g.transform().position().z;
    g.transform().set_position({p.x, p.y, z});
    if (auto* body = g.get_component<Rigidbody2D>()) {
      body->has_move_target_ = false;
      body->set_position(p);
    }
  }

  void cmd_pref(const Line& l, bool dry) {
    need_at_least(l, 1, "pref int|float|delete|clear|save|reload ...");
    const std::string& what = arg(l, 1);
    if (what == "int") {
      need(l, 3, "pref int KEY V");
      // The lowest int is written as a subtraction because 2147483648 alone does not fit a 32-bit
      // long. Where long is that narrow the test on the next line can't be true, but parse_whole
      // has already refused larger numbers through errno.
      long v = parse_whole(arg(l, 3), "the value", -2147483647L - 1);
      if (v > 2147483647L) bad("the value does not fit an int");
      if (!dry) app::pref_write_int(arg(l, 2), static_cast<int>(v));
    } else if (what == "float") {
      need(l, 3, "pref float KEY V");
      double v = parse_number(arg(l, 3), "the value");
      if (!dry) app::pref_write_float(arg(l, 2), static_cast<float>(v));
    } else if (what == "delete") {
      need(l, 2, "pref delete KEY");
      if (!dry) app::pref_delete(arg(l, 2));
    } else if (what == "clear") {
      need(l, 1, "pref clear");
      if (!dry) app::pref_clear();
    } else if (what == "save") {
      need(l, 1, "pref save");
      // A store that can't be written counts as a failed expectation, so the remaining lines still
      // run.
      if (!dry && !app::pref_save()) fail(l, "pref save", "the store could not be written (see the log)");
    } else if (what == "reload") {
      need(l, 1, "pref reload");
      if (!dry) app::pref_reload();
    } else {
      bad("unknown pref command '" + what + "' (int, float, delete, clear, save, reload)");
    }
  }

  void cmd_key(const Line& l, bool dry) {
    need(l, 2, "key down|up|tap NAME");
    const std::string& what = arg(l, 1);
    // The name is looked up in the dry run too, so a misspelt key is found before the game has
    // moved at all.
    Key k = key_from_name(arg(l, 2));
    if (k == Key::None) bad("unknown key '" + arg(l, 2) + "'");
    if (what != "down" && what != "up" && what != "tap") bad("key takes down, up or tap, got '" + what + "'");
    if (dry) return;
    Input& in = engine_.input();
    if (what == "down") {
      in.push_key(k, true);
    } else if (what == "up") {
      in.push_key(k, false);
    } else {
      // Held for exactly one frame; the release reaches the game at the start of the next.
      in.push_key(k, true);
      // A tap therefore costs 1/60 s of game time, unlike down and up, which only queue the event.
      // Scripts that count frames have to include it.
      engine_.frame(kFrame);
      in.push_key(k, false);
    }
  }

  // A game controller as the window's controller events feed it: buttons by name, the left stick.
  void cmd_pad(const Line& l, bool dry) {
    need_at_least(l, 2, "pad down|up|tap BUTTON | pad stick X Y | pad stick off");
    const std::string& what = arg(l, 1);
    Input& in = engine_.input();
    if (what == "stick") {
      if (l.tokens.size() == 3 && arg(l, 2) == "off") {
        if (!dry) in.push_pad_stick({});
        return;
      }
      need(l, 3, "pad stick X Y (each -1..1, y up)");
      double x = parse_number(arg(l, 2), "X"), y = parse_number(arg(l, 3), "Y");
      if (std::fabs(x) > 1 || std::fabs(y) > 1) bad("stick values are -1..1");
      if (!dry) in.push_pad_stick({static_cast<float>(x), static_cast<float>(y)});
      return;
    }
    need(l, 2, "pad down|up|tap BUTTON");
    PadButton b = pad_button_from_name(arg(l, 2));
    // Count is the lookup's answer for a name it doesn't know, so it must be turned away before it
    // is used as a button.
    if (b == PadButton::Count) bad("unknown pad button '" + arg(l, 2) + "'");
    if (what != "down" && what != "up" && what != "tap") bad("pad takes down, up, tap or stick, got '" + what + "'");
    if (dry) return;
    if (what == "tap") {
      in.push_pad_button(b, true);
      engine_.frame(kFrame);
      in.push_pad_button(b, false);
    } else {
      in.push_pad_button(b, what == "down");
    }
  }

  // Reads tokens i and i + 1 without a bounds check, so the caller checks the number of tokens
  // first. Calling it before the dry return makes it serve as the check as well as the conversion.
  static Vec2 point(const Line& l, std::size_t i) {
    return {static_cast<float>(parse_number(arg(l, i), "X")), static_cast<float>(parse_number(arg(l, i + 1), "Y"))};
  }

  void cmd_mouse(const Line& l, bool dry) {
    need_at_least(l, 1, "mouse down X Y | mouse up");
    const std::string& what = arg(l, 1);
    if (what == "down") {
      need(l, 3, "mouse down X Y");
      Vec2 p = point(l, 2);
      if (dry) return;
      // The pointer is moved before the button goes down, so that the press lands at the given
      // point and not at the previous one. `mouse up` takes no position and releases where the
      // pointer is.
      engine_.input().push_mouse_move(p);
      engine_.input().push_mouse_button(true);
    } else if (what == "up") {
      need(l, 1, "mouse up");
      if (!dry) engine_.input().push_mouse_button(false);
    } else {
      bad("mouse takes down or up, got '" + what + "'");
    }
  }

  void cmd_touch(const Line& l, bool dry) {
    need_at_least(l, 2, "touch begin|move ID X Y | touch end ID");
    const std::string& what = arg(l, 1);
    // The upper bound makes the cast to int lossless; without it a large id could wrap round to
    // that of another touch.
    int id = static_cast<int>(parse_whole(arg(l, 2), "the touch id", 0, INT_MAX));
    if (what == "begin" || what == "move") {
      need(l, 4, "touch begin|move ID X Y");
      Vec2 p = point(l, 3);
      if (dry) return;
      engine_.input().push_touch(id, p, what == "begin" ? TouchPhase::Began : TouchPhase::Moved);
      // Kept because `touch end` gives no position while the engine's event needs one; the finger
      // is lifted where it was last put.
      touch_pos_[id] = p;
    } else if (what == "end") {
      need(l, 2, "touch end ID");
      if (dry) return;
      auto it = touch_pos_.find(id);
      // Can be found only while running, since the dry pass does not fill touch_pos_. The entry is
      // erased on end, so ending the same touch twice is an error too.
      if (it == touch_pos_.end()) bad("touch " + std::to_string(id) + " has not begun");
      engine_.input().push_touch(id, it->second, TouchPhase::Ended);
      touch_pos_.erase(it);
    } else {
      bad("touch takes begin, move or end, got '" + what + "'");
    }
  }

  // Runs the button's click handlers through its "click" operation (the field list of every
  // button names it), so the console needs nothing of the UI beyond the field lists.
  void cmd_click(const Line& l, bool dry) {
    need(l, 1, "click OBJECT");
    if (dry) return;
    GameObject& g = object_or_error(arg(l, 1));
    Target b = target_or_error(g, "Button", arg(l, 1));
    // Only operations are wanted here, so the field callback does nothing; it can't be left out,
    // because a field that is also called "click" would run it.
    FieldFinder finder("click", [](const FieldRef&) {});
    Fields f(finder);
    b.comp->fields(f);
    if (!finder.found_op) bad("the Button on '" + arg(l, 1) + "' has no click operation");
    finder.op();
  }

  void cmd_call(const Line& l, bool dry) {
    need_at_least(l, 3, "call OBJECT COMPONENT OPERATION [ARGUMENT]...");
    if (dry) return;
    GameObject& g = object_or_error(arg(l, 1));
    Target t = target_or_error(g, arg(l, 2), arg(l, 1));
    if (!t.comp) bad("Transform has no operations");
    FieldFinder finder(arg(l, 3), [](const FieldRef&) {});
    Fields f(finder);
    t.comp->fields(f);
    // Four tokens are fixed: call, object, component and operation. `call Door Lock open 3` has
    // five, so one argument was given.
    const std::size_t given = l.tokens.size() - 4;
    // An operation may be listed both ways; arguments choose the one that takes them.
    if (finder.found_op_args && (given > 0 || !finder.found_op)) {
      // Reached when arguments were given, or when the operation has no plain form. With both
      // forms listed and no arguments, the plain one below runs and the fallbacks are not used.
      OpArgs args = parse_args(l, 4, finder.params, arg(l, 2) + "." + arg(l, 3));
      finder.op_args(args);  // after the visit: the operation may destroy or add components
      return;
    }
    if (!finder.found_op) bad(arg(l, 2) + " has no operation '" + arg(l, 3) + "'");
    if (given > 0) bad(arg(l, 2) + "." + arg(l, 3) + " takes no arguments");
    finder.op();
  }

  // Builds the text for argument errors, such as "hurt(amount, kind = 1)". A parameter without a
  // fallback is shown by name alone, which marks it as required.
  static std::string signature(const std::string& op, const std::vector<OpParam>& params) {
    std::string s = op + "(";
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i) s += ", ";
      s += params[i].name;
      if (params[i].fallback) s += " = " + std::string(params[i].fallback);
    }
    return s + ")";
  }

  // The arguments from token `first` on, checked against the parameters: numbers, true/false,
  // enum names (or indices), strings quoted or bare.
  static OpArgs parse_args(const Line& l, std::size_t first, const std::vector<OpParam>& params,
                           const std::string& op) {
    const std::size_t given = l.tokens.size() - first;
    if (given > params.size())
      bad(signature(op, params) + " takes " + std::to_string(params.size()) + " arguments, got " +
          std::to_string(given));
    OpArgs args;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const OpParam& p = params[i];
      if (i >= given && !p.fallback) bad(signature(op, params) + ": argument '" + p.name + "' is missing");
      // A fallback is text and goes through the same parsing as a typed argument, so both obey the
      // same rules. The test above has made sure that it is not null when it is needed.
      const std::string text = i < given ? l.tokens[first + i].text : std::string(p.fallback);
      const std::string what = std::string("argument '") + p.name + "'";
      OpArgs::Value v;
      switch (p.kind) {
        case FieldKind::Int: {
          long n = parse_whole(text, what.c_str(), -2147483647L - 1);
          if (n > 2147483647L) bad(what + " does not fit an int");
          v.number = static_cast<double>(n);
          break;
        }
        case FieldKind::Float:
        case FieldKind::Double: v.number = parse_number(text, what.c_str()); break;
        case FieldKind::Bool:
          if (text != "true" && text != "false") bad(what + " must be true or false, got '" + text + "'");
          v.number = text == "true" ? 1 : 0;
          break;
        case FieldKind::Enum: {
          // A reference to no value at all: check_enum reads only the names and their count, so
          // the null pointer is never followed. The operation receives the index as a number.
          FieldRef f{FieldKind::Enum, nullptr};
          f.enum_names = p.enum_names.data();
          f.enum_count = static_cast<int>(p.enum_names.size());
          v.number = check_enum(f, text, p.name);
          break;
        }
        default: v.text = text; break;
      }
      // One value is added per parameter, in order and with fallbacks filled in, so the operation
      // can index the list by parameter position.
      args.values.push_back(std::move(v));
    }
    return args;
  }

  void cmd_set(const Line& l, bool dry) {
    need_at_least(l, 4, "set OBJECT COMPONENT FIELD VALUE");
    // The value is not checked in the dry run, because its format depends on the kind of the
    // field, known only once the object exists.
    if (dry) return;
    set_field(arg(l, 1), arg(l, 2), arg(l, 3), rest(l, 4));
  }

  void set_field(const std::string& object, const std::string& component, const std::string& field,
                 const std::string& value) {
    GameObject& g = object_or_error(object);
    Target t = target_or_error(g, component, object);
    with_field(t, field, [&](const FieldRef& f) {
      if (f.kind == FieldKind::RefList) bad("field '" + field + "' is a list and cannot be set from the console");
      // The result is dropped; this is for its error, which lists the names that would have been
      // accepted, more than the general message on the next line can tell.
      if (f.kind == FieldKind::Enum) check_enum(f, strip_quotes(value), field);
      if (!field_from_text(f, value, &g)) bad("'" + value + "' is not a value for field '" + field + "'");
    });
    // Must follow with_field, so that a value written through a copy has reached the component
    // before it reacts. A transform has no component to tell and is skipped.
    if (t.comp) t.comp->on_validate();  // e.g. a collider tells its world
  }

  void cmd_print(const Line& l, bool dry) {
    need(l, 3, "print OBJECT COMPONENT FIELD");
    if (dry) return;
    GameObject& g = object_or_error(arg(l, 1));
    Target t = target_or_error(g, arg(l, 2), arg(l, 1));
    with_field(t, arg(l, 3), [&](const FieldRef& f) {
      out_ << arg(l, 1) << " " << arg(l, 2) << " " << arg(l, 3) << " = " << field_to_text(f) << "\n";
    });
  }

  // Removes one outer pair of quotes and leaves everything between as typed, backslashes included.
  // A lone quote is shorter than two characters and comes back unchanged.
  static std::string strip_quotes(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
  }

  // An enum value must be one of its names (or an index in range): a misspelt name would make
  // every != pass.
  static int check_enum(const FieldRef& f, const std::string& text, const std::string& field) {
    for (int i = 0; i < f.enum_count; ++i)
      if (text == f.enum_names[i]) return i;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Names are tried first and an index only after them, so a name made of digits keeps its
    // meaning. A number too large for long becomes the largest long and fails the range test.
    if (!text.empty() && !*end && v >= 0 && v < f.enum_count) return static_cast<int>(v);
    std::string names;
    for (int i = 0; i < f.enum_count; ++i) names += (i ? ", " : "") + std::string(f.enum_names[i]);
    bad("'" + text + "' is not a value of field '" + field + "' (" + names + ")");
  }

  // Ordering such kinds has no meaning, so this is a bad line that stops the script and not an
  // expectation that fails. The kind is known only from the live field, so the dry run can't find
  // it.
  static void only_equality(Op op, const char* kind) {
    if (op != Op::Eq && op != Op::Ne) bad(std::string(kind) + " fields compare only with == and !=");
  }

  // Compares a field with the expected text; true when the expectation holds.
  static bool compare_field(const FieldRef& f, Op op, const std::string& raw, const std::string& field) {
    switch (f.kind) {
      case FieldKind::Int:
      case FieldKind::Float:
      case FieldKind::Double: {
        double want = parse_number(raw, "the expected value");
        double found = f.kind == FieldKind::Int     ? *static_cast<const int*>(f.ptr)
                       : f.kind == FieldKind::Float ? *static_cast<const float*>(f.ptr)
                                                    : *static_cast<const double*>(f.ptr);
        // A float field holds the expected value rounded to float; compare with that.
        if (f.kind == FieldKind::Float) want = static_cast<float>(want);
        return compare_numbers(found, op, want);
      }
      case FieldKind::Bool: {
        only_equality(op, "Boolean");
        if (raw != "true" && raw != "false") bad("expected true or false, got '" + raw + "'");
        bool eq = *static_cast<const bool*>(f.ptr) == (raw == "true");
        return op == Op::Eq ? eq : !eq;
      }
      case FieldKind::Enum: {
        only_equality(op, "Enum");
        // Turning the text into an index and then back into a name lets a script write either: "1"
        // and the second name compare the same way.
        int want = check_enum(f, strip_quotes(raw), field);
        bool eq = field_to_text(f) == f.enum_names[want];
        return op == Op::Eq ? eq : !eq;
      }
      case FieldKind::String:
      case FieldKind::Text: {
        only_equality(op, "Text");
        bool eq = *static_cast<const std::string*>(f.ptr) == strip_quotes(raw);
        return op == Op::Eq ? eq : !eq;
      }
      case FieldKind::Vec2:
      case FieldKind::Vec3:
      case FieldKind::Color: {
        only_equality(op, "Vector and colour");
        std::vector<double> want = parse_tuple(raw);
        const float* found = static_cast<const float*>(f.ptr);  // Vec2/Vec3/Color are plain floats
        std::size_t n = f.kind == FieldKind::Vec2 ? 2 : f.kind == FieldKind::Vec3 ? 3 : 4;
        // Alpha may be left out of a colour and z out of a Vec3, but nothing shorter is taken.
        // Empty text gives no numbers and is refused here as well.
        std::size_t min = f.kind == FieldKind::Color ? 3 : 2;
        if (want.size() < min || want.size() > n)
          bad("expected " +
              std::string(f.kind == FieldKind::Color ? "(r, g, b, a)"
                          : n == 2                   ? "(x, y)"
                                                     : "(x, y, z)") +
              ", got '" + raw + "'");
        // Fewer numbers compare fewer components: (x, y) against a position checks x and y.
        bool eq = true;
        for (std::size_t i = 0; i < want.size(); ++i)
          eq = eq && std::fabs(found[i] - static_cast<float>(want[i])) <= kTolerance;
        // != holds when any compared component differs. Against a position of (1, 2, 5), `!= (1,
        // 2)` fails, because z is not looked at.
        return op == Op::Eq ? eq : !eq;
      }
      case FieldKind::Ref:
      case FieldKind::RefList: {
        only_equality(op, "Reference");
        // References are compared by the text that print shows for them, so a value copied from
        // its output can be used as the expected one.
        bool eq = field_to_text(f) == strip_quotes(raw);
        return op == Op::Eq ? eq : !eq;
      }
    }
    return false;
  }

  void cmd_expect(const Line& l, bool dry) {
    need_at_least(l, 5, "expect OBJECT COMPONENT FIELD OP VALUE");
    Op op = parse_op(arg(l, 4));
    if (dry) return;
    std::string want = rest(l, 5);
    std::string what = arg(l, 1) + " " + arg(l, 2) + " " + arg(l, 3) + " " + op_text(op) + " " + want;
    GameObject* g = find_object(arg(l, 1));
    // A missing object or component is a result that the script may go on from. An unknown field
    // or a malformed value still throws from inside with_field and ends the script.
    if (!g) return fail(l, what, "no object '" + arg(l, 1) + "'");
    Target t;
    if (!find_target(*g, arg(l, 2), t)) return fail(l, what, "no component " + arg(l, 2) + " on '" + arg(l, 1) + "'");
    with_field(t, arg(l, 3), [&](const FieldRef& f) {
      if (!compare_field(f, op, want, arg(l, 3))) fail(l, what, field_to_text(f));
    });
  }

  void cmd_expect_pref(const Line& l, bool dry) {
    need(l, 3, "expect-pref KEY OP VALUE");
    Op op = parse_op(arg(l, 2));
    const std::string& v = arg(l, 3);
    bool want_missing = v == "missing";
    if (want_missing && op != Op::Eq && op != Op::Ne) bad("'missing' compares only with == and !=");
    // The number is read in the dry run; 0 only fills the place for "missing" and is not compared
    // with anything.
    double want = want_missing ? 0 : parse_number(v, "the value (or missing)");
    if (dry) return;
    app::PrefValue p = app::pref_read(arg(l, 1));
    std::string what = "pref " + arg(l, 1) + " " + op_text(op) + " " + v;
    // The stored kind is shown for the reader of the failure and plays no part in the comparison:
    // an int 3 satisfies `== 3` just as a float does.
    std::string found = p.kind == app::PrefValue::Missing ? "missing"
                        : p.kind == app::PrefValue::Int   ? num_text(p.value) + " (int)"
                                                          : num_text(p.value) + " (float)";
    bool ok;
    // With == this holds when the key is missing, with != when it is there. In the numeric branch
    // a missing key fails every operator, even !=, so `!= 5` also demands that the key exists.
    if (want_missing) ok = (p.kind == app::PrefValue::Missing) == (op == Op::Eq);
    else ok = p.kind != app::PrefValue::Missing && compare_numbers(p.value, op, want);
    if (!ok) fail(l, what, found);
  }

  void cmd_expect_count(const Line& l, bool dry, bool all) {
    need(l, 3, all ? "expect-count-all SELECTOR OP N" : "expect-count SELECTOR OP N");
    Op op = parse_op(arg(l, 2));
    long n = parse_whole(arg(l, 3), "the count", 0);
    if (dry) return;
    const std::string& sel = arg(l, 1);
    long count = 0;
    Scene& s = scene();
    // expect-count skips objects that are not active in the hierarchy; expect-count-all takes them
    // in. The path lookups below get the same choice through their second argument.
    auto counts = [&](const GameObject& g) { return all || g.active_in_hierarchy(); };
    if (sel.rfind("tag:", 0) == 0) {
      std::string tag = sel.substr(4);
      s.visit_objects([&](GameObject& g) { count += counts(g) && g.compare_tag(tag); });
    } else if (sel.rfind("type:", 0) == 0) {
      std::string type = sel.substr(5);
      // Counts objects, so one that carries two components of the type adds 1. The slash form
      // below counts components and would give 2.
      s.visit_objects([&](GameObject& g) { count += counts(g) && g.find_component(type) != nullptr; });
    } else if (sel.find('/') != std::string::npos) {
      // "Player/axe" counts the object; "Player/AudioSource", when Player has no child of that
      // name, counts Player's components of that type that are not on their way out.
      if (s.find_path(sel, all)) {
        count = 1;
      } else {
        // The last slash splits the selector: "Level/Player/AudioSource" gives the owner
        // "Level/Player" and the type "AudioSource". If there is no such owner the count stays at
        // 0.
        const std::size_t slash = sel.rfind('/');
        GameObject* owner = s.find_path(sel.substr(0, slash), all);
        const std::string type = sel.substr(slash + 1);
        if (owner && counts(*owner) && !owner->destroying())
          for (const auto& c : owner->components())
            if (type == c->type_name() && !c->destroying()) ++count;
      }
    } else {
      s.visit_objects([&](GameObject& g) { count += counts(g) && g.name == sel; });
    }
    // The zero tolerance leaves whole numbers to compare exactly.
    if (!compare_numbers(static_cast<double>(count), op, static_cast<double>(n), 0.0))
      fail(l, std::string(all ? "count-all " : "count ") + sel + " " + op_text(op) + " " + arg(l, 3),
           std::to_string(count));
  }

  void cmd_expect_log(const Line& l, bool dry, bool none) {
    need(l, 1, none ? "expect-no-log \"TEXT\"" : "expect-log \"TEXT\"");
    const std::string& text = arg(l, 1);
    // Empty text is found in any line, so expect-log would pass on whatever had been logged.
    if (text.empty()) bad("the text to look for is empty");
    if (dry) return;
    const auto& lines = log_lines();
    std::size_t total = log_total();
    // The log may keep fewer lines than were ever written, so positions in it are shifted. With
    // 1000 written and 600 kept, lines[0] is number 400: a mark of 450 starts the search at index
    // 50, while a mark of 300 points at dropped lines and starts it at 0.
    std::size_t first = total - lines.size();  // number of lines[0]
    std::size_t from = log_mark_ > first ? log_mark_ - first : 0;
    const std::string* hit = nullptr;
    for (std::size_t i = from; i < lines.size() && !hit; ++i)
      if (lines[i].text.find(text) != std::string::npos) hit = &lines[i].text;
    std::string window =
        std::to_string(total - (log_mark_ > first ? log_mark_ : first)) + " lines since the last expect-log";
    if (none) {
      if (hit) fail(l, "no log \"" + text + "\"", "\"" + *hit + "\"");
    } else {
      if (!hit) fail(l, "log \"" + text + "\"", "none in " + window);
      // Moves to the end of the log and not just past the hit, and does so even when nothing was
      // found. Two expect-log lines in a row thus can't both match lines written before the first.
      // expect-no-log leaves the mark alone, so several can look over the same stretch.
      log_mark_ = total;
    }
  }

  Engine& engine_;
  std::string source_;
  std::ostream& out_;
  std::ostream& err_;
  const ConsoleHost& host_;
  // A count of log lines ever written, not an index into the kept ones. It starts at the total
  // when the Console is made, so earlier messages can't satisfy an expectation.
  std::size_t log_mark_;
  int failures_ = 0;
  // Holds only touches that have not ended, by id.
  std::map<int, Vec2> touch_pos_;
};

}  // namespace

ConsoleResult run_console(Engine& engine, const std::string& script, const std::string& source, std::ostream& out,
                          std::ostream& err, const ConsoleHost& host) {
  // A new Console for each call means that failures, touches and the log mark start afresh, while
  // the engine keeps its scene and input state from one script to the next.
  Console c(engine, source, out, err, host);
  return c.run(script);
}

ConsoleResult run_console_file(Engine& engine, const std::string& path, std::ostream& out, std::ostream& err,
                               const ConsoleHost& host) {
  // Through the file layer: a folder is not an empty script, and a pipe does not block.
  FileSystem& fs = real_file_system();
  std::string text;
  // An unreadable script gives the same exit code as a bad line, 2, but its message has no line
  // number. When the read succeeds, the path becomes the source name in front of each error.
  if (fs.read_file(path, text) != ReadStatus::Ok) {
    err << path << ": error: cannot read the script (" << fs.last_error() << ")\n";
    ConsoleResult r;
    r.exit_code = 2;
    return r;
  }
  return run_console(engine, text, path, out, err, host);
}

}  // namespace tw
