/*
 * Runs the application object's life. AfxWinMain calls InitInstance and then Run. Run's Qt event
 * loop lasts until AfxPostQuitMessage exits it, and ExitInstance then saves the recent-file list.
 * While the loop runs, the dispatcher's aboutToBlock signal drives OnIdle. The recent files are
 * kept newest first in recentFiles_, read from and written to the profile, and listed in the File
 * menu ahead of a placeholder action. The remaining members hand their work to the document
 * manager or make the printer on first use.
 */
#include "platform/WinApp.h"

#include "platform/CmdUI.h"
#include "platform/CommandLineInfo.h"
#include "platform/DocManager.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/PrintSystem.h"
#include "platform/Profile.h"
#include "platform/QtTranslations.h"
#include "platform/TerminationSignal.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

constexpr char kRecentFileSection[] = "Recent File List";
// Set by the constructor and cleared by the destructor only while it still points at that object,
// so the most recently built application is the one returned.
CWinApp* g_app = nullptr;

QString recentFileKey(UINT index) {
  // The index counts from zero and the key from one: index 0 reads "File1".
  return tallix::profileKey(QLatin1String(kRecentFileSection), QStringLiteral("File%1").arg(index + 1));
}

}  // namespace

QString ShortRecentFileName(const QString& path, qsizetype longest) {
  if (path.size() <= longest) return path;
  const QLatin1Char slash('/');
  const qsizetype rootLength = path.startsWith(slash) ? 1 : 0;
  const qsizetype nameAt = path.lastIndexOf(slash) + 1;
  if (nameAt <= rootLength) return path;  // no folder to leave out
  const QString root = path.left(rootLength) + QLatin1String("...");
  // For "/home/u/calculs/doc.qxd" with longest 20, the folders are home, u and calculs and the
  // tail starts as "/doc.qxd". "/calculs/doc.qxd" fits (4 + 16 = 20), "/u/calculs/doc.qxd" does
  // not (22), so the result is "/.../calculs/doc.qxd".
  const QStringList folders = path.mid(rootLength, nameAt - 1 - rootLength).split(slash);
  QString tail = slash + path.mid(nameAt);
  // The folders nearest the file first, while they fit; the name in any case.
  for (qsizetype i = folders.size() - 1; i >= 0; --i) {
    const QString longer = slash + folders[i] + tail;
    if (root.size() + longer.size() > longest) break;
    tail = longer;
  }
  return root + tail;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd.data() : nullptr; }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // When start-up fails, a main window it already made is destroyed before ExitInstance, whose
  // result becomes the exit code.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

void AfxPostQuitMessage(int exitCode) {
  CWinApp* app = AfxGetApp();
  // Outside Run's loop a quit request is dropped, so it cannot end a later loop early.
  if (!app || !app->running_) return;
  app->exitCode_ = exitCode;
  QCoreApplication::exit(exitCode);
}

const CMessageMap& CWinApp::messageMap() {
  // Built once, on first use, on top of the base map. Every id from the first recent-file entry to
  // the sixteenth reaches OnOpenRecentFile with its id.
  static const CMessageMap map = MessageMapOf<CWinApp>(CCmdTarget::messageMap())
                                     .command(ID_APP_EXIT, &CWinApp::OnAppExit)
                                     .updateUI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
                                     .commandEx(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile);
  return map;
}

CWinApp::CWinApp(QObject* parent) : QObject(parent) {
  g_app = this;
  // Qt's own dialogs in the language of a library loaded already, else the
  // system's; the application installs them again once it loads its own.
  tallix::installQtTranslations();
  // When no event dispatcher exists yet, no idle hook is connected and OnIdle is never called from
  // here.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CWinApp::onAboutToBlock);
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  // With no command line seen (m_pCmdInfo null) the list is saved as well.
  if (!m_pCmdInfo || m_pCmdInfo->m_nShellCommand != CCommandLineInfo::AppUnregister) SaveStdProfileSettings();
  return 0;
}

int CWinApp::Run() {
  // Closing the last window no longer ends the loop by itself; it ends only through an explicit
  // exit such as AfxPostQuitMessage.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (m_pMainWnd) {
    // The termination signal is connected only while exec runs; without a main window no loop runs
    // and ExitInstance follows at once.
    const tallix::TerminationSignal termination;
    connect(&termination, &tallix::TerminationSignal::received, this, &CWinApp::EndWithoutQuestions);
    running_ = true;
    exitCode_ = QCoreApplication::exec();
    running_ = false;
  }
  return ExitInstance();
}

