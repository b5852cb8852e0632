// One folder of many programs in the program's main window (offscreen):
// what a user does there, timed at 500, 5,000 and 50,000 programs (or the
// sizes given as arguments), always on the folder's last program.
//
//   folder_bench [N ...]       e.g. folder_bench 500 5000 50000 200000
//
// Each step is timed in wall time from the user's input until the event
// loop is idle again, five times (the figures of one step at 50,000 and
// more vary by a third from run to run on a shared machine); the median
// is printed as
//
//   step NAME: T500 / T5000 / T50000 ms
//
// then what the shared label sizes held after each size (the labels kept
// and the memory that dropping them gives back once the window is gone),
// then the verdict, computed from the figures: each step against its own
// target at 50,000 (or the largest size below it): 500 ms for the folder's
// selections, 200 ms for the others; and each step's growth from one size
// to the next, from 5,000 on, against n log n (12.7 x from 5,000 to 50,000,
// 4.5 x from 50,000 to 200,000), opening and saving the whole file aside.
// Each verdict line names the steps that miss it, and a step that did not
// do what it stands for misses too. What a step needs before it (selecting
// the item, opening its page) is done untimed; a step that changes the
// document is undone, untimed, where the next run needs it as it was.
//
// FOLDER_BENCH_STEP=NAME in the environment runs that step alone, and
// NAME,NAME,... those steps in the benchmark's order (each step does its
// own preparation), e.g. to profile it; with
// FOLDER_BENCH_PERF_CTL=FIFO under `perf record -D -1 --control fifo:FIFO`
// only the timed parts are recorded (after the first).
#include "app/AppServices.h"
#include "app/DocManagerEx.h"
#include "app/ItemClipboardFormats.h"
#include "app/QXDoc.h"
#include "app/QXDocItemOps.h"
#include "app/QXDocLinkCommands.h"
#include "app/QXIconView.h"
#include "app/QXMainFrame.h"
#include "app/QXSingleDocTemplate.h"
#include "app/QXTreeView.h"
#include "datamodel/HeaderKinds.h"
#include "datamodel/QXDocEntry.h"
#include "datamodel/QXProgramItem.h"
#include "pages/QXPageView.h"
#include "pages/QXProgramPages.h"
#include "pages/QXViewTable.h"
#include "platform/ItemSizeCache.h"
#include "platform/MessageBox.h"
#include "platform/OleDataSource.h"
#include "platform/WinApp.h"
#include "tests/support/BenchmarkSupport.h"
#include "tests/support/OverwriteClicker.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

tallix::test::OverwriteClicker* oui = nullptr;

using tallix::test::sizesFrom;
using tallix::test::TestEnvironment;
using tallix::test::verdict;

constexpr int kRuns = 5;
constexpr const char* kFolder = "\\Calculator\\Program";
constexpr const char* kLastName = "ZZZZZZZZ";
constexpr const char* kRenamed = "ZZZZZZZY";
constexpr UINT kCmdUndo = 57643;
constexpr UINT kCmdViewList = 22402;
constexpr UINT kCmdViewIcons = 22403;
constexpr UINT kCmdViewDetails = 22405;

// Unique names of letters, none starting with Y or Z, in a scattered order,
// so that the names above come last in the folder.
std::string fillerName(int i) {
  unsigned v = unsigned(i) * 2654435761u;  // a bijection of 32-bit values
  std::string name(8, 'A');
  for (int k = 7; k >= 1; --k) {
    name[size_t(k)] = char('A' + v % 26);
    v /= 26;
  }
  name[0] = char('A' + v % 24);
  return name;
}

CQXDocEntry* programEntry(const std::string& name, int length) {
  auto* program = new CQXProgramItem;
  program->SetName(name.c_str());
  std::vector<BYTE> text(size_t(length), BYTE(0x41 + length % 26));
  text.back() = 0xFF;
  program->SetDataBlock(text.data(), int(text.size()));
  auto* entry = new CQXDocEntry;
  entry->SetItem(program);
  entry->SetKind(kKindProgram);
  return entry;
}

