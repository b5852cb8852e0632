/*
 * Asks for a program's password: the dialog shows the program name and takes a typed password,
 * both in calculator-character edits, and closes with a send, skip or cancel result that
 * RunProgramPasswordDialog returns.
 */
#include "link/ProgramPasswordDialog.h"

#include "charset/CalcCharset.h"
#include "platform/CalcTextEdit.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"

#include <QLineEdit>

const CMessageMap& CQXProgramPasswordDialog::messageMap() {
  static const CMessageMap map =
      MessageMapOf<CQXProgramPasswordDialog>(CDialog::messageMap()).command(IDC_SKIP, &CQXProgramPasswordDialog::OnSkip);
  return map;
}

// A null name or password is kept as an empty string.
CQXProgramPasswordDialog::CQXProgramPasswordDialog(const char* programName, const char* storedPassword,
                                                   QWidget* parent)
    : CDialog(kTemplateId, parent), name_(programName ? programName : ""),
      password_(storedPassword ? storedPassword : "") {}

CQXProgramPasswordDialog::~CQXProgramPasswordDialog() = default;

BOOL CQXProgramPasswordDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The edits are set up only if the template has them; focus starts in the password edit.
  if (auto* name = GetDlgItemAs<QLineEdit>(IDC_PROGRAM)) {
    MakeCalcTextEdit(name);
    SetCalcEditCodes(name, name_);
  }
  if (auto* typed = GetDlgItemAs<QLineEdit>(IDC_PASSWORD)) {
    MakeCalcTextEdit(typed);
    typed->setFocus(Qt::OtherFocusReason);
  }
  return TRUE;
}

void CQXProgramPasswordDialog::OnOK() {
  auto* typed = GetDlgItemAs<QLineEdit>(IDC_PASSWORD);
  if (!typed) return;
  // Letter case aside, on the characters the calculator shows for the
  // codes, whatever the font they were typed in: accented letters match
  // their other case too.
  if (!CalcTextsShowAlike(GetCalcEditCodes(typed), password_, Qt::CaseInsensitive)) {
    // A wrong password keeps the dialog open, with the typed text selected for retyping.
    AfxMessageBox(kWrongPassword, MB_ICONEXCLAMATION);
    typed->setFocus(Qt::OtherFocusReason);
    typed->selectAll();
    return;
  }
  result_ = RESULT_SEND;
  EndDialog(IDOK);
}

// Skip also ends with IDOK, so only result_ tells skip from send.
void CQXProgramPasswordDialog::OnSkip() {
  result_ = RESULT_SKIP;
  EndDialog(IDOK);
}

void CQXProgramPasswordDialog::OnCancel() {
  result_ = RESULT_CANCEL;
  EndDialog(IDCANCEL);
}

int RunProgramPasswordDialog(const char* programName, const char* storedPassword) {
  CQXProgramPasswordDialog dialog(programName, storedPassword, AfxGetMainWnd());
  // A dialog that could not be shown, reported as -1, counts as cancel.
  if (dialog.DoModal() == -1) return CQXProgramPasswordDialog::RESULT_CANCEL;
  return dialog.GetResult();
}
