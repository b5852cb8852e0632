/*
 * Two property pages guard a program's password: one asks for it before a locked program opens,
 * and the other sets or clears it. Both load the stored password from a private copy of the
 * selected entry when their dialog initialises. The enter page compares the typed calculator codes
 * with that password. On a match it marks itself checked and posts an unlock command to the main
 * frame. The modify page keeps the new value in password_ until StoreToItem writes it back into
 * the program.
 */
#include "pages/QXPasswordPages.h"

#include "app/QXAppMessages.h"
#include "charset/CalcCharset.h"
#include "datamodel/QXDocEntry.h"
#include "datamodel/QXProgramItem.h"
#include "platform/CalcTextEdit.h"
#include "platform/MessageBox.h"
#include "platform/PropertySheet.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Size of the program's password field in bytes; passwordOf sizes its buffer from it and OnSet
// refuses anything longer.
constexpr int kMaxPassword = 8;
constexpr UINT kMsgWrongPassword = 10502;
constexpr UINT kMsgPasswordsDiffer = 10503;
constexpr UINT kMsgPasswordTooLong = 10504;
constexpr UINT kMsgPasswordAccepted = 10154;
constexpr UINT kMsgPasswordCleared = 10156;

// Null for a missing entry or for one whose item is not a program, so callers then leave the
// page's password as it is.
CQXProgramItem* programOf(CQXDocEntry* entry) {
  return entry ? dynamic_cast<CQXProgramItem*>(entry->GetItem()) : nullptr;
}

std::string passwordOf(const CQXProgramItem& program) {
  // The buffer is zeroed first, so the string ends at the first zero byte; a failed read gives an
  // empty password.
  char buffer[kMaxPassword + 1] = {};
  if (!program.GetPassword(buffer, sizeof buffer)) return {};
  return buffer;
}

// Loads the page from a private copy of the selected entry.
void loadCurrentItem(CQXDataPage* page) {
  // The copy is owned here and freed on return; when no item is current, nothing is loaded.
  std::unique_ptr<CQXDocEntry> entry;
  if (page->GetCurrentItem(&entry)) page->LoadFromItem(entry.get());
}

}  // namespace

void PreparePasswordEdit(QLineEdit* edit) {
  if (!edit) return;
  // No length limit: a box that dropped the ninth character would set or
  // compare another password than the one typed.
  MakeCalcTextEdit(edit);
}

// ---------------------------------------------------------------- enter

const CMessageMap& CQXEnterPasswortPage::messageMap() {
  static const CMessageMap map = MessageMapOf<CQXEnterPasswortPage>(CQXStandardMenuPage::messageMap())
                                     .command(kUnlockButton, &CQXEnterPasswortPage::OnUnlock);
  return map;
}

CQXEnterPasswortPage::CQXEnterPasswortPage() : CQXStandardMenuPage(kPageId) {}

CQXEnterPasswortPage::~CQXEnterPasswortPage() = default;

BOOL CQXEnterPasswortPage::OnInitDialog() {
  CQXStandardMenuPage::OnInitDialog();
  passwordEdit_ = GetDlgItemAs<QLineEdit>(kPasswordEdit);
  PreparePasswordEdit(passwordEdit_);
  loadCurrentItem(this);
  initialised_ = 1;
  return TRUE;
}

BOOL CQXEnterPasswortPage::LoadFromItem(CQXDocEntry* entry) {
  if (CQXProgramItem* program = programOf(entry)) password_ = passwordOf(*program);
  return TRUE;
}

BOOL CQXEnterPasswortPage::PreTranslateMessage(MSG* msg) {
  // Enter in the password box posts the unlock command to this page, the same route as the button,
  // and returning TRUE keeps the key from going further.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && passwordEdit_ && passwordEdit_->hasFocus()) {
    PostMessage(WM_COMMAND, kUnlockButton);
    return TRUE;
  }
  return CQXStandardMenuPage::PreTranslateMessage(msg);
}