void CWinApp::EndWithoutQuestions() {
  // Once under way, a second signal changes nothing.
  if (std::exchange(ending_, true)) return;
  const auto again = [this](int ms) {
    // ending_ is cleared before the retry, otherwise the retry would see a run already under way
    // and return at once.
    QTimer::singleShot(ms, this, [this] {
      ending_ = false;
      EndWithoutQuestions();
    });
  };
  QWidget* open = QApplication::activePopupWidget();
  if (!open) open = QApplication::activeModalWidget();
  if (open) {
    // Escape first, as the user would; one that stays is closed.
    if (open == dismissed_) {
      open->close();
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(open, &press);
      QCoreApplication::sendEvent(open, &release);
    }
    dismissed_ = open;
    // A zero-delay retry lets the closed widget's own loop unwind before the next check.
    again(0);
    return;
  }
  // Back in the message loop itself, with no command under way.
  if (!running_ || CWnd::IsCommandRunning() || QThread::currentThread()->loopLevel() > 1) {
    again(50);
    return;
  }
  auto* frame = qobject_cast<CFrameWnd*>(m_pMainWnd.data());
  // OnCloseDocument closes the document without the save question.
  if (CDocument* doc = frame ? frame->GetActiveDocument() : nullptr) doc->OnCloseDocument();
  if (m_pMainWnd) m_pMainWnd->DestroyWindow();
  else AfxPostQuitMessage(0);
}

BOOL CWinApp::OnIdle(LONG count) {
  if (count == 0)
    if (auto* frame = qobject_cast<CFrameWnd*>(m_pMainWnd.data())) frame->OnIdleUpdateCmdUI();
  return FALSE;
}

void CWinApp::onAboutToBlock() {
  // Once per batch of events; not while a command runs its own loop.
  if (inIdle_ || CWnd::IsCommandRunning()) return;
  inIdle_ = true;
  OnIdle(0);
  inIdle_ = false;
}

void CWinApp::SetRegistryKey(const char* key) { registryKey_ = QString::fromLatin1(key ? key : ""); }

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
  maxRecentFiles_ = maxRecentFiles;
  recentFiles_.clear();
  const QSettings profile = tallix::openProfile();
  for (UINT i = 0; i < maxRecentFiles; ++i) {
    const QString path = profile.value(recentFileKey(i)).toString();
    // Empty keys are skipped, so the entries after a gap move up.
    if (!path.isEmpty()) recentFiles_.append(path);
  }
}

void CWinApp::SaveStdProfileSettings() {
  // With no list loaded, the profile is left as it is.
  if (maxRecentFiles_ == 0) return;
  QSettings profile = tallix::openProfile();
  // The whole section is removed first, so a list that shrank from four files to two leaves no
  // File3 or File4 behind.
  profile.remove(QLatin1String(kRecentFileSection));
  for (qsizetype i = 0; i < recentFiles_.size(); ++i) profile.setValue(recentFileKey(UINT(i)), recentFiles_[i]);
  profile.sync();
}

