/*
 * The program page edits a program's tokens through its base class and adds a BaseN check box, a
 * name check, and file import and export; the view builds the sheet of program pages around it.
 * For a program with a password, the view shows only the enter-password page. When that page posts
 * the unlock command, the view swaps it on a later turn of the event loop for the program,
 * modify-password and description pages. Import and export go through a scratch program item, so
 * the document's own item changes only through StoreToItem. While the view exists it adds a
 * password entry to the View menu, and it takes that entry out again when destroyed.
 */
#include "app/MainFrameFunctions.h"
#include "app/MenuPopups.h"
#include "app/QXDoc.h"
#include "datamodel/OrvoItemStore.h"
#include "charset/CalcCharset.h"
#include "classlib/MenuHelpers.h"
#include "datamodel/QXDocEntry.h"
#include "datamodel/QXProgramItem.h"
#include "pages/QXDescriptionPage.h"
#include "pages/QXPasswordPages.h"
#include "pages/QXProgramFile.h"
#include "pages/QXProgramPages.h"
#include "platform/CmdUI.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/PropertySheet.h"
#include "platform/RuntimeClass.h"
#include "tokens/SmallHelpers.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kMsgNameMissing = 10569;
constexpr UINT kMsgNameTaken = 10568;
constexpr UINT kPasswordMenuText = 10047;
constexpr DWORD kTextFilterIndex = 3;

// The filter the user chose last for an import, kept for the run.
DWORD importFilterIndex = 1;

CQXProgramItem* programOf(CQXDocEntry* entry) {
  return entry ? dynamic_cast<CQXProgramItem*>(entry->GetItem()) : nullptr;
}

QString filterOf(std::initializer_list<UINT> ids) {
  // BuildFileDialogFilter gets only a pointer, so the id list is ended by a zero: {10605, 10606,
  // 10620} becomes four values, the last of them 0.
  std::vector<UINT> list(ids);
  list.push_back(0);
  QString filter;
  BuildFileDialogFilter(list.data(), &filter);
  return filter;
}

}  // namespace

// ---------------------------------------------------------------- page

const CMessageMap& CQXProgramDataPage::messageMap() {
  using P = CQXProgramDataPage;
  static const CMessageMap map = MessageMapOf<P>(CQXProgramCtrlDataPage::messageMap())
                                     .command(kPasswordButton, &P::OnPasswordButton)
                                     .command(kBaseNCheck, &P::OnBaseN)
                                     .command(kCmdProgramImport, &P::OnImport)
                                     .updateUI(kCmdProgramImport, &P::OnUpdateFileCommand)
                                     .command(kCmdProgramExport, &P::OnExport)
                                     .updateUI(kCmdProgramExport, &P::OnUpdateFileCommand);
  return map;
}

CQXProgramDataPage::CQXProgramDataPage() : CQXProgramCtrlDataPage(kPageId) {}

CQXProgramDataPage::~CQXProgramDataPage() = default;

QCheckBox* CQXProgramDataPage::GetBaseNCheck() const { return GetDlgItemAs<QCheckBox>(kBaseNCheck); }

BOOL CQXProgramDataPage::OnInitDialog() {
  CQXProgramCtrlDataPage::OnInitDialog();
  // A page whose controls were not created loads nothing.
  if (!IsPageCreated()) return FALSE;
  std::unique_ptr<CQXDocEntry> entry;
  if (GetCurrentItem(&entry)) LoadFromItem(entry.get());
  initialised_ = 1;
  return FALSE;
}

BOOL CQXProgramDataPage::LoadFromItem(CQXDocEntry* entry) {
  QCheckBox* baseN = GetBaseNCheck();
  if (CQXProgramItem* program = programOf(entry)) {
    // A failed token read reports failure and leaves the check box as it was.
    if (!ReadProgramFromItem(program)) return FALSE;
    if (baseN) baseN->setChecked(program->IsBaseN());
    return TRUE;
  }
  // An entry that is not a program empties the editor and the name box instead of failing.
  if (GetEditor()) GetEditor()->ClearTokens();
  SetNameBox({});
  return TRUE;
}

BOOL CQXProgramDataPage::StoreToItem(CQXDocEntry* entry) {
  CQXProgramItem* program = programOf(entry);
  // Nothing is stored into an entry that is no program, or when the tokens fail to write; the
  // BaseN flag is set only after the tokens are written.
  if (!program || !WriteProgramToItem(program)) return FALSE;
  const QCheckBox* baseN = GetBaseNCheck();
  program->SetBaseN(baseN && baseN->isChecked());
  return TRUE;
}

