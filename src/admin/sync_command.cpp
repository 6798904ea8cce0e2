// `VantoraAdmin sync [category ...]`: the shared icon folder of every bound view (or of each
// named one) brought in line with its program folder by the very passes of the tab click, with
// a progress line, a summary, and a clean stop on Ctrl+C.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "admin/commands.h"
#include "admin/console.h"
#include "admin/sync_console.h"
#include "admin/test_hooks.h"
#include "catalogue/category_sync.h"
#include "config/menu_files.h"
#include "config/view_info.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/platform.h"

namespace vx::admin {

namespace {

constexpr WindowHandle kNoWindow = 0;

// Reads the view file into `views`, once for every lookup of the run. False when it cannot be
// read (a missing network drive has shown its own message).
bool read_views(ViewTable& views) {
  std::string folder;
  if (!MenuFolder(kNoWindow, &folder)) return false;
  const std::string file = MenuFile(folder, kViewConfigFile);
  if (views.ReadFile(file)) return true;
  Err("无法读取视图配置文件 %s（文件不存在或不是有效的 XML）。请用 VantoraAdmin check "
      "查看原因。\n",
      file.c_str());
  return false;
}

// The view names of the view file, in document order, as the lookup of a view finds them.
struct ViewName {
  std::string name;
  bool bound = false;  // ViewAssociateCheck read as a number is 1, as the view lookup reads it
};

std::vector<ViewName> view_names(const ViewTable& views) {
  std::vector<ViewName> names;
  for (std::size_t k = 0; k < views.views().size(); ++k) {
    const VIEWINFO& view = views.views()[k];
    if (views.named(k) && !view.ViewName.empty())
      names.push_back(ViewName{view.ViewName, view.ViewAssociateCheck == 1});
  }
  return names;
}

struct Job {
  std::string name;
  SyncPlan plan;
};

// "2分05秒" and the like.
std::string duration(std::uint64_t seconds) {
  char text[48];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%u时%02u分%02u秒", unsigned(seconds / 3600),
                  unsigned(seconds / 60 % 60), unsigned(seconds % 60));
  else if (seconds >= 60)
    std::snprintf(text, sizeof text, "%u分%02u秒", unsigned(seconds / 60), unsigned(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%u秒", unsigned(seconds));
  return text;
}

// The run's progress line: rewritten in place on a console, otherwise one line per category.
class ProgressLine {
 public:
  explicit ProgressLine(bool console) : console_(console) {}

  // Shows `text` as the current state (console only, at most every 200 ms unless `now`).
  void update(const std::string& text, std::uint64_t ms, bool now) {
    if (!console_ || (!now && ms < last_ + 200)) return;
    last_ = ms;
    show(text);
  }
  // The last state of a category, kept on its own line.
  void finish(const std::string& text) {
    if (console_) {
      show(text);
      Out("\n");
      shown_ = 0;
    } else {
      Out("%s\n", text.c_str());
    }
  }
  // A line of its own, below the progress line.
  void note(const std::string& text) {
    if (console_ && shown_) {
      Out("\n");
      shown_ = 0;
    }
    Out("%s\n", text.c_str());
  }

 private:
  void show(const std::string& text) {
    std::string line = "\r" + text;
    if (text.size() < shown_) line.append(shown_ - text.size(), ' ');
    Out("%s", line.c_str());
    shown_ = text.size();
  }

  bool console_;
  std::uint64_t last_ = 0;
  std::size_t shown_ = 0;
};

}  // namespace

int RunSync(const Options& options) {
  InstallStopHandler();
  const bool com = platform().com->initialize_apartment() >= 0;
  bool problem = false;

  // The categories: each named one, or every view of the view file bound to a folder; a
  // category whose icon folders another name already stands for is synchronised once.
  std::vector<Job> jobs;
  std::set<std::string> folders;
  ViewTable views;
  auto add = [&](const std::string& name, bool named, bool bound) {
    Job job{name, PlanCategorySync(name.c_str(), kNoWindow, &views)};
    if (!job.plan.runnable) {
      if (!named && bound) {
        // Bound to a folder, yet the click makes no icons for it either: say so.
        Err("视图“%s”绑定了程序文件夹，但控件不能为它制作图标（名称不能用作图标文件夹："
            "以 \\ 或 / 开头、含 ':' 或 \"..\"、是设备名，或路径过长），未同步。\n",
            name.c_str());
        problem = true;
      }
      if (named) {
        Err("分类“%s”不是绑定了程序文件夹的视图"
            "（视图不存在、未绑定文件夹或名称不可用），未同步。\n",
            name.c_str());
        problem = true;
      }
      return;
    }
    if (folders.insert(CategoryFolderName(name)).second) jobs.push_back(std::move(job));
  };
  if (options.categories.empty()) {
    if (!read_views(views)) {
      if (com) platform().com->uninitialize();
      StopDone();
      return kExitProblem;
    }
    for (const ViewName& view : view_names(views)) add(view.name, false, view.bound);
    // A bound view it cannot synchronise has been named above: there is one.
    if (jobs.empty() && !problem) Out("视图配置文件中没有绑定程序文件夹的视图，无需同步。\n");
  } else {
    // Without the view file no named category is found: each is named below.
    read_views(views);
    for (const std::string& name : options.categories) add(name, true, false);
  }

  std::size_t planned = 0;  // icons to make in the categories not yet run
  for (const Job& job : jobs) planned += job.plan.to_make;

  ClockPort* clock = platform().clock;
  std::uint64_t ticks = ExtendTickCount(0, clock->tick());
  const std::uint64_t start = ticks;
  auto elapsed = [&] {
    ticks = ExtendTickCount(ticks, clock->tick());
    return ticks - start;
  };

  ProgressLine line(StdoutIsConsole());
  SyncOutcome total;
  std::size_t icons_done = 0;  // over the whole run
  std::size_t categories_done = 0;
  bool cancelled = false;
  for (std::size_t k = 0; k < jobs.size() && !cancelled; ++k) {
    const Job& job = jobs[k];
    planned -= job.plan.to_make;
    const std::uint64_t category_start = elapsed();
    const std::string prefix =
        format("[%u/%u] %s", unsigned(k + 1), unsigned(jobs.size()), job.name.c_str());
    line.update(prefix + format(": 程序 %u 个，图标待制作 %u 个", unsigned(job.plan.programs),
                                unsigned(job.plan.to_make)),
                category_start, true);

    std::size_t done_before = icons_done;  // of the run, when the current passes began
    SyncHooks hooks;
    hooks.check_icons = true;
    hooks.keep_icons_of_missing_folder = true;
    hooks.views = &views;
    hooks.cancelled = [] { return StopRequested(); };
    hooks.progress = [&](const SyncProgress& p) {
      icons_done = done_before + p.done;
      const std::uint64_t ms = elapsed();
      const double rate = ms ? icons_done * 1000.0 / double(ms) : 0.0;
      const std::size_t left = p.total - p.done + planned;
      std::string text =
          prefix + format(": 图标 %u/%u，%.1f 个/秒", unsigned(p.done), unsigned(p.total), rate);
      if (rate > 0 && left) text += "，剩余约 " + duration(std::uint64_t(left / rate + 0.5));
      line.update(text, ms, p.done == p.total);
      OnSyncIconsMade(icons_done);
    };
    SyncOutcome done = SyncCategoryIcons(job.name.c_str(), kNoWindow, hooks);
    // The click copies an icon to the local folder one click after making it: the passes run
    // once more for a category that got new icons, so that the next click finds nothing to do.
    // What still fails then is what failed.
    if (done.ran && !done.cancelled && done.made > 0) {
      done_before = icons_done;
      const SyncOutcome copies = SyncCategoryIcons(job.name.c_str(), kNoWindow, hooks);
      done.cancelled = copies.cancelled;
      done.made += copies.made;
      done.removed += copies.removed;
      done.copied += copies.copied;
      done.removed_local += copies.removed_local;
      done.failed_programs = copies.failed_programs;
      done.failed_files = copies.failed_files;
      if (copies.folder_state != ProgramFolderState::kListed) {
        done.folder_state = copies.folder_state;
        done.folder_error = copies.folder_error;
      }
      done.unlisted_folder = copies.unlisted_folder;
      done.unlisted_error = copies.unlisted_error;
    }

    if (!done.ran) {
      line.note(prefix + ": 图标文件夹无法建立（网络盘不可写或路径无效），未同步。");
      problem = true;
      continue;
    }
    // A program folder that is gone or cannot be listed says nothing of which games are gone:
    // the category keeps its icons and is named, where a click would empty it.
    const bool folder_failed = done.folder_state != ProgramFolderState::kListed;
    if (folder_failed) {
      if (done.folder_state == ProgramFolderState::kMissing)
        line.note(prefix + format(": 程序文件夹 %s 不存在，未删除该分类的图标。请恢复游戏目录，"
                                  "或在视图文件中改正 ViewAssociatePath。",
                                  job.plan.folder.c_str()));
      else
        line.note(prefix + format(": 程序文件夹 %s 无法读取（错误 %ld），未删除该分类的图标。"
                                  "请检查权限、网络或磁盘。",
                                  job.plan.folder.c_str(), done.folder_error));
      problem = true;
    }
    // An icon folder that could not be listed left passes out: the category is not in line.
    const bool icons_failed = !done.unlisted_folder.empty();
    if (icons_failed) {
      line.note(prefix + format(": 图标文件夹 %s 无法读取（错误 %ld），该分类的图标未能全部同步。"
                                "请检查权限、网络或磁盘。",
                                done.unlisted_folder.c_str(), done.unlisted_error));
      problem = true;
    }
    cancelled = done.cancelled;
    if (!cancelled && !folder_failed && !icons_failed) ++categories_done;
    total.made += done.made;
    total.removed += done.removed;
    total.copied += done.copied;
    total.removed_local += done.removed_local;
    total.failed_programs.insert(total.failed_programs.end(), done.failed_programs.begin(),
                                 done.failed_programs.end());
    total.failed_files.insert(total.failed_files.end(), done.failed_files.begin(),
                              done.failed_files.end());
    const std::uint64_t seconds = (elapsed() - category_start + 500) / 1000;
    line.finish(prefix +
                format(": 程序 %u 个，制作图标 %u 个，删除 %u 个，复制到本地 %u 个，本地删除 %u "
                       "个，失败 %u 个，用时 %s%s",
                       unsigned(done.programs), unsigned(done.made), unsigned(done.removed),
                       unsigned(done.copied), unsigned(done.removed_local),
                       unsigned(done.failed_programs.size() + done.failed_files.size()),
                       duration(seconds).c_str(), cancelled ? "（已中断）" : ""));
  }

  const std::size_t failed = total.failed_programs.size() + total.failed_files.size();
  Out("%s：%u/%u 个分类，制作图标 %u 个，删除 %u 个，复制到本地 %u 个，本地删除 %u 个，失败 %u "
      "个，用时 %s。\n",
      cancelled ? "同步已中断" : "同步结束", unsigned(categories_done), unsigned(jobs.size()),
      unsigned(total.made), unsigned(total.removed), unsigned(total.copied),
      unsigned(total.removed_local), unsigned(failed), duration((elapsed() + 500) / 1000).c_str());
  if (!total.failed_programs.empty()) {
    Out("无法制作图标的程序：\n");
    for (const std::string& program : total.failed_programs) Out("  %s\n", program.c_str());
  }
  if (!total.failed_files.empty()) {
    Out("无法复制或删除的图标文件：\n");
    for (const std::string& file : total.failed_files) Out("  %s\n", file.c_str());
  }
  if (cancelled)
    Out("已按 Ctrl+C 停止：正在制作的图标已完成，没有留下不完整的图标。再次运行 VantoraAdmin sync "
        "即可补齐。\n");
  else if (failed)
    Out("请检查上述文件（权限、占用或损坏的程序文件），然后再次运行 VantoraAdmin sync。\n");
  if (problem) Out("有分类未能同步，原因见上文。\n");

  if (com) platform().com->uninitialize();
  StopDone();
  if (cancelled) return kExitInterrupted;
  return problem || failed ? kExitProblem : kExitOk;
}

}  // namespace vx::admin