void CWinApp::AddToRecentFileList(const QString& path) {
  if (maxRecentFiles_ == 0 || path.isEmpty()) return;
  // The path is made absolute, so the same file reached through different relative paths is one
  // entry. It moves to the front, and the oldest entry drops off past the limit.
  const QString full = QFileInfo(path).absoluteFilePath();
  recentFiles_.removeAll(full);
  recentFiles_.prepend(full);
  while (recentFiles_.size() > qsizetype(maxRecentFiles_)) recentFiles_.removeLast();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  // With no menu to fill (a tool bar button, for example), the command is only enabled or
  // disabled.
  if (maxRecentFiles_ == 0 || !pCmdUI->m_pMenu || !pCmdUI->m_pAction) {
    pCmdUI->Enable(maxRecentFiles_ != 0 && !recentFiles_.isEmpty());
    return;
  }
  QAction* placeholder = pCmdUI->m_pAction;
  if (placeholder->property("recentIndex").isValid()) {  // an entry, not the placeholder
    pCmdUI->Enable(TRUE);
    return;
  }
  QMenu* menu = pCmdUI->m_pMenu;
  for (QAction* a : menu->actions())
    if (a->property("recentIndex").isValid()) delete a;
  for (qsizetype i = 0; i < recentFiles_.size(); ++i) {
    QString shown = QDir::toNativeSeparators(ShortRecentFileName(recentFiles_[i]));
    // Doubling '&' keeps it from being read as a mnemonic; the leading "&1" gives the first entry
    // the mnemonic 1.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), menu);
    const UINT id = ID_FILE_MRU_FILE1 + UINT(i);
    entry->setData(id);
    entry->setProperty("commandId", id);
    entry->setProperty("recentIndex", int(i));
    menu->insertAction(placeholder, entry);
  }
  // The placeholder stays visible, disabled, only while the list is empty.
  placeholder->setVisible(recentFiles_.isEmpty());
  pCmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  const qsizetype index = qsizetype(nID) - ID_FILE_MRU_FILE1;
  if (index < 0 || index >= recentFiles_.size()) return FALSE;
  const QString path = recentFiles_[index];
  // A file that fails to open leaves the list, and the menu drops it on its next update.
  if (!OpenDocumentFile(path)) recentFiles_.removeAll(path);
  return TRUE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.ParseArguments(QCoreApplication::arguments()); }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  m_pCmdInfo = &info;
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileDDE:  // no DDE conversation follows here: open what was named, else a new document
      if (!info.m_strFileName.isEmpty()) return OpenDocumentFile(info.m_strFileName) != nullptr;
      // A routed ID_FILE_NEW handler runs first; OnFileNew is the fallback. Start-up goes on only
      // when a main window was made.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
      // The window stays hidden while the named file prints, then the frame closes, and FALSE ends
      // start-up.
      m_nCmdShow = SW_HIDE;
      if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd) {
        m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
      }
      return FALSE;
    case CCommandLineInfo::AppUnregister: {
      const BOOL done = Unregister();
      // An embedded run reports no result.
      if (!info.m_bRunEmbedded) AfxMessageBox(done ? AFX_IDP_UNREG_DONE : AFX_IDP_UNREG_FAILURE);
      return FALSE;
    }
    default:
      // Other shell commands let start-up go on.
      return TRUE;
  }
}

CDocument* CWinApp::OpenDocumentFile(const QString& path) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (!m_pDocManager) m_pDocManager = std::make_unique<CDocManager>();
  m_pDocManager->AddDocTemplate(docTemplate);
}

BOOL CWinApp::DoPromptFileName(QString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                               CDocTemplate* docTemplate) {
  return m_pDocManager && m_pDocManager->DoPromptFileName(fileName, titleId, flags, openFileDialog, docTemplate);
}

void CWinApp::RegisterShellFileTypes(BOOL compat) {
  if (m_pDocManager) m_pDocManager->RegisterShellFileTypes(compat);
}

void CWinApp::UnregisterShellFileTypes() {
  if (m_pDocManager) m_pDocManager->UnregisterShellFileTypes();
}

BOOL CWinApp::Unregister() {
  UnregisterShellFileTypes();
  QSettings profile = tallix::openProfile();
  profile.clear();
  profile.sync();
  // TRUE only when clearing and writing the profile reported no error.
  return profile.status() == QSettings::NoError;
}

QPrinter* CWinApp::GetPrinter() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>();
    // A name set before the printer existed is applied here.
    if (!printerName_.isEmpty()) printer_->setPrinterName(printerName_);
  }
  return printer_.get();
}

QPrinter* CWinApp::GetPrinterIfServiceAnswers() {
  return tallix::askPrintService(m_pMainWnd) ? GetPrinter() : nullptr;
}

void CWinApp::SetPrinterName(const QString& name) {
  // Once the printer exists, the name goes straight to it and printerName_ is no longer kept.
  if (printer_) printer_->setPrinterName(name);
  else printerName_ = name;
}

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CWinApp::OnFilePrintSetup() {
  QPrinter* printer = GetPrinterIfServiceAnswers();
  if (!printer) return;
  QPrintDialog dialog(printer, m_pMainWnd);
  // The dialog changes the shared printer itself, so its settings reach later jobs.
  dialog.exec();
}

void CWinApp::WinHelp(DWORD data, UINT command) { ShowHelp(data, command); }

void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }

void CWinApp::OnAppExit() {
  // Posted: the frame refuses a close while a command runs, and this one
  // still does.
  if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}