BOOL CQXProgramDataPage::Validate(TreeItemInfo* info) {
  // Without a name box there is nothing to check, so the page passes.
  if (!GetNameEdit()) return TRUE;
  const std::string name = NameFromBox();
  if (name.empty()) return refuseName(kMsgNameMissing);
  auto* doc = dynamic_cast<CQXDoc*>(document);
  // Missing tree info, or a document of another class, skips the duplicate check; only an empty
  // name is refused then.
  if (!info || !doc) return TRUE;
  const std::string path = info->path;
  // The last backslash splits the path into a folder and the entry's own part: Progs\Main gives
  // folder Progs and own part Main; a path with no backslash is not checked for duplicates.
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return TRUE;
  const std::string folder = path.substr(0, slash), own = path.substr(slash + 1);
  COrvoItemStore* store = doc->GetItemStore();
  // The store gets the folder, the new name and the entry's own part; a taken name refuses the
  // page.
  if (store && store->IsDescriptionTaken(folder.c_str(), name.c_str(), own.c_str())) return refuseName(kMsgNameTaken);
  return TRUE;
}

BOOL CQXProgramDataPage::refuseName(UINT message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  // The page is brought to the front only when another page is active, so the user sees the name
  // box the message is about.
  if (CPropertySheet* sheet = GetSheet(); sheet && sheet->GetActivePage() != this) sheet->SetActivePage(this);
  if (QLineEdit* name = GetNameEdit()) name->setFocus();
  // Pane 1 is shown, the same call RefuseRow makes in the property-list page.
  SwitchToPane(1);
  // Returns FALSE, which Validate passes on to its caller.
  return FALSE;
}

void CQXProgramDataPage::OnPasswordButton() {
  CPropertySheet* sheet = GetSheet();
  if (!sheet) return;
  // Every page is checked, and the one with the modify-password id becomes active; a locked sheet
  // has no such page, so it stays as it is.
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    auto* page = dynamic_cast<CQXDataPage*>(sheet->GetPage(i));
    if (page && page->GetPageId() == CQXModifyPasswordPage::kPageId) sheet->SetActivePage(i);
  }
}

void CQXProgramDataPage::OnBaseN() { SetModified(TRUE); }

// Import and export are offered only while this page is the sheet's active page.
void CQXProgramDataPage::OnUpdateFileCommand(CCmdUI* ui) { ui->Enable(IsActivePage()); }

void CQXProgramDataPage::OnImport() {
  CFileDialog dialog(TRUE, QStringLiteral("cas"), {}, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     filterOf({10605, 10606, 10620}), this);
  // The last chosen filter is offered again; a cancelled dialog leaves it unchanged.
  dialog.SetFilterIndex(importFilterIndex);
  if (dialog.DoModal() != IDOK) return;
  importFilterIndex = dialog.GetFilterIndex();
  // QFile::encodeName turns the chosen path into local 8-bit bytes for the char-based reader.
  ReadProgramFile(QFile::encodeName(dialog.GetPathName()).constData());
}

void CQXProgramDataPage::OnExport() {
  CFileDialog dialog(FALSE, QStringLiteral("cas"), {}, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     filterOf({10605, 10606, 10604, 10620}), this);
  if (dialog.DoModal() != IDOK) return;
  // The chosen filter decides the form, whatever the name's extension.
  const QByteArray path = QFile::encodeName(dialog.GetPathName());
  // Only filter number kTextFilterIndex writes plain text; the other three filters write the
  // program file form.
  if (dialog.GetFilterIndex() == kTextFilterIndex) WriteProgramText(path.constData());
  else WriteProgramFile(path.constData());
}

BOOL CQXProgramDataPage::WriteProgramFile(const char* path) {
  // A scratch item is filled from the editor, so the export holds unsaved edits and leaves the
  // document's item untouched.
  CQXProgramItem program;
  if (!WriteProgramToItem(&program)) return FALSE;
  const QCheckBox* baseN = GetBaseNCheck();
  program.SetBaseN(baseN && baseN->isChecked());
  return ::WriteProgramFile(path, program);
}

BOOL CQXProgramDataPage::WriteProgramText(const char* path) {
  CQXProgramTokenEditor* editor = GetEditor();
  if (!editor) return FALSE;
  // The buffer is sized first from the editor's length for the text format, then filled and cut
  // back to the length actually written.
  QByteArray text(editor->GetTokensLength(kTokenFormatText), '\0');
  int length = 0;
  editor->GetTokens(reinterpret_cast<BYTE*>(text.data()), int(text.size()), &length, kTokenFormatText);
  text.truncate(length);
  // A text file for other programs: what the calculator shows, in UTF-8.
  return ::WriteProgramText(path, CalcPlainText({text.constData(), size_t(length)}).toUtf8());
}

BOOL CQXProgramDataPage::ReadProgramFile(const char* path) {
  CQXProgramItem program;
  // A file that fails to read leaves the editor untouched; one that reads replaces the tokens and
  // the check box and marks the page modified, so the import counts as an unsaved change.
  if (!::ReadProgramFile(path, &program)) return FALSE;
  ReadProgramFromItem(&program);
  if (QCheckBox* baseN = GetBaseNCheck()) baseN->setChecked(program.IsBaseN());
  SetModified(TRUE);
  return TRUE;
}

// ---------------------------------------------------------------- view

