// The report of `VantoraAdmin check`: lines grouped in sections, each ok, a warning (the menu
// runs, something is worse than it should be) or a problem (something the menu needs is
// missing), each with its facts. Written for a person on the console (GBK, as the control's
// messages) or as JSON for a script (UTF-8, as JSON requires).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::admin {

enum class Level { kOk, kWarning, kProblem };

// One fact of a line: a text (GBK), a number or a truth value, under a name for scripts.
struct Fact {
  enum class Kind { kText, kNumber, kBool, kNull };
  std::string name;
  Kind kind = Kind::kNull;
  std::string text;
  std::int64_t number = 0;
  bool flag = false;
};

Fact Text(const char* name, std::string value);
Fact Number(const char* name, std::int64_t value);
Fact Bool(const char* name, bool value);

struct Line {
  std::string section;  // the section's name for scripts ("boot", "menu", ...)
  std::string id;       // what the line is about, for scripts ("install_root", "view:RPG", ...)
  Level level = Level::kOk;
  std::string text;    // what was found (GBK)
  std::string advice;  // what to do, empty for an ok line (GBK)
  std::vector<Fact> facts;
};

class Report {
 public:
  // Starts a section: its name for scripts and its title on the console (GBK).
  void Section(const char* name, const char* title);
  // A line of the current section.
  Line& Add(std::string id, Level level, std::string text, std::string advice = {},
            std::vector<Fact> facts = {});

  int problems() const;
  int warnings() const;
  // 0 when nothing the menu needs is missing, 1 otherwise.
  int ExitStatus() const;

  // The console text: each section's title, then its lines ("正常", "警告", "问题" first).
  std::string Console() const;
  // The same facts as one JSON object; every text converted from GBK to UTF-8.
  std::string Json() const;

  const std::vector<Line>& lines() const { return lines_; }

 private:
  struct SectionTitle {
    std::string name, title;
  };
  std::vector<SectionTitle> sections_;
  std::vector<Line> lines_;
};

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);

}  // namespace vx::admin