void CQXEnterPasswortPage::OnUnlock() {
  // Exact, letter case included, on what the calculator shows: a code that
  // shows as an ASCII character is typed as that character in any font.
  if (!CalcTextsShowAlike(GetCalcEditCodes(passwordEdit_), password_, Qt::CaseSensitive)) {
    // A wrong password only informs the user: checked_ is left as it was and no unlock is posted.
    AfxMessageBox(kMsgWrongPassword, MB_ICONINFORMATION);
    return;
  }
  // This is set before the unlock command leaves, because the view opens the program only for a
  // page that reports its password checked.
  checked_ = TRUE;
  if (mainFrame) mainFrame->PostMessage(WM_COMMAND, kCmdUnlockProgram);
  if (CPropertySheet* sheet = GetSheet()) sheet->PostMessage(kSheetMsgResizeActivePage);
}

// ---------------------------------------------------------------- modify

const CMessageMap& CQXModifyPasswordPage::messageMap() {
  static const CMessageMap map = MessageMapOf<CQXModifyPasswordPage>(CQXStandardMenuPage::messageMap())
                                     .command(kSetButton, &CQXModifyPasswordPage::OnSet)
                                     .command(kClearButton, &CQXModifyPasswordPage::OnClear);
  return map;
}

CQXModifyPasswordPage::CQXModifyPasswordPage() : CQXStandardMenuPage(kPageId) {}

CQXModifyPasswordPage::~CQXModifyPasswordPage() = default;

BOOL CQXModifyPasswordPage::OnInitDialog() {
  CQXStandardMenuPage::OnInitDialog();
  newEdit_ = GetDlgItemAs<QLineEdit>(kNewEdit);
  repeatEdit_ = GetDlgItemAs<QLineEdit>(kRepeatEdit);
  PreparePasswordEdit(newEdit_);
  PreparePasswordEdit(repeatEdit_);
  loadCurrentItem(this);
  return TRUE;
}

BOOL CQXModifyPasswordPage::LoadFromItem(CQXDocEntry* entry) {
  if (CQXProgramItem* program = programOf(entry)) password_ = passwordOf(*program);
  // Loading resets the modified flag, since the password now held is the stored one.
  modified_ = 0;
  return TRUE;
}

BOOL CQXModifyPasswordPage::StoreToItem(CQXDocEntry* entry) {
  // Writes the page's password, which is empty after OnClear, into the program; an entry that is
  // no program is left alone and still reports success.
  if (CQXProgramItem* program = programOf(entry)) program->SetPassword(password_.c_str());
  return TRUE;
}

void CQXModifyPasswordPage::OnSet() {
  const std::string typed = GetCalcEditCodes(newEdit_);
  // Both boxes are compared as calculator codes; two empty boxes pass this check and the length
  // check and set an empty password.
  if (typed != GetCalcEditCodes(repeatEdit_)) {
    AfxMessageBox(kMsgPasswordsDiffer, MB_ICONINFORMATION);
    return;
  }
  // The program's field holds 8 bytes: a longer password is refused, with
  // the reason, and the program keeps the one it has.
  if (typed.size() > size_t(kMaxPassword)) {
    AfxMessageBox(kMsgPasswordTooLong, MB_ICONEXCLAMATION);
    return;
  }
  password_ = typed;
  modified_ = 1;
  AfxMessageBox(kMsgPasswordAccepted, MB_ICONINFORMATION);
}

void CQXModifyPasswordPage::OnClear() {
  // Clearing empties both boxes as well as the pending password, and marks the page modified so
  // that StoreToItem writes the empty one.
  if (newEdit_) newEdit_->clear();
  if (repeatEdit_) repeatEdit_->clear();
  password_.clear();
  modified_ = 1;
  AfxMessageBox(kMsgPasswordCleared, MB_ICONINFORMATION);
}