const CMessageMap& CQXProgramDataView::messageMap() {
  using V = CQXProgramDataView;
  static const CMessageMap map = MessageMapOf<V>(CQXDataPageView::messageMap())
                                     .command(kCmdUnlockProgram, &V::OnUnlock)
                                     .updateUI(kCmdUnlockProgram, &V::OnUpdateUnlock)
                                     .command(kCmdShowPasswordPage, &V::OnShowPasswordPage)
                                     .updateUI(kCmdShowPasswordPage, &V::OnUpdateShowPasswordPage);
  return map;
}

CQXProgramDataView::CQXProgramDataView(QWidget* parent) : CQXDataPageView(parent) {
  // The program page is the view's main page.
  mainPageId = CQXProgramDataPage::kPageId;
  mainPageMenuText = 10023;
}

CQXProgramDataView::~CQXProgramDataView() = default;

void CQXProgramDataView::addUnlockedPages() {
  AddPage(new CQXProgramDataPage);
  AddPage(new CQXModifyPasswordPage);
  AddPage(new CQXDescriptionPage);
}

BOOL CQXProgramDataView::CreatePages() {
  std::unique_ptr<CQXDocEntry> entry;
  // With no selected entry the view creates no pages, and it still reports success.
  if (!GetSelectedDocItem(&entry, nullptr) || !entry) return TRUE;
  const CQXProgramItem* program = programOf(entry.get());
  // A program with a password gets only the enter-password page; the other pages arrive later
  // through unlockNow.
  if (program && program->HasPassword()) AddPage(new CQXEnterPasswortPage);
  else addUnlockedPages();
  return TRUE;
}

// The view is locked exactly while the enter-password page is in the sheet.
BOOL CQXProgramDataView::IsLocked() const { return FindPageIndex(CQXEnterPasswortPage::kPageId) >= 0; }

void CQXProgramDataView::OnUnlock() {
  // The command comes through the enter-password page (the sheet offers it
  // to its active page first): the page goes once that route is left.
  QMetaObject::invokeMethod(this, &CQXProgramDataView::unlockNow, Qt::QueuedConnection);
}

void CQXProgramDataView::unlockNow() {
  const int index = FindPageIndex(CQXEnterPasswortPage::kPageId);
  CQXContentSheet* sheet = GetSheet();
  // A second queued unlock, arriving after the first one removed the page, finds no index and
  // returns.
  if (index < 0 || !sheet) return;
  // An unlock whose password another view's page checked (the user moved
  // on before it arrived) opens nothing here.
  auto* locked = dynamic_cast<CQXEnterPasswortPage*>(sheet->GetPage(index));
  if (!locked || !locked->IsPasswordChecked()) return;
  // Redraw is off while one page leaves and three arrive, so the sheet does not paint in between.
  SetRedraw(FALSE);
  sheet->RemovePage(index);
  // The page is taken out of the sheet now and freed later from the event loop, not deleted here.
  locked->deleteLater();
  addUnlockedPages();
  // The modify page is shown first and the program page last, which leaves the program page
  // active.
  ShowPage(CQXModifyPasswordPage::kPageId);
  ShowPage(CQXProgramDataPage::kPageId);
  SetRedraw(TRUE);
  Invalidate();
  update();
}

void CQXProgramDataView::OnUpdateUnlock(CCmdUI* ui) { UpdatePageCommand(CQXEnterPasswortPage::kPageId, ui); }

void CQXProgramDataView::OnShowPasswordPage() { ShowPage(CQXModifyPasswordPage::kPageId); }

void CQXProgramDataView::OnUpdateShowPasswordPage(CCmdUI* ui) { UpdatePageCommand(CQXModifyPasswordPage::kPageId, ui); }

int CQXProgramDataView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQXDataPageView::OnCreate(lpCreateStruct) == -1) return -1;
  // The password entry is inserted at the position of the show-description command in the View
  // popup; without that command, no entry is added.
  if (CMenu* view = GetMenuPopupByKey(kPopupView)) {
    const int at = FindMenuCommand(view, kCmdShowDescription);
    if (at >= 0) passwordItemAdded_ = InsertMenuString(view, kPasswordMenuText, kCmdShowPasswordPage, UINT(at));
  }
  return 0;
}

void CQXProgramDataView::OnDestroy() {
  // Only an entry this view added is removed, and the flag is reset so a second destroy removes
  // nothing.
  if (passwordItemAdded_) {
    if (CMenu* view = GetMenuPopupByKey(kPopupView)) RemoveMenuCommand(view, kCmdShowPasswordPage);
    passwordItemAdded_ = FALSE;
  }
  CQXDataPageView::OnDestroy();
}

// Registers the program pages, the view and both password pages by runtime class.
void RegisterProgramPageClasses() {
  RegisterRuntimeClass(RUNTIME_CLASS(CQXProgramCtrlDataPage));
  RegisterRuntimeClass(RUNTIME_CLASS(CQXProgramDataPage));
  RegisterRuntimeClass(RUNTIME_CLASS(CQXProgramDataView));
  RegisterRuntimeClass(RUNTIME_CLASS(CQXEnterPasswortPage));
  RegisterRuntimeClass(RUNTIME_CLASS(CQXModifyPasswordPage));
}