// Until the event loop has nothing left to do.
void idle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// FOLDER_BENCH_PERF_CTL names the control FIFO of `perf record --control
// fifo:PATH -D -1`: only the timed steps are then recorded, all but the
// first, which fills what the program keeps.
void perfControl(const char* command) {
  static FILE* fifo = [] {
    const char* path = std::getenv("FOLDER_BENCH_PERF_CTL");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  if (!fifo) return;
  std::fputs(command, fifo);
  std::fflush(fifo);
}

double timed(const std::function<void()>& step) {
  static int calls = 0;
  if (calls++ > 0) perfControl("enable\n");
  QElapsedTimer timer;
  timer.start();
  step();
  idle();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  perfControl("disable\n");
  return ms;
}

class Window {
 public:
  Window() {
    app.m_pDocManager = std::make_unique<CDocManagerEx>();
    app.AddDocTemplate(new CQXSingleDocTemplate(128, 128, 135, RUNTIME_CLASS(CQXDoc), RUNTIME_CLASS(CQXMainFrame),
                                                RUNTIME_CLASS(CQXTreeView)));
    app.OnFileNew();
    frame = qobject_cast<CQXMainFrame*>(app.m_pMainWnd);
    frame->setGeometry(40, 40, 900, 700);
    frame->show();
    QApplication::setActiveWindow(frame);
    idle();
  }
  ~Window() {
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    app.m_pDocManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CQXDoc* doc() const { return qobject_cast<CQXDoc*>(frame->GetActiveDocument()); }
  CQXTreeView* tree() const { return doc()->GetTreeView(); }
  QTreeWidget* treeWidget() const { return tree()->GetTreeCtrl().GetTreeWidget(); }

  bool receive(const std::string& name, int length) {
    std::unique_ptr<CQXDocEntry> entry(programEntry(name, length));
    return doc()->StoreReceivedItem(entry.get(), TRUE) && doc()->SaveItem(entry.get(), nullptr);
  }
  // The path of the folder's first or last entry, by the tree.
  std::string entryPath(bool last) {
    HTREEITEM folder = tree()->FindPath(kFolder);
    const int count = folder ? folder->childCount() : 0;
    if (!count) return {};
    char path[256] = "";
    tree()->GetItemPath(folder->child(last ? count - 1 : 0), path, sizeof path);
    return path;
  }
  std::string lastPath() { return entryPath(true); }
  int count() {
    HTREEITEM folder = tree()->FindPath(kFolder);
    return folder ? folder->childCount() : 0;
  }
  std::string selected() {
    TreeSelectionInfo info;
    return tree()->GetSelection(&info) ? info.path : "";
  }
  std::string firstPath() { return entryPath(false); }
  QPoint treePoint(const std::string& path) {
    HTREEITEM item = tree()->FindPath(path.c_str());
    if (!item) return {-1, -1};
    tree()->GetTreeCtrl().EnsureVisible(item);
    return treeWidget()->visualItemRect(item).center();
  }
  void clickTree(const std::string& path) {
    const QPoint at = treePoint(path);
    QTest::mouseClick(treeWidget()->viewport(), Qt::LeftButton, {}, at);
  }
  // Selects `path` as a click does, untimed, and waits for its page.
  void select(const std::string& path) {
    clickTree(path);
    idle();
    auto* view = qobject_cast<CQXDataPageView*>(frame->GetContentView());
    const QDeadlineTimer until(3000);
    while (view && !view->GetSheet()->isEnabled() && !until.hasExpired()) QTest::qWait(5);
  }
  CQXProgramDataPage* programPage() const {
    auto* view = qobject_cast<CQXDataPageView*>(frame->GetContentView());
    return view ? dynamic_cast<CQXProgramDataPage*>(view->GetSheet()->GetActivePage()) : nullptr;
  }
  CQXIconView* iconView() const { return qobject_cast<CQXIconView*>(frame->GetContentView()); }
  // The folder's icon view with its last entry selected by a click.
  CQXIconView* iconViewOnLast() {
    select(kFolder);
    CQXIconView* view = iconView();
    if (!view) return nullptr;
    COrvoListCtrl* list = view->GetListCtrl();
    const int last = list->GetItemCount() - 1;
    list->EnsureVisible(last, FALSE);
    idle();
    QRect rect;
    list->GetItemRect(last, &rect, LVIR_ICON);
    QTest::mouseClick(list->GetItemView()->viewport(), Qt::LeftButton, {}, rect.center());
    idle();
    return view;
  }
  QPoint lastIconPoint(CQXIconView* view) {
    COrvoListCtrl* list = view->GetListCtrl();
    QRect rect;
    list->GetItemRect(list->GetItemCount() - 1, &rect, LVIR_ICON);
    return rect.center();
  }
  void command(UINT id) { frame->SendMessage(WM_COMMAND, id); }

  CWinApp app;
  CQXMainFrame* frame = nullptr;
};

using Step = std::function<double(Window&, int run)>;

struct Result {
  std::string name;
  std::vector<double> ms;  // per size
};

// The step running, and the steps that did not do what they stand for
// (also said on stderr).
std::string g_step;
std::vector<std::string> g_undone;

void check(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "  (%s: %s did not do what it should)\n", g_step.c_str(), what);
  if (std::find(g_undone.begin(), g_undone.end(), g_step) == g_undone.end()) g_undone.push_back(g_step);
}

std::string figure(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The steps, in the order they run; each leaves the folder's last program
// named kLastName.
std::vector<std::pair<std::string, Step>> steps(const QString& file) {
  std::vector<std::pair<std::string, Step>> s;
  // The first show of the folder's labels, as in a new process: none was
  // measured before.
  s.emplace_back("select_folder", [](Window& w, int) {
    w.select("\\Calculator\\Matrix");
    tallix::ItemSizeCache::Clear();
    return timed([&] { w.clickTree(kFolder); });
  });
  // The folder shown before, selected again.
  s.emplace_back("select_folder_again", [](Window& w, int) {
    w.select(kFolder);
    w.select("\\Calculator\\Matrix");
    const double ms = timed([&] { w.clickTree(kFolder); });
    check(w.iconView() && w.iconView()->GetListCtrl()->GetItemCount() == w.count(), "select again");
    return ms;
  });
  // The folder's format, changed from the one before (shown in it before).
  const auto format = [](UINT from, UINT to) {
    return [from, to](Window& w, int) {
      w.select(kFolder);
      w.command(from);
      idle();
      const double ms = timed([&] { w.command(to); });
      CQXIconView* view = w.iconView();
      const DWORD type = to == kCmdViewList ? LVS_SMALLICON : to == kCmdViewIcons ? LVS_ICON : LVS_REPORT;
      check(view && (view->GetListCtrl()->GetStyle() & LVS_TYPEMASK) == type &&
                view->GetListCtrl()->GetItemCount() == w.count(),
            "format");
      w.command(kCmdViewIcons);
      idle();
      return ms;
    };
  };
  s.emplace_back("format_list", format(kCmdViewIcons, kCmdViewList));
  s.emplace_back("format_icons", format(kCmdViewList, kCmdViewIcons));
  s.emplace_back("format_details", format(kCmdViewIcons, kCmdViewDetails));
  s.emplace_back("select_folder_details", [](Window& w, int) {
    w.select(kFolder);
    w.command(kCmdViewDetails);
    w.select("\\Calculator\\Matrix");
    const double ms = timed([&] { w.clickTree(kFolder); });
    w.command(kCmdViewIcons);
    return ms;
  });
  s.emplace_back("receive_program_selected", [](Window& w, int run) {
    w.select(w.lastPath());
    const int before = w.count();
    const double ms = timed([&] { w.command(CQXDocLinkCommands::ID_LINK_RECEIVE); });
    check(w.count() == before + 1, "receive");
    (void)run;
    return ms;
  });
  s.emplace_back("collapse_folder", [](Window& w, int) {
    w.select(w.lastPath());
    HTREEITEM folder = w.tree()->FindPath(kFolder);
    const double ms = timed([&] { w.treeWidget()->collapseItem(folder); });
    check(w.selected() == kFolder, "collapse");
    w.tree()->GetTreeCtrl().Expand(folder, TVE_EXPAND);
    return ms;
  });
  s.emplace_back("icon_delete", [](Window& w, int) {
    CQXIconView* view = w.iconViewOnLast();
    if (!view) return -1.0;
    const int before = w.count();
    const double ms = timed([&] { QTest::keyClick(view->GetListCtrl()->GetItemView(), Qt::Key_Delete); });
    check(w.count() == before - 1, "icon delete");
    w.command(kCmdUndo);
    idle();
    return ms;
  });
  s.emplace_back("tree_delete", [](Window& w, int) {
    w.select(w.lastPath());
    w.treeWidget()->setFocus();
    idle();
    const int before = w.count();
    const double ms = timed([&] { QTest::keyClick(w.treeWidget(), Qt::Key_Delete); });
    check(w.count() == before - 1, "tree delete");
    QTest::keyClick(w.treeWidget(), Qt::Key_Z, Qt::ControlModifier);
    idle();
    return ms;
  });
  s.emplace_back("undo_delete", [](Window& w, int) {
    w.select(w.lastPath());
    w.treeWidget()->setFocus();
    idle();
    QTest::keyClick(w.treeWidget(), Qt::Key_Delete);
    idle();
    const int before = w.count();
    const double ms = timed([&] { QTest::keyClick(w.treeWidget(), Qt::Key_Z, Qt::ControlModifier); });
    check(w.count() == before + 1, "undo");
    return ms;
  });
  s.emplace_back("icon_drag_nowhere", [](Window& w, int) {
    CQXIconView* view = w.iconViewOnLast();
    if (!view) return -1.0;
    QWidget* viewport = view->GetListCtrl()->GetItemView()->viewport();
    const QPoint at = w.lastIconPoint(view);
    bool dragged = false;
    SetDoDragDropHandler([&dragged](COleDataSource&, DROPEFFECT, QWidget*) {
      dragged = true;
      return DROPEFFECT(DROPEFFECT_NONE);
    });
    const double ms = timed([&] {
      QTest::mousePress(viewport, Qt::LeftButton, {}, at);
      QTest::mouseMove(viewport, at + QPoint(40, 40));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(40, 40));
    });
    SetDoDragDropHandler(nullptr);
    check(dragged, "drag");
    return ms;
  });
  s.emplace_back("edit_then_click_another", [](Window& w, int) {
    w.select(w.lastPath());
    CQXProgramDataPage* page = w.programPage();
    if (!page) return -1.0;
    page->GetEditor()->setFocus();
    QTest::keyClicks(page->GetEditor(), QStringLiteral("1"));
    const std::string other = w.firstPath();
    const double ms = timed([&] { w.clickTree(other); });
    check(w.selected() == other, "edit then click");
    return ms;
  });
  s.emplace_back("save_after_edit", [](Window& w, int) {
    w.select(w.lastPath());
    CQXProgramDataPage* page = w.programPage();
    if (!page) return -1.0;
    page->GetEditor()->setFocus();
    QTest::keyClicks(page->GetEditor(), QStringLiteral("2"));
    const double ms = timed([&] { QTest::keyClick(page->GetEditor(), Qt::Key_S, Qt::ControlModifier); });
    check(!w.doc()->IsModified(), "save");
    return ms;
  });
  s.emplace_back("rename_then_click_another", [](Window& w, int) {
    const std::string other = w.firstPath();
    double ms = -1;
    for (int k = 0; k < 2; ++k) {
      w.select(w.lastPath());
      CQXProgramDataPage* page = w.programPage();
      if (!page) return -1.0;
      QLineEdit* name = page->GetNameEdit();
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, QString::fromLatin1(k == 0 ? kRenamed : kLastName));
      const double t = timed([&] { w.clickTree(other); });
      HTREEITEM folder = w.tree()->FindPath(kFolder);
      check(folder && folder->child(folder->childCount() - 1)->text(0) == QLatin1String(k == 0 ? kRenamed : kLastName),
            "rename");
      if (k == 0) ms = t;
    }
    return ms;
  });
  s.emplace_back("paste_same_folder", [](Window& w, int) {
    CQXIconView* view = w.iconViewOnLast();
    if (!view) return -1.0;
    QAbstractItemView* list = view->GetListCtrl()->GetItemView();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    idle();
    const int before = w.count();
    const double ms = timed([&] { QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier); });
    check(w.count() >= before && !oui->questions.empty(), "paste");
    oui->questions.clear();
    return ms;
  });
  s.emplace_back("open_last_selected", [file](Window& w, int) {
    const std::string last = w.lastPath();
    w.select(last);
    w.doc()->OnSaveDocument(file);
    w.doc()->SetModifiedFlag(FALSE);
    w.doc()->OnNewDocument();
    idle();
    const double ms = timed([&] { w.app.OpenDocumentFile(file); });
    check(w.selected() == last, "open");
    return ms;
  });
  s.emplace_back("new_program", [](Window& w, int) {
    CQXIconView* view = w.iconViewOnLast();
    if (!view) return -1.0;
    const int before = w.count();
    const double ms =
        timed([&] { QTest::keyClick(view->GetListCtrl()->GetItemView(), Qt::Key_F2, Qt::ControlModifier); });
    check(w.count() == before + 1, "new program");
    return ms;
  });
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  tallix::test::isolateProcess();
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  // Every question gets its first button (Oui, OK).
  SetMessageBoxHandler([](const MessageBoxRequest& r) {
    const UINT type = r.type & 0xF;
    return type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES : IDOK;
  });
  // The question over an item of the same name gets Oui.
  tallix::test::OverwriteClicker clicker;
  clicker.buttons.assign(1000000, 1);
  oui = &clicker;
  RegisterQXMainFrameClasses();
  RegisterQXPageClasses();
  RegisterItemClipboardFormats();
  BuildAppImageLists();
  CQXDoc::SetSelectionViewFunction(&ShowSelectionView);
  const std::vector<int> sizes = sizesFrom(argc, argv, {500, 5000, 50000});

  QTemporaryDir dir;
  std::vector<Result> results;
  std::vector<std::string> memory;
  for (size_t si = 0; si < sizes.size(); ++si) {
    const int n = sizes[si];
    {
      Window w;
      // A receive files one more program with a new name each time.
      int received = 0;
      CQXDocLinkOperations ops;
      ops.receiveNP = ops.receiveMCS = [&w, &received](CQXDocServices*, BOOL) {
        const std::string name = "ZZZZZZX" + std::string(1, char('A' + received++ % 26));
        return w.receive(name, 40);
      };
      w.doc()->SetLinkOperations(ops);
      for (int i = 0; i < n - 1; ++i) w.receive(fillerName(i), 20 + i % 180);
      w.receive(kLastName, 60);
      // Saved under a name, so that Ctrl+S writes it there.
      const QString file = QDir(dir.path()).filePath(QStringLiteral("folder-%1.qxd").arg(n));
      w.doc()->OnSaveDocument(file);
      w.doc()->SetPathName(file, FALSE);
      w.doc()->SetModifiedFlag(FALSE);
      idle();
      auto list = steps(file);
      if (const char* only = std::getenv("FOLDER_BENCH_STEP"); only && *only) {
        const QStringList names = QString::fromLatin1(only).split(QLatin1Char(','));
        std::erase_if(list, [&names](const auto& step) { return !names.contains(QString::fromStdString(step.first)); });
      }
      if (results.empty())
        for (const auto& [name, step] : list) results.push_back({name, {}});
      for (size_t k = 0; k < list.size(); ++k) {
        std::vector<double> runs;
        g_step = list[k].first;
        for (int run = 0; run < kRuns; ++run) {
          runs.push_back(list[k].second(w, run));
          check(runs.back() >= 0, "its preparation");
        }
        results[k].ms.push_back(median(runs));
        std::fprintf(stderr, "  %d %s: %.0f ms\n", n, list[k].first.c_str(), results[k].ms.back());
      }
    }
    // What the shared label sizes hold once the window is gone: the bytes
    // that dropping them gives back (their texts are theirs alone then).
    const qsizetype kept = tallix::ItemSizeCache::Entries();
    const qsizetype bound = tallix::ItemSizeCache::Bound();
    const double before = double(mallinfo2().uordblks);
    tallix::ItemSizeCache::Clear();
    const double freed = before - double(mallinfo2().uordblks);
    memory.push_back("label sizes after " + std::to_string(n) + ": " + std::to_string(kept) + " kept (bound " +
                     std::to_string(bound) + "), " + figure("%.1f MB", freed / 1e6) +
                     figure(" (%.0f bytes each)", kept ? freed / double(kept) : 0.0));
  }

  for (const Result& r : results) {
    std::printf("step %s:", r.name.c_str());
    for (size_t i = 0; i < r.ms.size(); ++i) std::printf("%s %.0f", i ? " /" : "", r.ms[i]);
    std::printf(" ms\n");
  }
  for (const std::string& line : memory) std::printf("%s\n", line.c_str());
  // Each step against its own target, at 50,000 or the largest size below.
  const auto targetOf = [](const std::string& name) { return name.rfind("select_folder", 0) == 0 ? 500.0 : 200.0; };
  size_t judged = 0;  // the largest size up to 50,000, else the smallest
  for (size_t i = 1; i < sizes.size(); ++i) {
    const bool within = sizes[i] <= 50000, judgedWithin = sizes[judged] <= 50000;
    if (within ? !judgedWithin || sizes[i] > sizes[judged] : !judgedWithin && sizes[i] < sizes[judged]) judged = i;
  }
  std::string missed;
  for (const Result& r : results)
    if (r.ms[judged] > targetOf(r.name))
      missed += (missed.empty() ? "" : ", ") + r.name + figure(" (%.0f ms)", r.ms[judged]);
  std::printf("at %d: target 500 ms for select_folder*, 200 ms for the others: %s%s\n", sizes[judged],
              verdict(missed.empty()), missed.empty() ? "" : (" by " + missed).c_str());
  // Growth from each size to the next, from 5,000 on, against n log n;
  // opening and saving write or read the whole file.
  const auto wholeFile = [](const std::string& name) {
    return name == "open_last_selected" || name == "save_after_edit";
  };
  for (size_t i = 1; i < sizes.size(); ++i) {
    const double a = sizes[i - 1], b = sizes[i];
    if (a < 5000 || b <= a) continue;
    const double target = b * std::log(b) / (a * std::log(a));
    std::string over, largestStep;
    double largest = 0;
    for (const Result& r : results) {
      if (wholeFile(r.name)) continue;
      const double g = r.ms[i] / std::max(r.ms[i - 1], 1.0);
      if (g > largest) largest = g, largestStep = r.name;
      if (g > target) over += (over.empty() ? "" : ", ") + r.name + figure(" (%.1f x)", g);
    }
    std::printf("T%d / T%d: target %.1f x (n log n), open_last_selected and save_after_edit aside; "
                "largest %.1f x (%s): %s%s\n",
                sizes[i], sizes[i - 1], target, largest, largestStep.c_str(), verdict(over.empty()),
                over.empty() ? "" : (" by " + over).c_str());
  }
  std::printf("steps done as they should: %s", verdict(g_undone.empty()));
  for (size_t k = 0; k < g_undone.size(); ++k) std::printf("%s%s", k ? ", " : " by ", g_undone[k].c_str());
  std::printf("\n");
  CQXDoc::SetSelectionViewFunction(nullptr);
  return 0;
}
